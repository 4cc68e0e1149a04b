// H.264 decoder of a channel: one access unit per call into planar 4:2:0 with its
// strides and an error flag. Creation and destruction of the codec instance happen
// under the library lock given at construction.
//
// Threading: one thread uses an instance at a time (the channel's decode thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "video/colour/Picture.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ql {

class CH264 {
public:
    explicit CH264(std::recursive_mutex &libraryLock);
    ~CH264();
    CH264(const CH264 &) = delete;
    CH264 &operator=(const CH264 &) = delete;

    // Destroys any previous instance and opens a new one. Returns true on success.
    bool Create();
    bool created() const { return m_context != nullptr; }
    // Forgets the pictures decoded so far, so decoding can start again at a key
    // frame without creating the decoder anew.
    void Flush();
    // The sequence and picture parameter sets of the stream (Annex B), for
    // recordings that store them once in their header instead of before each
    // key frame. Handed to the codec ahead of the first unit after every Create;
    // sets inside the units still take over.
    void SetParameterSets(const uint8_t *data, size_t length);

    // Decodes one access unit. True when a picture came out; errorFlag() then tells
    // whether it is damaged. Undecodable input counts as an error.
    bool DecodeFrame(const uint8_t *data, size_t length);
    bool errorFlag() const { return m_errorFlag; }

    // The last picture that came out (planes, strides, size), or an invalid picture.
    PlanarPicture picture() const;
    // The last picture packed as UYVY (width x 2 bytes a row); convert = true packs
    // it first. Null while no picture exists.
    const uint8_t *GetPacked(bool convert);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int errorCount() const { return m_errorCount; }

private:
    void destroy();
    void countError();

    std::recursive_mutex &m_libraryLock;
    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;  // the last good picture
    AVFrame *m_next = nullptr;   // where the codec puts its next picture
    AVPacket *m_packet = nullptr;
    bool m_havePicture = false;
    bool m_errorFlag = false;
    int m_width = 0;
    int m_height = 0;
    int m_errorCount = 0;
    std::vector<uint8_t> m_stream;  // access unit plus the codec's zero padding
    std::vector<uint8_t> m_sets;    // parameter sets from the stream header
    bool m_bSetsSent = false;       // m_sets reached the current codec instance
    std::vector<uint8_t> m_packed;  // UYVY, sized for the largest picture seen
};

}  // namespace ql
