/*
 * Wraps one libavcodec H.264 context. DecodeFrame copies each access unit into a padded buffer,
 * sends it and drains every picture that comes out, keeping the last undamaged one in m_frame
 * while m_next receives. The header's parameter sets reach each codec instance once, before its
 * first unit. Create and destroy run under the shared library lock.
 */
#include "video/decode/CH264.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "ql/platform.h"
#include "video/colour/ColourConvert.h"
#include "video/decode/CodecSupport.h"

namespace ql {

namespace {
// Create sizes m_stream to this plus the codec padding up front, so SendPadded copies units up to
// this size without reallocating.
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
    // The free calls accept null pointers and reset them to null, so destroy also serves a
    // half-built or already destroyed instance.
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
    m_context = OpenLowDelayContext(codec);
    m_frame = av_frame_alloc();
    m_next = av_frame_alloc();
    m_packet = av_packet_alloc();
    // The recursive lock lets this failure path call destroy, which locks again, while the lock is
    // already held.
    if (!m_context || !m_frame || !m_next || !m_packet) {
        destroy();
        return false;
    }
    if (m_stream.size() < kStreamBufferBytes + AV_INPUT_BUFFER_PADDING_SIZE)
        m_stream.assign(kStreamBufferBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    m_bSetsSent = false;
    return true;
}

void CH264::SetParameterSets(const uint8_t *data, size_t length)
{
    m_sets.assign(data, data + (data ? length : 0));
    m_bSetsSent = false;
}

void CH264::Flush()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
    if (m_frame)
        av_frame_unref(m_frame);
    m_havePicture = false;
    m_errorFlag = false;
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
    if (!m_bSetsSent && !m_sets.empty()) {
        // A packet of parameter sets alone gives no picture; the codec keeps
        // them (also across Flush) for the units that refer to them.
        m_bSetsSent = true;
        // The flag is set before sending, so refused sets are not retried; any frames they yield
        // are discarded through m_next.
        if (SendPadded(m_context, m_packet, m_stream, m_sets.data(), m_sets.size()))
            while (avcodec_receive_frame(m_context, m_next) >= 0)
                av_frame_unref(m_next);
    }
    if (!SendPadded(m_context, m_packet, m_stream, data, length)) {
        countError();
        return false;
    }
    bool gotPicture = false;
    for (;;) {
        const int rc = avcodec_receive_frame(m_context, m_next);
        if (rc < 0) {
            // EAGAIN means the codec wants more input and EOF means it is drained; only other
            // codes count as errors.
            if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
                countError();
            break;
        }
        const bool damaged = m_next->decode_error_flags != 0 || (m_next->flags & AV_FRAME_FLAG_CORRUPT) ||
                             !pictureSizeSupported(m_next->width, m_next->height) ||
                             (m_next->format != AV_PIX_FMT_YUV420P && m_next->format != AV_PIX_FMT_YUVJ420P);
        // A damaged picture still counts as output, and m_errorFlag follows the last frame
        // drained: a good frame then a damaged one returns true with errorFlag() set, while
        // picture() keeps the good one.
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
    // The planes belong to m_frame and stay valid only until the next good picture, Flush or
    // destroy.
    return m_havePicture ? PlanarOf(*m_frame) : PlanarPicture{};
}

const uint8_t *CH264::GetPacked(bool convert)
{
    const PlanarPicture p = picture();
    if (!p.valid())
        return nullptr;
    // Two bytes a pixel with no row padding: 1920x1080 gives 4147200 bytes.
    const size_t bytes = static_cast<size_t>(p.width) * p.height * 2;
    if (m_packed.size() < bytes)
        m_packed.resize(bytes);  // grows only when a larger picture arrives
    // With convert false the buffer is returned unchanged.
    if (convert)
        packI420ToUyvy(p, PictureRect{0, 0, p.width, p.height}, m_packed.data(), p.width * 2);
    return m_packed.data();
}

}  // namespace ql
