// Writes an ASF file: header, fixed-size data packets and a simple index.
// The file grows under a temporary name beside the target and is renamed
// over the target once complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asf/asf.h"
#include "guids.h"
#include "header_writer.h"
#include "packet_writer.h"

namespace asf {

class Writer {
public:
    static constexpr uint32_t kPacketSize = 8192;

    // ASF_OK with a writer, or ASF_E_IO when the temporary file cannot be made.
    static int create(const std::string &path, std::unique_ptr<Writer> &out);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    int addVideo(const ASF_VIDEO_PARAMS &params, int &number);
    int addAudio(const ASF_AUDIO_PARAMS &params, int &number);
    int addBinary(const uint8_t *format, uint32_t size, int &number);
    int setCreationTime(int64_t unixSeconds);
    int begin();
    int writeFrame(int stream, const uint8_t *data, uint32_t size, int64_t timeMs, bool key);
    int end();

private:
    struct KeyFrame {
        uint32_t presentationMs;
        uint64_t firstPacket;
        uint64_t lastPacket;
    };
    enum class State { Setup, Writing, Done, Failed };

    Writer(std::string path, std::string tempPath, int fd);
    int addStream(WriterStream s, int &number);
    const WriterStream *stream(int number) const;
    bool writeBytes(const uint8_t *data, size_t size);
    bool flushBuffer();
    HeaderValues headerValues() const;
    void fail();

    std::string m_path;
    std::string m_tempPath;
    int m_fd;
    State m_state = State::Setup;
    std::vector<WriterStream> m_streams;
    Guid m_fileId;
    uint64_t m_creationTime = 0;
    size_t m_headerSize = 0;
    std::unique_ptr<PacketWriter> m_packets;
    std::vector<uint8_t> m_buffer;
    uint64_t m_written = 0;

    uint8_t m_objectNumber[128] = {};
    uint64_t m_frames = 0;
    bool m_haveTime = false;
    uint32_t m_firstMs = 0;
    uint32_t m_lastMs = 0;
    uint32_t m_lastOtherMs = 0; // latest time written on a stream other than audio
    uint32_t m_lastAudioMs = 0;
    uint32_t m_lastVideoMs = 0;
    uint32_t m_videoStepMs = 0; // distance between the last two video frames
    uint64_t m_videoFrames = 0;
    std::vector<KeyFrame> m_keyFrames;
};

} // namespace asf
