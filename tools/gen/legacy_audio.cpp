/*
 * Produces successive audio frame payloads of one tone in three older formats. Every format reads
 * ToneAt through the one sample counter in Impl, so consecutive NextFrame calls continue the
 * waveform across frames. µ-law goes sample by sample through spandsp, IMA ADPCM through a local
 * encoder whose step index carries over between frames, and MPEG-1 Layer II through a libavcodec
 * MP2 encoder opened only for that format. FrameUs gives one frame's playing time, so callers can
 * interleave the frames with video.
 */
#include "gen/legacy_audio.h"

#include <cmath>
#include <stdexcept>

#include <spandsp.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace recgen {

namespace {

constexpr int kVoiceRate = 8000;
constexpr int kMpegRate = 48000;
constexpr int kMpegSamples = 1152;

// The pitch steps through 300, 400, ... 700 Hz with each whole second and repeats every five
// seconds; at 8000 Hz sample 12000 is 1.5 s in, so 400 Hz, at amplitude 6000.
int16_t ToneAt(uint64_t sample, int rate)
{
    const double seconds = static_cast<double>(sample) / rate;
    const double pitch = 300.0 + 100.0 * static_cast<double>(static_cast<uint64_t>(seconds) % 5);
    return static_cast<int16_t>(6000.0 * std::sin(2 * 3.14159265358979 * pitch * seconds));
}

// IMA ADPCM encoder state, the inverse of the decoder the recorders' frames expect.
class ImaEncoder {
public:
    std::vector<uint8_t> Frame(const int16_t *pcm, int samples)
    {
        // Header: the first sample as the predictor, the step index, one unused byte.
        m_predictor = pcm[0];
        std::vector<uint8_t> out = {static_cast<uint8_t>(static_cast<uint16_t>(m_predictor) & 0xFF),
                                    static_cast<uint8_t>(static_cast<uint16_t>(m_predictor) >> 8),
                                    static_cast<uint8_t>(m_index), 0};
        // Samples after the first are coded in pairs, the earlier one in the low nibble; 505
        // samples give 252 code bytes, 256 with the header.
        for (int i = 1; i + 1 < samples; i += 2)
            out.push_back(static_cast<uint8_t>(Code(pcm[i]) | Code(pcm[i + 1]) << 4));
        return out;
    }

private:
    int Code(int sample)
    {
        static const int kIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
        static const int kStep[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
            31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
            130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
            544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
            2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
            9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        // Bit 8 holds the sign, and bits 4, 2 and 1 compare the difference with step, step/2 and
        // step/4; delta adds the matching parts plus step/8, so the predictor follows what a
        // decoder rebuilds. Index 0 (step 7) with difference 10 sets 4 (rest 3) and 2 (rest 0):
        // code 6, delta 10, next index 6.
        const int step = kStep[m_index];
        int diff = sample - m_predictor;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        int delta = step >> 3;
        if (diff >= step) {
            code |= 4;
            diff -= step;
            delta += step;
        }
        if (diff >= step >> 1) {
            code |= 2;
            diff -= step >> 1;
            delta += step >> 1;
        }
        if (diff >= step >> 2) {
            code |= 1;
            delta += step >> 2;
        }
        m_predictor += (code & 8) ? -delta : delta;
        // Clamping the predictor to 16 bits and the index to 0-88 keeps kStep in range and matches
        // the decoder's limits.
        m_predictor = m_predictor < -32768 ? -32768 : m_predictor > 32767 ? 32767 : m_predictor;
        m_index += kIndex[code];
        m_index = m_index < 0 ? 0 : m_index > 88 ? 88 : m_index;
        return code;
    }

    int m_predictor = 0;
    int m_index = 0;
};

} // namespace

struct LegacyAudio::Impl {
    LegacyAudioFormat format;
    // Samples produced so far (stereo pairs for MPEG), which also serves as the MPEG frame's pts.
    uint64_t sample = 0;
    ImaEncoder ima;
    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    ~Impl()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    void OpenMpeg()
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!codec) throw std::runtime_error("the MPEG audio encoder is not available");
        context = avcodec_alloc_context3(codec);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!context || !frame || !packet) throw std::runtime_error("out of memory");
        context->sample_rate = kMpegRate;
        context->sample_fmt = AV_SAMPLE_FMT_S16;
        context->bit_rate = 192000;
        // Two interleaved 16-bit channels, so one frame holds 1152 left-right pairs; at 192 kbit/s
        // that is 1152 / 48000 s at 24000 bytes a second, 576 bytes.
        av_channel_layout_default(&context->ch_layout, 2);
        if (avcodec_open2(context, codec, nullptr) < 0) throw std::runtime_error("cannot open the MPEG audio encoder");
        frame->format = AV_SAMPLE_FMT_S16;
        frame->nb_samples = kMpegSamples;
        frame->sample_rate = kMpegRate;
        av_channel_layout_default(&frame->ch_layout, 2);
        if (av_frame_get_buffer(frame, 0) < 0) throw std::runtime_error("out of memory");
    }

    std::vector<uint8_t> NextMpeg()
    {
        // The encoder may still reference the frame's buffer from the previous call, so it is made
        // writable before refilling.
        if (av_frame_make_writable(frame) < 0) throw std::runtime_error("out of memory");
        auto *pcm = reinterpret_cast<int16_t *>(frame->data[0]);
        for (int i = 0; i < kMpegSamples; ++i, ++sample)
            pcm[2 * i] = pcm[2 * i + 1] = ToneAt(sample, kMpegRate);
        frame->pts = static_cast<int64_t>(sample);
        // One frame in and one packet out are taken as a pair; if the encoder gives no packet yet,
        // this throws.
        if (avcodec_send_frame(context, frame) < 0 || avcodec_receive_packet(context, packet) < 0)
            throw std::runtime_error("the MPEG audio encoder failed");
        std::vector<uint8_t> out(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
        // The payload is fixed at kMpegFrameBytes, zeros added when the packet is shorter.
        out.resize(kMpegFrameBytes, 0);
        return out;
    }
};

