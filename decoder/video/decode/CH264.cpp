#include "video/decode/CH264.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "ql/platform.h"
#include "video/colour/ColourConvert.h"

namespace ql {

namespace {
constexpr size_t kStreamBufferBytes = 4194304;
// An access unit above this cannot be a picture of the supported sizes.
constexpr size_t kMaxAccessUnitBytes = 32u << 20;
}  // namespace

CH264::CH264(std::recursive_mutex &libraryLock) : m_libraryLock(libraryLock) {}

CH264::~CH264()
{
    destroy();
}

void CH264::destroy()
{
    std::lock_guard<std::recursive_mutex> lock(m_libraryLock);
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_frame_free(&m_next);
    av_packet_free(&m_packet);
    m_havePicture = false;
    m_errorFlag = false;
}

bool CH264::Create()
{
    destroy();
    std::lock_guard<std::recursive_mutex> lock(m_libraryLock);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_next = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_next || !m_packet) {
        destroy();
        return false;
    }
    // One picture out for every access unit in: no reordering delay, no threads.
    m_context->thread_count = 1;
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        destroy();
        return false;
    }
    if (m_stream.size() < kStreamBufferBytes + AV_INPUT_BUFFER_PADDING_SIZE)
        m_stream.assign(kStreamBufferBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    return true;
}

void CH264::countError()
{
    ++m_errorCount;
}

bool CH264::DecodeFrame(const uint8_t *data, size_t length)
{
    if (!m_context || !data || length == 0)
        return false;
    if (length > kMaxAccessUnitBytes) {
        ql_trace("CH264: access unit of %zu bytes dropped", length);
        countError();
        return false;
    }
    if (length + AV_INPUT_BUFFER_PADDING_SIZE > m_stream.size())
        m_stream.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(m_stream.data(), data, length);
    std::memset(m_stream.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);

    av_packet_unref(m_packet);
    m_packet->data = m_stream.data();
    m_packet->size = static_cast<int>(length);
    if (avcodec_send_packet(m_context, m_packet) < 0) {
        countError();
        return false;
    }
    bool gotPicture = false;
    for (;;) {
        const int rc = avcodec_receive_frame(m_context, m_next);
        if (rc < 0) {
            if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
                countError();
            break;
        }
        const bool damaged = m_next->decode_error_flags != 0 || (m_next->flags & AV_FRAME_FLAG_CORRUPT) ||
                             !pictureSizeSupported(m_next->width, m_next->height) ||
                             (m_next->format != AV_PIX_FMT_YUV420P && m_next->format != AV_PIX_FMT_YUVJ420P);
        gotPicture = true;
        m_errorFlag = damaged;
        if (damaged) {
            countError();
            av_frame_unref(m_next);
            continue;
        }
        // The new picture replaces the last good one; a damaged one never does.
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_next);
        m_havePicture = true;
        m_width = m_frame->width;
        m_height = m_frame->height;
    }
    return gotPicture;
}

PlanarPicture CH264::picture() const
{
    PlanarPicture p;
    if (!m_havePicture)
        return p;
    p.y = m_frame->data[0];
    p.u = m_frame->data[1];
    p.v = m_frame->data[2];
    p.strideY = m_frame->linesize[0];
    p.strideUV = m_frame->linesize[1];
    p.width = m_width;
    p.height = m_height;
    return p;
}

const uint8_t *CH264::GetPacked(bool convert)
{
    const PlanarPicture p = picture();
    if (!p.valid())
        return nullptr;
    const size_t bytes = static_cast<size_t>(p.width) * p.height * 2;
    if (m_packed.size() < bytes)
        m_packed.resize(bytes);  // grows only when a larger picture arrives
    if (convert)
        packI420ToUyvy(p, PictureRect{0, 0, p.width, p.height}, m_packed.data(), p.width * 2);
    return m_packed.data();
}

}  // namespace ql
