#include "gen/video_encoder.h"

#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace recgen {

// Owns the libav objects; when the constructor throws after a partial setup, m_impl already
// exists, so this destructor still frees whatever was allocated.
struct VideoEncoder::Impl {
    AVCodecContext *context = nullptr;
    AVFrame *picture = nullptr;
    AVPacket *packet = nullptr;
    std::unique_ptr<CameraScene> scene; // of the channel drawn last
    ~Impl()
    {
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&context);
    }
};

VideoEncoder::VideoEncoder(int width, int height, int fps) : m_impl(std::make_unique<Impl>())
{
    // The encoder's statistics lines are of no use here; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) throw std::runtime_error("the H.264 encoder libx264 is not available");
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
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    // Fixes one key frame every fps pictures, puts SPS and PPS before each, and allows no
    // scene-cut key frames; fps 25 gives repeat-headers=1:scenecut=0:keyint=25:min-keyint=25.
    const std::string params = "repeat-headers=1:scenecut=0:keyint=" + std::to_string(fps) +
                               ":min-keyint=" + std::to_string(fps);
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(c, codec, nullptr) < 0) throw std::runtime_error("cannot open the H.264 encoder");
    AVFrame *f = m_impl->picture;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 32) < 0) throw std::runtime_error("out of memory");
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::DrawPicture(int channel, uint32_t frame, const PictureMoment &moment, int width, int height,
                               uint8_t *y, int strideY, uint8_t *u, uint8_t *v, int strideUV)
{
    CameraScene scene(channel, width, height);
    scene.Paint(Canvas{y, u, v, width, height, strideY, strideUV}, frame, moment);
}

EncodedPicture VideoEncoder::Encode(int channel, uint32_t frame, const PictureMoment &moment)
{
    AVCodecContext *c = m_impl->context;
    AVFrame *f = m_impl->picture;
    // If the encoder still references the frame's buffers, the frame gets new ones, so painting
    // cannot alter a picture already sent.
    if (av_frame_make_writable(f) < 0) throw std::runtime_error("out of memory");
    if (!m_impl->scene || m_impl->scene->Channel() != channel)
        m_impl->scene = std::make_unique<CameraScene>(channel, c->width, c->height);
    const Canvas canvas{f->data[0], f->data[1], f->data[2], c->width, c->height, f->linesize[0], f->linesize[1]};
    m_impl->scene->Paint(canvas, frame, moment);
    f->pts = frame;
    f->pict_type = frame % static_cast<uint32_t>(c->gop_size) == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(c, f) < 0) throw std::runtime_error("the H.264 encoder refused a picture");
    EncodedPicture out;
    const int r = avcodec_receive_packet(c, m_impl->packet);
    // Only one receive follows each send, so a packet that is not ready at once ends the call with
    // an error.
    if (r < 0) throw std::runtime_error("the H.264 encoder gave no access unit");
    out.data.assign(m_impl->packet->data, m_impl->packet->data + m_impl->packet->size);
    out.key = (m_impl->packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_impl->packet);
    if (out.key && m_parameterSets.empty()) m_parameterSets = ExtractParameterSets(out.data.data(), out.data.size());
    return out;
}

std::vector<uint8_t> ExtractParameterSets(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    auto startCodeAt = [&](size_t p) { return p + 3 <= size && data[p] == 0 && data[p + 1] == 0 && data[p + 2] == 1; };
    while (i < size && !startCodeAt(i)) ++i;
    while (i < size) {
        const size_t nal = i + 3;
        size_t next = nal;
        while (next < size && !startCodeAt(next)) ++next;
        // Trailing zeros are trimmed only before another start code: for 00 00 00 01, startCodeAt
        // matches at the second byte, so the first zero belongs to that start code, not to this
        // NAL.
        size_t end = next;
        while (end > nal && next < size && data[end - 1] == 0) --end; // zero before a 4-byte start code
        // The NAL type is the low five bits of its first byte; types 7 and 8 are kept, each behind
        // a 4-byte start code.
        const int type = nal < size ? (data[nal] & 0x1F) : 0;
        if (type == 7 || type == 8) {
            static const uint8_t kStart[4] = {0, 0, 0, 1};
            out.insert(out.end(), kStart, kStart + 4);
            out.insert(out.end(), data + nal, data + end);
        }
        i = next;
    }
    return out;
}

} // namespace recgen
