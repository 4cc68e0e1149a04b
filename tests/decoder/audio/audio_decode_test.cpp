// The decode-and-append entry points of the audio ring.
#include "QUOLAN_Decoder.h"
#include "audio/AudioFrameBuffer.h"
#include "audio/ImaAdpcm.h"
#include "sine.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#include <spandsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the bytes as native-endian 16-bit samples. An odd trailing byte is dropped.
std::vector<int16_t> Samples(const Bytes &b)
{
    std::vector<int16_t> s(b.size() / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

// Reads exactly UsedBytes, so the ring is empty afterwards. A short read records a test failure.
Bytes Drain(AudioFrameBuffer &ring)
{
    Bytes out(static_cast<size_t>(ring.UsedBytes()));
    if (!out.empty()) {
        EXPECT_EQ(ring.Read(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    }
    return out;
}

// Voice frames of `samples` samples each, encoded in mode.
Bytes VoiceFrames(int mode, int frames, int samples)
{
    HI_VOICE_STATE enc;
    EXPECT_EQ(HI_VOICE_EncReset(&enc, static_cast<int16_t>(mode)), 0);
    const std::vector<int16_t> pcm = test::Sine(1000, 8000, frames * samples, 8000);
    Bytes out;
    for (int f = 0; f < frames; ++f) {
        uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
        EXPECT_EQ(HI_VOICE_EncodeFrame(&enc, pcm.data() + f * samples, frame, static_cast<int16_t>(samples)), 0);
        // Each frame is a 4-byte header plus 2 * frame[2] payload bytes. Mode 6 with 160 samples
        // sets frame[2] to 40, so 4 + 80 = 84 bytes.
        out.insert(out.end(), frame, frame + 4 + 2 * frame[2]);
    }
    return out;
}

// The same frames through the kit directly in mode.
Bytes KitDecode(int mode, const Bytes &frames, size_t frameLength)
{
    HI_VOICE_STATE dec;
    EXPECT_EQ(HI_VOICE_DecReset(&dec, static_cast<int16_t>(mode)), 0);
    Bytes out;
    // Steps through the block in fixed frameLength strides, so every frame must be the same size.
    // Each frame appends n samples as 2n bytes.
    for (size_t at = 0; at < frames.size(); at += frameLength) {
        int16_t pcm[HI_VOICE_MAX_DECODED_SAMPLES];
        int16_t n = 0;
        EXPECT_EQ(HI_VOICE_DecodeFrame(&dec, frames.data() + at, pcm, &n), 0);
        const auto *p = reinterpret_cast<const uint8_t *>(pcm);
        out.insert(out.end(), p, p + 2 * n);
    }
    return out;
}

// A 64-block ring with the equaliser off, so decoded output can be compared byte for byte with the
// kit's own decoder.
class AudioDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ring.Init(AudioFrameBuffer::kChannelBlockSize, 64), 1);
        ring.SetEqualised(false);
    }
    AudioFrameBuffer ring;
};

// Three 160-sample frames decode to 3 * 160 * 2 = 960 bytes, identical to the kit's output.
TEST_F(AudioDecode, ThreeFramesOf84BytesDecodeInMode6To960Bytes)
{
    const Bytes block = VoiceFrames(6, 3, 160);
    ASSERT_EQ(block.size(), 3u * 84);
    ASSERT_EQ(block[2], 40);
    ring.DecodeVoice(block.data(), static_cast<int>(block.size()));
    const Bytes pcm = Drain(ring);
    ASSERT_EQ(pcm.size(), 960u);
    EXPECT_EQ(pcm, KitDecode(6, block, 84));
}

TEST_F(AudioDecode, FirstFrameFixesTheModeForGood)
{
    const Bytes first = VoiceFrames(4, 2, 160);  // 44-byte frames: mode 4
    ring.DecodeVoice(first.data(), static_cast<int>(first.size()));
    // Two 44-byte frames (frame[2] = 20) decode at 160 samples each: 2 * 320 = 640 bytes.
    EXPECT_EQ(ring.UsedBytes(), 2 * 320);
    Drain(ring);
    // 84-byte frames now still decode in mode 4: 80 bytes of 2-bit codes each.
    const Bytes later = VoiceFrames(6, 1, 160);
    ring.DecodeVoice(later.data(), static_cast<int>(later.size()));
    // In mode 4 the 80 payload bytes hold four 2-bit codes each, so 320 samples or 640 bytes. That
    // is twice what the same frame gives in mode 6.
    EXPECT_EQ(ring.UsedBytes(), 640);
}

TEST_F(AudioDecode, MalformedBlocksAreDroppedWhole)
{
    const Bytes block = VoiceFrames(6, 3, 160);
    struct Case {
        const char *what;
        Bytes bytes;
    };
    // The frame length is 4 + 2 * frame[2]. A length field of 3 gives 10 bytes and 100 gives 204,
    // and blocks with either length are rejected outright.
    Bytes tooShortFrames = {0x00, 0x01, 3, 0x00, 1, 2, 3, 4, 5, 6};        // F = 10
    // 408 bytes is exactly two 204-byte frames, so only the length bound, not the block size, can
    // reject it.
    Bytes tooLongFrames(204 * 2, 0);                                       // F = 204
    tooLongFrames[1] = 0x01;
    tooLongFrames[2] = 100;
    const Case cases[] = {
        {"not a multiple of the first frame", Bytes(block.begin(), block.end() - 1)},
        {"frame of 10 bytes", tooShortFrames},
        {"frame of 204 bytes", tooLongFrames},
        {"shorter than a header", Bytes{0x00, 0x01}},
    };
    for (const Case &c : cases) {
        ring.DecodeVoice(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(ring.UsedBytes(), 0) << c.what;
    }
    // Null data is ignored even when a plausible length is given.
    ring.DecodeVoice(nullptr, 84);
    EXPECT_EQ(ring.UsedBytes(), 0);
}

TEST_F(AudioDecode, FrameDisagreeingWithTheFirstIsSkipped)
{
    Bytes block = VoiceFrames(6, 3, 160);
    // The second frame's length field now gives 4 + 2 * 60 = 124, not 84. That frame is skipped
    // and the other two yield 2 * 320 = 640 bytes.
    block[84 + 2] = 60;  // the second frame claims 124 bytes, beyond the block's framing
    ring.DecodeVoice(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(ring.UsedBytes(), 640);
    block[84] = 0xFF;  // a header the kit refuses: that frame is skipped
    block[84 + 2] = 40;
    ring.DecodeVoice(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(ring.UsedBytes(), 640 + 640);
}

// The 700-byte output holds two 320-byte frames (640) but not a third (960), so decoding stops
// there. The guard byte at 640 stays untouched, nothing goes into the ring, and a capacity of 0
// yields 0.
TEST_F(AudioDecode, CallerBufferVariantStopsBeforeAFrameThatWouldNotFit)
{
    const Bytes block = VoiceFrames(6, 3, 160);
    Bytes out(700, 0xEE);
    EXPECT_EQ(ring.DecodeVoice(block.data(), static_cast<int>(block.size()), out.data(), 700), 640);
    EXPECT_EQ(out[640], 0xEE);
    EXPECT_EQ(ring.UsedBytes(), 0);
    EXPECT_EQ(ring.DecodeVoice(block.data(), static_cast<int>(block.size()), out.data(), 0), 0);
}

// 80 samples (160 bytes) encode to one frame with header length field 0x0A: 4 + 2 * 10 = 24 bytes.
// One byte, null data or 482 samples are refused and append nothing.
TEST_F(AudioDecode, EncodeVoiceAppendsOne24ByteFrame)
{
    const std::vector<int16_t> pcm = test::Sine(1000, 8000, 80, 8000);
    EXPECT_EQ(ring.EncodeVoice(reinterpret_cast<const uint8_t *>(pcm.data()), 160), 1);
    const Bytes frame = Drain(ring);
    ASSERT_EQ(frame.size(), 24u);
    EXPECT_EQ(frame[0], 0x00);
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(frame[2], 0x0A);
    EXPECT_EQ(frame[3], 0x00);
    EXPECT_EQ(ring.EncodeVoice(reinterpret_cast<const uint8_t *>(pcm.data()), 1), 0);
    EXPECT_EQ(ring.EncodeVoice(nullptr, 160), 0);
    std::vector<uint8_t> tooMany(2 * 482);
    EXPECT_EQ(ring.EncodeVoice(tooMany.data(), static_cast<int>(tooMany.size())), 0);
    EXPECT_EQ(ring.UsedBytes(), 0);
}

TEST_F(AudioDecode, AdpcmFrames)
{
    const uint8_t header[] = {0x34, 0x12, 20, 0x00};
    // ADPCM input is ignored until SetEnabled(true).
    ring.DecodeAdpcm(header, 4);
    EXPECT_EQ(ring.UsedBytes(), 0);  // not enabled
    ring.SetEnabled(true);
    ring.DecodeAdpcm(header, 4);
    // A header-only frame yields a single sample, the header's predictor 0x1234, stored
    // little-endian.
    EXPECT_EQ(Drain(ring), (Bytes{0x34, 0x12}));
    // predictor 0, index 0, codes 7 then 0: +11 (7 + 3 + 1), then +2 (16 / 8).
    const uint8_t one[] = {0x00, 0x00, 0x00, 0x00, 0x07};
    ring.DecodeAdpcm(one, 5);
    EXPECT_EQ(Drain(ring), (Bytes{0, 0, 11, 0, 13, 0}));
    // The predictor stops at the top of the range; an index byte above 88 is clamped.
    const uint8_t loud[] = {0xFF, 0x7F, 200, 0x00, 0x77};
    ring.DecodeAdpcm(loud, 5);
    // The predictor starts at 32767, and positive codes cannot raise it further. The 200 index
    // byte must not break decoding.
    EXPECT_EQ(Samples(Drain(ring)), (std::vector<int16_t>{32767, 32767, 32767}));
    // Three bytes are shorter than a header, so nothing is appended. One byte over kMaxAdpcmFrame
    // is rejected, while exactly kMaxAdpcmFrame is accepted in full.
    ring.DecodeAdpcm(header, 3);
    Bytes tooLong(AudioFrameBuffer::kMaxAdpcmFrame + 1, 0);
    ring.DecodeAdpcm(tooLong.data(), static_cast<int>(tooLong.size()));
    EXPECT_EQ(ring.UsedBytes(), 0);
    Bytes longest(AudioFrameBuffer::kMaxAdpcmFrame, 0x11);
    ring.DecodeAdpcm(longest.data(), static_cast<int>(longest.size()));
    EXPECT_EQ(ring.UsedBytes(), ql::ImaDecodedBytes(AudioFrameBuffer::kMaxAdpcmFrame));
}

// spandsp's IMA4 decoder reads the same block layout: an independent check.
TEST(ImaAdpcm, AgreesWithSpandspOnRandomFrames)
{
    // A fixed seed makes the 200 random frames the same on every run.
    std::mt19937 rng(9);
    for (int trial = 0; trial < 200; ++trial) {
        // Frame lengths run from 4 to 603 bytes.
        const int length = 4 + static_cast<int>(rng() % 600);
        Bytes frame(static_cast<size_t>(length));
        for (auto &b : frame) b = static_cast<uint8_t>(rng());
        // Keeps the step-index byte within 0..88, the range a valid header may carry.
        frame[2] = static_cast<uint8_t>(rng() % 89);
        Bytes ours(static_cast<size_t>(ql::ImaDecodedBytes(length)));
        ASSERT_EQ(ql::DecodeImaFrame(frame.data(), length, ours.data()), static_cast<int>(ours.size()));
        ima_adpcm_state_t *s = ima_adpcm_init(nullptr, IMA_ADPCM_IMA4, 0);
        // Eight spare samples of room; the result is then cut to the count the decoder returns.
        std::vector<int16_t> theirs(ours.size() / 2 + 8);
        const int n = ima_adpcm_decode(s, theirs.data(), frame.data(), length);
        ima_adpcm_free(s);
        theirs.resize(static_cast<size_t>(n));
        ASSERT_EQ(Samples(ours), theirs) << "frame of " << length << " bytes";
    }
}

// MPEG-1 layer II frames of 576 bytes: 48 kHz stereo at 192 kbit/s.
std::vector<Bytes> Mp2Frames(int count)
{
    // With no MP2 encoder available the list comes back empty, and the caller's size check fails.
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return {};
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 48000;
    ctx->bit_rate = 192000;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&ctx->ch_layout, 2);
    std::vector<Bytes> frames;
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        AVFrame *f = av_frame_alloc();
        AVPacket *p = av_packet_alloc();
        // Feeds up to two extra input frames because the encoder may hold back output. The loop
        // stops once count packets are collected.
        const std::vector<int16_t> tone = test::Sine(1000, 48000, 1152 * (count + 2), 10000);
        for (int i = 0; i < count + 2 && static_cast<int>(frames.size()) < count; ++i) {
            f->nb_samples = 1152;
            f->format = AV_SAMPLE_FMT_S16;
            av_channel_layout_copy(&f->ch_layout, &ctx->ch_layout);
            av_frame_get_buffer(f, 0);
            auto *s = reinterpret_cast<int16_t *>(f->data[0]);
            // Packed S16 stereo: each sample is written to both the left and right channels.
            for (int k = 0; k < 1152; ++k) s[2 * k] = s[2 * k + 1] = tone[static_cast<size_t>(i * 1152 + k)];
            avcodec_send_frame(ctx, f);
            // Releases the buffer so av_frame_get_buffer can allocate a fresh one on the next
            // pass.
            av_frame_unref(f);
            while (avcodec_receive_packet(ctx, p) == 0) {
                frames.emplace_back(p->data, p->data + p->size);
                av_packet_unref(p);
            }
        }
        av_packet_free(&p);
        av_frame_free(&f);
    }
    avcodec_free_context(&ctx);
    return frames;
}

// 1152 samples * 2 channels * 2 bytes = 4608 bytes per frame. Input is ignored until
// SetEnabled(true), and garbage must neither produce output nor disturb the later frames.
TEST_F(AudioDecode, MpegFramesGive4608BytesOfStereoPcmEach)
{
    const std::vector<Bytes> frames = Mp2Frames(4);
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(frames[0].size(), 576u);
    ring.DecodeMpeg(frames[0].data(), 576);
    EXPECT_EQ(ring.UsedBytes(), 0);  // not enabled
    ring.SetEnabled(true);
    const Bytes garbage(576, 0x5A);
    ring.DecodeMpeg(garbage.data(), 576);  // does not prime
    EXPECT_EQ(ring.UsedBytes(), 0);
    for (const Bytes &f : frames) ring.DecodeMpeg(f.data(), static_cast<int>(f.size()));
    ASSERT_EQ(ring.UsedBytes(), 4 * 4608);
    const std::vector<int16_t> pcm = Samples(Drain(ring));
    // Left and right carry the same tone; the last frame is well past the codec delay.
    int16_t peak = 0;
    // Starts at 3 * 2304, the first sample of the fourth frame, stepping over left/right pairs.
    for (size_t i = 3 * 2304; i < pcm.size(); i += 2) {
        EXPECT_NEAR(pcm[i], pcm[i + 1], 2);
        peak = std::max<int16_t>(peak, pcm[i]);
    }
    EXPECT_NEAR(peak, 10000, 1500);
    ring.DecodeMpeg(garbage.data(), 576);  // yields nothing, appends nothing
    EXPECT_EQ(ring.UsedBytes(), 0);
}

} // namespace