LegacyAudio::LegacyAudio(LegacyAudioFormat format) : m_impl(std::make_unique<Impl>())
{
    m_impl->format = format;
    // µ-law and IMA need no codec, so only the MPEG format opens one.
    if (format == LegacyAudioFormat::MpegLayer2) m_impl->OpenMpeg();
}

LegacyAudio::~LegacyAudio() = default;

int64_t LegacyAudio::FrameUs() const
{
    switch (m_impl->format) {
    // 508 samples at 8 kHz play 63500 us, IMA's 505 samples 63125 us, an MPEG frame of 1152
    // samples at 48 kHz 24000 us.
    case LegacyAudioFormat::MuLaw: return int64_t(kMuLawFrameBytes) * 1000000 / kVoiceRate;
    case LegacyAudioFormat::ImaAdpcm: return int64_t(1 + 2 * (kImaFrameBytes - 4)) * 1000000 / kVoiceRate;
    case LegacyAudioFormat::MpegLayer2: return int64_t(kMpegSamples) * 1000000 / kMpegRate;
    }
    return 0;
}

std::vector<uint8_t> LegacyAudio::NextFrame()
{
    switch (m_impl->format) {
    case LegacyAudioFormat::MuLaw: {
        std::vector<uint8_t> out(kMuLawFrameBytes);
        for (uint8_t &b : out) b = linear_to_ulaw(ToneAt(m_impl->sample++, kVoiceRate));
        return out;
    }
    case LegacyAudioFormat::ImaAdpcm: {
        const int samples = 1 + 2 * (kImaFrameBytes - 4);
        std::vector<int16_t> pcm(static_cast<size_t>(samples));
        for (int16_t &s : pcm) s = ToneAt(m_impl->sample++, kVoiceRate);
        return m_impl->ima.Frame(pcm.data(), samples);
    }
    case LegacyAudioFormat::MpegLayer2: return m_impl->NextMpeg();
    }
    return {};
}

} // namespace recgen
