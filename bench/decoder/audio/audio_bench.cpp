// Audio throughput as multiples of real time for one 8000 Hz channel
// (counter x_realtime), with libavcodec's G.726 decoder as the reference in the
// same run for the voice decoder.
#include "QUOLAN_Decoder.h"
#include "audio/AudioFrameBuffer.h"
#include "audio/Equaliser.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Inputs and the real-time counter all assume one channel at this rate.
constexpr int kRate = 8000;

// A 300 Hz tone plus a 1700 Hz tone whose amplitude swings at 3 Hz; peaks stay within 9000, inside
// int16.
std::vector<int16_t> Speechlike(int samples)
{
    std::vector<int16_t> v(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 300 * i / kRate) +
                                                         3000 * std::sin(2 * M_PI * 1700 * i / kRate) *
                                                             std::sin(2 * M_PI * 3 * i / kRate));
    return v;
}

// kIsIterationInvariantRate multiplies by iterations and divides by run time, giving seconds of
// audio per second: 800 samples are 0.1 s per iteration.
void RealTime(benchmark::State &state, int64_t samplesPerIteration)
{
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(samplesPerIteration) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// One 1600-byte block (800 samples), as every ring read at 8000 Hz filters it.
void BM_EqualiserBlock(benchmark::State &state)
{
    // The equaliser is a shared instance; Init runs before the bands are set and again after the
    // loop.
    Equaliser &eq = Equaliser::Instance();
    eq.Init();
    // Odd bands get 6.0 and even bands -3.0.
    for (int b = 0; b < 10; ++b) eq.SetValue(0, b, b % 2 ? 6.0 : -3.0);
    const std::vector<int16_t> source = Speechlike(800);
    std::vector<int16_t> block(source);
    for (auto _ : state) {
        // Restoring the block each iteration makes every filter call see the same input, not its
        // own output.
        block = source;
        eq.Filter(block.data(), 800, kRate);
        benchmark::DoNotOptimize(block.data());
    }
    RealTime(state, 800);
    eq.Init();
}
BENCHMARK(BM_EqualiserBlock);

// One second of voice frames (50 frames of 160 samples) for a mode.
std::vector<uint8_t> VoiceSecond(int mode)
{
    HI_VOICE_STATE enc;
    HI_VOICE_EncReset(&enc, static_cast<int16_t>(mode));
    const std::vector<int16_t> pcm = Speechlike(kRate);
    std::vector<uint8_t> frames;
    // Steps of 160 samples give 50 frames for one second.
    for (int at = 0; at < kRate; at += 160) {
        uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
        HI_VOICE_EncodeFrame(&enc, pcm.data() + at, frame, 160);
        // Each frame is stored at its length, 4 bytes plus twice the value of byte 2, so the
        // frames lie back to back.
        frames.insert(frames.end(), frame, frame + 4 + 2 * frame[2]);
    }
    return frames;
}

void BM_VoiceDecode(benchmark::State &state)
{
    const int mode = static_cast<int>(state.range(0));
    const std::vector<uint8_t> frames = VoiceSecond(mode);
    // The first frame's length is the stride for every frame of the second.
    const size_t frameLength = 4 + 2 * static_cast<size_t>(frames[2]);
    HI_VOICE_STATE dec;
    HI_VOICE_DecReset(&dec, static_cast<int16_t>(mode));
    int16_t pcm[HI_VOICE_MAX_DECODED_SAMPLES];
    for (auto _ : state) {
        for (size_t at = 0; at < frames.size(); at += frameLength) {
            int16_t n = 0;
            HI_VOICE_DecodeFrame(&dec, frames.data() + at, pcm, &n);
            benchmark::DoNotOptimize(pcm);
        }
    }
    RealTime(state, kRate);
}
BENCHMARK(BM_VoiceDecode)->Arg(4)->Arg(5)->Arg(6)->Arg(7);

// The reference: libavcodec's decoder over the same payload bytes, frame by frame.
void BM_LibavcodecG726Decode(benchmark::State &state)
{
    const int mode = static_cast<int>(state.range(0));
    const std::vector<uint8_t> frames = VoiceSecond(mode);
    const size_t frameLength = 4 + 2 * static_cast<size_t>(frames[2]);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_G726);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = kRate;
    av_channel_layout_default(&ctx->ch_layout, 1);
    // Modes 4 to 7 map to 2 to 5 bits per coded sample.
    ctx->bits_per_coded_sample = mode - 2;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("no G.726 decoder");
        return;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (auto _ : state) {
        for (size_t at = 0; at < frames.size(); at += frameLength) {
            // Only the bytes after each frame's 4-byte header go to libavcodec, the same payload
            // the voice decoder reads.
            av_new_packet(packet, static_cast<int>(frameLength - 4));
            std::copy(frames.begin() + static_cast<long>(at) + 4, frames.begin() + static_cast<long>(at + frameLength),
                      packet->data);
            avcodec_send_packet(ctx, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(ctx, frame) == 0) av_frame_unref(frame);
        }
    }
    RealTime(state, kRate);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
}
BENCHMARK(BM_LibavcodecG726Decode)->Arg(4)->Arg(5)->Arg(6)->Arg(7);

// A channel's voice block path: 3 frames of 84 bytes decoded into the ring and read out.
void BM_RingVoiceBlock(benchmark::State &state)
{
    const std::vector<uint8_t> frames = VoiceSecond(6);
    AudioFrameBuffer ring;
    // The ring is sized with the channel block constants used for real channels.
    ring.Init(AudioFrameBuffer::kChannelBlockSize, AudioFrameBuffer::kChannelBlockCount);
    std::vector<uint8_t> block(960);
    for (auto _ : state) {
        // The first three frames, 252 bytes, are decoded into the ring, then 960 bytes (480 16-bit
        // samples) are read back.
        ring.DecodeVoice(frames.data(), 3 * 84);
        ring.Read(block.data(), 960);
    }
    // 480 samples are 60 ms of audio at 8000 Hz.
    RealTime(state, 480);
}
BENCHMARK(BM_RingVoiceBlock);

} // namespace
