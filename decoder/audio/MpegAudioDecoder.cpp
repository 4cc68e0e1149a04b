/*
 * Turns MPEG-1 audio frames into interleaved 16-bit stereo PCM with libavcodec. Prime reads the
 * layer from a frame header, picks the MP1, MP2 or MP3 decoder and opens a fresh codec context,
 * keeping the frame and packet objects across primes. Decode copies one frame into the packet,
 * sends it and passes the first decoded frame to Convert. Decode returns 0 until a Prime succeeds,
 * and a failed Prime leaves the context null, so later Decode calls also return 0.
 */
#include "audio/MpegAudioDecoder.h"

#include "ql/platform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Maps a float sample in [-1, 1] to 16 bits by scaling by 32768 and rounding; 1.0 gives 32768,
// which the clamp brings down to 32767, while -1.0 stays at -32768.
int16_t ToS16(float v)
{
    const float scaled = std::nearbyint(v * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Layer of an MPEG-1 audio frame header, or 0 when the bytes are not one.
int Mpeg1Layer(const uint8_t *frame, int length)
{
    // Needs the 0xFF sync byte and the top five bits of the second byte set: the last three sync
    // bits plus the two version bits that mean MPEG-1.
    if (length < 4 || frame[0] != 0xFF || (frame[1] & 0xF8) != 0xF8) return 0;
    // Bits 2-1 of the second byte code the layer in reverse order: 3 is layer I, 1 is layer III,
    // and 0 is reserved, so it is refused.
    switch ((frame[1] >> 1) & 3) {
    case 3: return 1;
    case 2: return 2;
    case 1: return 3;
    default: return 0;
    }
}

} // namespace

MpegAudioDecoder::~MpegAudioDecoder()
{
    av_packet_free(&m_pPacket);
    av_frame_free(&m_pFrame);
    avcodec_free_context(&m_pContext);
}

bool MpegAudioDecoder::Prime(const uint8_t *frame, int length)
{
    // Any earlier context is freed first, so priming again can switch layers, and a refused header
    // leaves no decoder open.
    avcodec_free_context(&m_pContext);
    const int layer = frame ? Mpeg1Layer(frame, length) : 0;
    if (layer == 0) return false;
    const AVCodecID id = layer == 1 ? AV_CODEC_ID_MP1 : layer == 2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_MP3;
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec) return false;
    m_pContext = avcodec_alloc_context3(codec);
    if (!m_pFrame) m_pFrame = av_frame_alloc();
    if (!m_pPacket) m_pPacket = av_packet_alloc();
    if (!m_pContext || !m_pFrame || !m_pPacket || avcodec_open2(m_pContext, codec, nullptr) < 0) {
        ql_trace("MpegAudioDecoder: cannot open the layer %d decoder", layer);
        avcodec_free_context(&m_pContext);
        return false;
    }
    return true;
}

int MpegAudioDecoder::Decode(const uint8_t *frame, int length, uint8_t *out)
{
    if (!m_pContext || !frame || length <= 0) return 0;
    if (av_new_packet(m_pPacket, length) < 0) return 0;
    std::memcpy(m_pPacket->data, frame, static_cast<size_t>(length));
    const int sent = avcodec_send_packet(m_pContext, m_pPacket);
    av_packet_unref(m_pPacket);
    if (sent < 0) return 0;
    int written = 0;
    while (avcodec_receive_frame(m_pContext, m_pFrame) == 0) {
        // One packet is one frame; anything beyond the first is dropped.
        if (written == 0) written = Convert(m_pFrame, out);
        av_frame_unref(m_pFrame);
    }
    return written;
}

int MpegAudioDecoder::Convert(const AVFrame *frame, uint8_t *out) const
{
    const int channels = frame->ch_layout.nb_channels;
    const int samples = std::min(frame->nb_samples, kFrameSamples);
    if (channels < 1 || samples <= 0) return 0;
    const auto format = static_cast<AVSampleFormat>(frame->format);
    auto sample = [&](int i, int ch) -> int16_t {
        // A mono frame has one channel, so a request for channel 1 reads channel 0, and the mono
        // signal fills both sides.
        ch = std::min(ch, channels - 1);
        switch (format) {
        case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t *>(frame->data[0])[i * channels + ch];
        case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t *>(frame->data[ch])[i];
        case AV_SAMPLE_FMT_FLT: return ToS16(reinterpret_cast<const float *>(frame->data[0])[i * channels + ch]);
        case AV_SAMPLE_FMT_FLTP: return ToS16(reinterpret_cast<const float *>(frame->data[ch])[i]);
        default: return 0;
        }
    };
    if (format != AV_SAMPLE_FMT_S16 && format != AV_SAMPLE_FMT_S16P && format != AV_SAMPLE_FMT_FLT &&
        format != AV_SAMPLE_FMT_FLTP)
        return 0;
    // Writes left then right for each sample, 4 bytes each; a full 1152-sample frame gives 4608
    // bytes, which is kMaxOutputBytes.
    for (int i = 0; i < samples; ++i) {
        const int16_t left = sample(i, 0);
        const int16_t right = sample(i, 1);
        std::memcpy(out + 4 * i, &left, 2);
        std::memcpy(out + 4 * i + 2, &right, 2);
    }
    return samples * 4;
}
