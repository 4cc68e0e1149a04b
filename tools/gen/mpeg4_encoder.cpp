/*
 * Wraps libavcodec's MPEG-4 Part 2 encoder for one picture size and rate. The constructor opens it
 * at a fixed quantiser with a key frame every fps pictures and allocates one reusable YUV 4:2:0
 * frame and packet. Encode paints each picture with a CameraScene into that frame, sends it, and
 * takes back exactly one packet, copied out before the packet is released. Impl owns the codec
 * objects and frees them in its destructor.
 */
#include "gen/mpeg4_encoder.h"

#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace recgen {

struct Mpeg4Encoder::Impl {
    AVCodecContext *context = nullptr;
    AVFrame *picture = nullptr;
    AVPacket *packet = nullptr;
    // Rebuilt only when the channel changes, so an encoder kept to one channel builds it once.
    std::unique_ptr<CameraScene> scene; // of the channel drawn last
    ~Impl()
    {
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&context);
    }
};

Mpeg4Encoder::Mpeg4Encoder(int width, int height, int fps) : m_impl(std::make_unique<Impl>())
{
    // Sets the library-wide log level, which affects every libav user in the process.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) throw std::runtime_error("the MPEG-4 encoder is not available");
    AVCodecContext *c = m_impl->context = avcodec_alloc_context3(codec);
    m_impl->picture = av_frame_alloc();
    m_impl->packet = av_packet_alloc();
    if (!c || !m_impl->picture || !m_impl->packet) throw std::runtime_error("out of memory");
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = fps;
    c->max_b_frames = 0;
    c->thread_count = 1;
    // Constant quality, as the recorders' encoders run.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // With QSCALE this is quantiser 3 for every picture; Encode also copies it into each frame's
    // quality.
    c->global_quality = FF_QP2LAMBDA * 3;
    if (avcodec_open2(c, codec, nullptr) < 0) throw std::runtime_error("cannot open the MPEG-4 encoder");
    AVFrame *f = m_impl->picture;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 32) < 0) throw std::runtime_error("out of memory");
}

Mpeg4Encoder::~Mpeg4Encoder() = default;

EncodedPicture Mpeg4Encoder::Encode(int channel, uint32_t frame, const PictureMoment &moment)
{
    AVCodecContext *c = m_impl->context;
    AVFrame *f = m_impl->picture;
    // The encoder may keep a reference to the last picture's buffers, so a writable buffer is
    // obtained before painting.
    if (av_frame_make_writable(f) < 0) throw std::runtime_error("out of memory");
    if (!m_impl->scene || m_impl->scene->Channel() != channel)
        m_impl->scene = std::make_unique<CameraScene>(channel, c->width, c->height);
    // Both chroma planes use linesize[1] as their stride.
    const Canvas canvas{f->data[0], f->data[1], f->data[2], c->width, c->height, f->linesize[0], f->linesize[1]};
    m_impl->scene->Paint(canvas, frame, moment);
    f->pts = frame;
    f->quality = c->global_quality;
    f->pict_type = frame % static_cast<uint32_t>(c->gop_size) == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(c, f) < 0) throw std::runtime_error("the MPEG-4 encoder refused a picture");
    // With no B-frames and one thread each picture yields its packet at once; a missing packet
    // throws.
    if (avcodec_receive_packet(c, m_impl->packet) < 0) throw std::runtime_error("the MPEG-4 encoder gave no frame");
    EncodedPicture out;
    out.data.assign(m_impl->packet->data, m_impl->packet->data + m_impl->packet->size);
    out.key = (m_impl->packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_impl->packet);
    return out;
}

} // namespace recgen
