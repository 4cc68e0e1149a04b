/*
 * Mpeg4Decoder holds a codec handle from Mpeg4Library for its whole life and a libavcodec context
 * per Open. Open decodes the key frame only to learn the picture size, then sizes the output
 * buffer. Decode sends each frame, and storeFrame writes every YUV420P picture of the opened size
 * into that buffer as UYVY or as YV12 planes. planar and packed describe that buffer.
 */
#include "video/decode/Mpeg4Decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "ql/platform.h"
#include "video/colour/ColourConvert.h"
#include "video/decode/CodecSupport.h"

namespace ql {

Mpeg4Decoder::Mpeg4Decoder(Mpeg4Library &library) : m_library(library), m_codec(library.acquire()) {}

Mpeg4Decoder::~Mpeg4Decoder()
{
    // The codec handle is released only here, so Close and a later Open keep the library
    // reference.
    Close();
    m_library.release();
}

void Mpeg4Decoder::Close()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_buffer.clear();
    // shrink_to_fit returns the memory; the empty buffer also makes planar and packed give invalid
    // pictures.
    m_buffer.shrink_to_fit();
    m_width = m_height = 0;
}

bool Mpeg4Decoder::Open(const uint8_t *keyFrame, size_t length, Output output)
{
    Close();
    if (!m_codec || !keyFrame || length == 0)
        return false;
    m_context = OpenLowDelayContext(m_codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // The key frame is not stored here; the caller decodes it again with Decode to get its
    // picture.
    if (!m_context || !m_frame || !m_packet || !decodeInto(keyFrame, length, false)) {
        Close();
        return false;
    }
    if (!pictureSizeSupported(m_width, m_height)) {
        ql_trace("Mpeg4Decoder: picture %dx%d not supported", m_width, m_height);
        Close();
        return false;
    }
    m_output = output;
    // Enough for UYVY. YV12 of an even size uses three quarters of it: at 640x480, V starts at
    // 307200, U at 384000, and the planes end at 460800 of 614400 bytes.
    m_buffer.assign(static_cast<size_t>(m_width) * m_height * 2, 0);
    return true;
}

bool Mpeg4Decoder::decodeInto(const uint8_t *data, size_t length, bool store)
{
    if (!SendPadded(m_context, m_packet, m_input, data, length))
        return false;
    bool got = false;
    while (avcodec_receive_frame(m_context, m_frame) >= 0) {
        if (m_frame->format == AV_PIX_FMT_YUV420P) {
            if (store) {
                // storeFrame runs first, so every frame is stored even after an earlier one
                // succeeded.
                got = storeFrame() || got;
            } else {
                got = true;
                // Sizes are only recorded, and the last YUV420P frame out sets them.
                m_width = m_frame->width;
                m_height = m_frame->height;
            }
        }
        av_frame_unref(m_frame);
    }
    return got;
}

int Mpeg4Decoder::Decode(const uint8_t *data, size_t length)
{
    if (!m_context || !data || length == 0)
        return 0;
    // At 640x480, frames of 614400 bytes or more are refused.
    if (length >= static_cast<size_t>(m_width) * m_height * 2)
        return 0;
    return decodeInto(data, length, true) ? 1 : 0;
}

bool Mpeg4Decoder::storeFrame()
{
    if (m_frame->width != m_width || m_frame->height != m_height)
        return false;  // a new format needs a new Open
    const PlanarPicture p = PlanarOf(*m_frame);
    if (m_output == Output::Uyvy) {
        packI420ToUyvy(p, PictureRect{0, 0, m_width, m_height}, m_buffer.data(), m_width * 2);
        return true;
    }
    const int cw = (m_width + 1) / 2;
    const int ch = (m_height + 1) / 2;
    uint8_t *y = m_buffer.data();
    uint8_t *v = y + static_cast<size_t>(m_width) * m_height;
    uint8_t *u = v + static_cast<size_t>(cw) * ch;
    for (int r = 0; r < m_height; ++r)
        std::memcpy(y + static_cast<size_t>(r) * m_width, p.y + static_cast<size_t>(r) * p.strideY, m_width);
    for (int r = 0; r < ch; ++r) {
        std::memcpy(u + static_cast<size_t>(r) * cw, p.u + static_cast<size_t>(r) * p.strideUV, cw);
        std::memcpy(v + static_cast<size_t>(r) * cw, p.v + static_cast<size_t>(r) * p.strideUV, cw);
    }
    return true;
}

PlanarPicture Mpeg4Decoder::planar() const
{
    PlanarPicture p;
    if (m_buffer.empty() || m_output != Output::Yv12)
        return p;
    const int cw = (m_width + 1) / 2;
    const int ch = (m_height + 1) / 2;
    p.y = m_buffer.data();
    p.v = p.y + static_cast<size_t>(m_width) * m_height;
    p.u = p.v + static_cast<size_t>(cw) * ch;
    p.strideY = m_width;
    p.strideUV = cw;
    p.width = m_width;
    p.height = m_height;
    return p;
}

PackedPicture Mpeg4Decoder::packed() const
{
    PackedPicture p;
    if (m_buffer.empty() || m_output != Output::Uyvy)
        return p;
    p.data = m_buffer.data();
    p.stride = m_width * 2;
    p.width = m_width;
    p.height = m_height;
    p.format = PixelFormat::Uyvy;
    return p;
}

}  // namespace ql
