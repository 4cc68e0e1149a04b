// MPEG-4 Part 2 decoder of a channel. Open learns the picture size from a key
// frame; pictures come out as UYVY or as YV12 planes (Y, then V at width x height,
// then U at width x height x 5/4) in one buffer of width x height x 2 bytes.
//
// Threading: one thread uses an instance at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/colour/Picture.h"
#include "video/decode/Mpeg4Library.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ql {

class Mpeg4Decoder {
public:
    enum class Output { Uyvy, Yv12 };

    explicit Mpeg4Decoder(Mpeg4Library &library = Mpeg4Library::instance());
    ~Mpeg4Decoder();
    Mpeg4Decoder(const Mpeg4Decoder &) = delete;
    Mpeg4Decoder &operator=(const Mpeg4Decoder &) = delete;

    // Opens a decoder instance for the stream starting with this key frame.
    bool Open(const uint8_t *keyFrame, size_t length, Output output);
    // 1 when a picture was written to the output buffer, else 0 (also for a
    // picture of another size: a new format needs a new Open). Frames of
    // width x height x 2 bytes or more are refused.
    int Decode(const uint8_t *data, size_t length);
    void SetPostProcessing(int level) { m_postProcessing = level; }
    int postProcessing() const { return m_postProcessing; }
    void Close();

    bool available() const { return m_codec != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Output output() const { return m_output; }
    const uint8_t *outputBuffer() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    // The output buffer seen as a picture of its format.
    PlanarPicture planar() const;
    PackedPicture packed() const;

private:
    bool decodeInto(const uint8_t *data, size_t length, bool store);
    // False when the picture does not have the opened size.
    bool storeFrame();

    Mpeg4Library &m_library;
    const AVCodec *m_codec = nullptr;
    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_postProcessing = 50;
    Output m_output = Output::Yv12;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_input;
};

}  // namespace ql
