// A recording opened through the decoder library's exports, as an application
// opens one: a file handle, the time stamp of the frame last decoded (from the
// frame callback) and seeking by seconds from the start of the recording.
#ifndef ORX_TOOL_FILE_PLAYER_H
#define ORX_TOOL_FILE_PLAYER_H

#include "QUOLAN_Decoder.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace orx {

class FilePlayer {
public:
    // Throws std::runtime_error when the file does not open as a recording.
    explicit FilePlayer(const std::string &path);
    ~FilePlayer();
    FilePlayer(const FilePlayer &) = delete;
    FilePlayer &operator=(const FilePlayer &) = delete;

    QL_HDECODER Handle() const { return m_handle; }
    int Channels() const { return m_nChannels; }
    // Length of the recording in seconds.
    double LengthSeconds() const;
    // Moves to the key frame at or before seconds from the start; false outside.
    bool Seek(double seconds);
    // Time stamp (us from the start of the recording) of the frame last decoded;
    // -1 before the first.
    int64_t LastFrameUs() const { return m_nLastFrameUs; }
    // The recording's start (its day folder's date and its name's time).
    const PlayTime &StartTime() const { return m_start; }

private:
    static void OnFrame(void *user, const void *info, const char *name, uint32_t channelWord, uint32_t tagBase);

    QL_HDECODER m_handle = nullptr;
    int m_nChannels = 0;
    PlayTime m_start{}, m_end{};
    int m_nLengthSeconds = 0;
    std::atomic<int64_t> m_nLastFrameUs{-1};
};

} // namespace orx

#endif
