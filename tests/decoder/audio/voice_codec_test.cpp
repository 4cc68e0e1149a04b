// The voice codec kit: frame layout, error codes, round trips per mode, the two bit
// packings, and sample-for-sample agreement with libavcodec's G.726 decoders.
#include "QUOLAN_Decoder.h"
#include "audio/voice/VoiceCodec.h"
#include "sine.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Pcm = std::vector<int16_t>;

// Encodes pcm in frames of frameSamples; returns the frames back to back.
std::vector<uint8_t> Encode(int mode, const Pcm &pcm, int frameSamples)
{
    HI_VOICE_STATE enc;
    EXPECT_EQ(HI_VOICE_EncReset(&enc, static_cast<int16_t>(mode)), 0);
    std::vector<uint8_t> out;
    for (size_t at = 0; at < pcm.size(); at += static_cast<size_t>(frameSamples)) {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(frameSamples), pcm.size() - at));
        uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
        EXPECT_EQ(HI_VOICE_EncodeFrame(&enc, pcm.data() + at, frame, static_cast<int16_t>(n)), 0);
        out.insert(out.end(), frame, frame + 4 + 2 * frame[2]);
    }
    return out;
}

// Decodes frames back to back; with keep > 0 only the first keep samples of each
// frame are kept (a frame of an odd bit count decodes its padding as well).
Pcm Decode(int mode, const std::vector<uint8_t> &frames, int keep = 0)
{
    HI_VOICE_STATE dec;
    EXPECT_EQ(HI_VOICE_DecReset(&dec, static_cast<int16_t>(mode)), 0);
    Pcm out;
    for (size_t at = 0; at + 4 <= frames.size(); at += 4 + 2 * static_cast<size_t>(frames[at + 2])) {
        int16_t samples[HI_VOICE_MAX_DECODED_SAMPLES];
        int16_t count = 0;
        EXPECT_EQ(HI_VOICE_DecodeFrame(&dec, frames.data() + at, samples, &count), 0);
        if (keep > 0) {
            EXPECT_GE(count, keep);
            count = static_cast<int16_t>(std::min<int>(count, keep));
        }
        out.insert(out.end(), samples, samples + count);
    }
    return out;
}

// The payloads of the frames, headers removed.
std::vector<uint8_t> Payloads(const std::vector<uint8_t> &frames)
{
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 4 <= frames.size(); at += 4 + 2 * static_cast<size_t>(frames[at + 2]))
        out.insert(out.end(), frames.begin() + static_cast<long>(at) + 4,
                   frames.begin() + static_cast<long>(at) + 4 + 2 * frames[at + 2]);
    return out;
}

// libavcodec's G.726 decoder over a whole bit stream: "g726" reads the first code from
// the most significant bits, "g726le" from the least significant bits.
Pcm DecodeWithLibavcodec(bool msbFirst, int bits, const std::vector<uint8_t> &stream)
{
    const AVCodec *codec = avcodec_find_decoder(msbFirst ? AV_CODEC_ID_ADPCM_G726 : AV_CODEC_ID_ADPCM_G726LE);
    if (!codec) return {};
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->bits_per_coded_sample = bits;
    Pcm out;
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        AVPacket *pkt = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        av_new_packet(pkt, static_cast<int>(stream.size()));
        std::copy(stream.begin(), stream.end(), pkt->data);
        if (avcodec_send_packet(ctx, pkt) == 0) {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                const auto *s = reinterpret_cast<const int16_t *>(frame->data[0]);
                out.insert(out.end(), s, s + frame->nb_samples);
            }
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
    }
    avcodec_free_context(&ctx);
    return out;
}

TEST(VoiceCodec, FrameHeaderCarriesThePayloadLengthInWords)
{
    struct Case {
        int mode, samples, payloadBytes;
    };
    const Case cases[] = {
        {1, 80, 80},   {2, 81, 82},    {3, 80, 44},   {35, 81, 46},  {4, 80, 20},   {36, 160, 40},
        {5, 80, 30},   {37, 81, 36},   {6, 160, 80},  {38, 1, 2},    {7, 80, 50},   {39, 481, 310},
        {4, 481, 122}, {1, 481, 482},
    };
    for (const Case &c : cases) {
        const Pcm pcm = test::Sine(1000.0, 8000, c.samples);
        const std::vector<uint8_t> frame = Encode(c.mode, pcm, c.samples);
        ASSERT_EQ(frame.size(), static_cast<size_t>(4 + c.payloadBytes)) << "mode " << c.mode;
        EXPECT_EQ(frame[0], 0x00);
        EXPECT_EQ(frame[1], 0x01);
        EXPECT_EQ(frame[2], c.payloadBytes / 2);
        EXPECT_EQ(frame[3], 0x00);
        EXPECT_LE(frame.size(), static_cast<size_t>(HI_VOICE_MAX_FRAME_BYTES));
    }
}

TEST(VoiceCodec, ErrorCodes)
{
    HI_VOICE_STATE st;
    int16_t pcm[482] = {};
    uint8_t frame[HI_VOICE_MAX_FRAME_BYTES] = {};
    int16_t count = 0;
    for (int bad : {0, 8, 34, 40, -1, 33}) {
        EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncReset(&st, static_cast<int16_t>(bad))), HI_VOICE_ERR_MODE);
        EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecReset(&st, static_cast<int16_t>(bad))), HI_VOICE_ERR_MODE);
    }
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncReset(nullptr, 4)), HI_VOICE_ERR_NULL_STATE);
    ASSERT_EQ(HI_VOICE_EncReset(&st, 4), 0);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncodeFrame(nullptr, pcm, frame, 80)), HI_VOICE_ERR_NULL_STATE);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncodeFrame(&st, nullptr, frame, 80)), HI_VOICE_ERR_NULL_IN);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncodeFrame(&st, pcm, nullptr, 80)), HI_VOICE_ERR_NULL_OUT);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncodeFrame(&st, pcm, frame, 0)), HI_VOICE_ERR_LENGTH);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_EncodeFrame(&st, pcm, frame, 482)), HI_VOICE_ERR_LENGTH);
    EXPECT_EQ(HI_VOICE_EncodeFrame(&st, pcm, frame, 481), 0);
    EXPECT_EQ(HI_VOICE_EncodeFrame(&st, pcm, frame, 1), 0);
    // An encoder state is not a decoder state.
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(&st, frame, pcm, &count)), HI_VOICE_ERR_NULL_STATE);

    ASSERT_EQ(HI_VOICE_DecReset(&st, 4), 0);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(&st, nullptr, pcm, &count)), HI_VOICE_ERR_NULL_IN);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(&st, frame, nullptr, &count)), HI_VOICE_ERR_NULL_OUT);
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(&st, frame, pcm, nullptr)), HI_VOICE_ERR_NULL_OUT);
    const uint8_t badHeaders[][4] = {{0x01, 0x00, 2, 0}, {0x00, 0x01, 0, 0}, {0x00, 0x01, 2, 1}, {0xFF, 0x01, 2, 0}};
    for (const auto &h : badHeaders) {
        uint8_t f[8] = {h[0], h[1], h[2], h[3], 0, 0, 0, 0};
        EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(&st, f, pcm, &count)), HI_VOICE_ERR_FRAME);
    }
    // A DVI4 frame needs its 4-byte block header inside the payload.
    ASSERT_EQ(HI_VOICE_DecReset(&st, 3), 0);
    const uint8_t shortAdpcm[] = {0x00, 0x01, 2, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(&st, shortAdpcm, pcm, &count)), HI_VOICE_ERR_FRAME);
}

struct RoundTrip {
    int mode;
    double minSnrDb;
};

class VoiceRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(VoiceRoundTrip, OneKilohertzSineComesBack)
{
    const RoundTrip p = GetParam();
    for (int frameSamples : {160, 80, 480, 481, 7}) {
        const Pcm pcm = test::Sine(1000.0, 8000, frameSamples * (8000 / frameSamples), 8000.0);
        const Pcm back = Decode(p.mode, Encode(p.mode, pcm, frameSamples), frameSamples);
        ASSERT_EQ(back.size(), pcm.size()) << "mode " << p.mode;
        const double snr = test::SnrDb(pcm, back, 400);
        EXPECT_GE(snr, p.minSnrDb) << "mode " << p.mode << " frames of " << frameSamples;
        std::printf("mode %2d frames of %3d samples: SNR %.1f dB\n", p.mode, frameSamples, snr);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, VoiceRoundTrip,
                         ::testing::Values(RoundTrip{1, 30}, RoundTrip{2, 30}, RoundTrip{3, 15}, RoundTrip{35, 15},
                                           RoundTrip{4, 6}, RoundTrip{36, 6}, RoundTrip{5, 10}, RoundTrip{37, 10},
                                           RoundTrip{6, 15}, RoundTrip{38, 15}, RoundTrip{7, 20},
                                           RoundTrip{39, 20}));

TEST(VoiceCodec, WrongPackingGivesNoise)
{
    const Pcm pcm = test::Sine(1000.0, 8000, 8000, 8000.0);
    for (int mode : {4, 5, 6, 7}) {
        std::vector<uint8_t> frames = Encode(mode, pcm, 160);
        const double right = test::SnrDb(pcm, Decode(mode, frames), 400);
        const double wrong = test::SnrDb(pcm, Decode(mode + 32, frames), 400);
        EXPECT_LT(wrong, 3.0) << "mode " << mode;
        EXPECT_GT(right - wrong, 3.0) << "mode " << mode;
    }
}

// The two packings hold the same codes: first code in the high bits (4-7) or in the
// low bits (36-39).
TEST(VoiceCodec, PackingsCarryTheSameCodes)
{
    const Pcm pcm = test::Sine(700.0, 8000, 480, 6000.0);
    for (int mode : {4, 5, 6, 7}) {
        const int bits = ql::voice::G726Bits(mode);
        const std::vector<uint8_t> left = Payloads(Encode(mode, pcm, 160));
        const std::vector<uint8_t> right = Payloads(Encode(mode + 32, pcm, 160));
        ASSERT_EQ(left.size(), right.size());
        const size_t codes = left.size() * 8 / static_cast<size_t>(bits);
        for (size_t i = 0; i < codes; ++i) {
            uint32_t l = 0, r = 0;
            for (int b = 0; b < bits; ++b) {
                const size_t msbBit = i * static_cast<size_t>(bits) + static_cast<size_t>(b);
                l = (l << 1) | ((left[msbBit / 8] >> (7 - msbBit % 8)) & 1u);
                const size_t lsbBit = i * static_cast<size_t>(bits) + static_cast<size_t>(b);
                r |= ((right[lsbBit / 8] >> (lsbBit % 8)) & 1u) << b;
            }
            ASSERT_EQ(l, r) << "mode " << mode << " code " << i;
        }
    }
}

// libavcodec decodes the same bit streams, which checks the packing of both mode
// families. It is not bit-exact with the recommendation in two places, so the
// decoders drift apart by a few units after the first samples:
//  - step-size mixing: it computes y = (yl + (yu - yl/64) * al) >> 6, where the
//    recommendation (and spandsp) adds yl >> 6 and the product truncated toward zero;
//  - 40 kbit/s: it leaks the six zero-predictor coefficients by 2^-8, where the
//    recommendation uses 2^-9 at that rate.
// The same decoder with those two steps as recommended agrees with ours on every
// sample (checked while building this test), so here the two must stay close, and
// the first samples, before the rounding first differs, must be identical.
TEST(VoiceCodec, G726AgreesWithLibavcodecOnTheSameBitStream)
{
    struct Case {
        int mode;
        size_t identicalPrefix;
        double minAgreementDb;
    };
    const Case cases[] = {{4, 11, 20}, {36, 11, 20}, {5, 11, 30}, {37, 11, 30},
                          {6, 9, 35},  {38, 9, 35},  {7, 3, 3},   {39, 3, 3}};
    const Pcm pcm = test::Sine(1000.0, 8000, 8000, 8000.0);
    for (const Case &c : cases) {
        const bool msbFirst = c.mode < 32;
        const int bits = ql::voice::G726Bits(c.mode);
        const std::vector<uint8_t> frames = Encode(c.mode, pcm, 160);
        const Pcm ours = Decode(c.mode, frames);
        const Pcm theirs = DecodeWithLibavcodec(msbFirst, bits, Payloads(frames));
        const Pcm otherPacking = DecodeWithLibavcodec(!msbFirst, bits, Payloads(frames));
        ASSERT_EQ(theirs.size(), ours.size()) << "mode " << c.mode;
        for (size_t i = 0; i < c.identicalPrefix; ++i) ASSERT_EQ(ours[i], theirs[i]) << "mode " << c.mode << " sample " << i;
        const double agreement = test::SnrDb(theirs, ours, 0);
        const double mismatch = test::SnrDb(otherPacking, ours, 0);
        std::printf("mode %2d: ours vs libavcodec %.1f dB (other packing %.1f dB)\n", c.mode, agreement, mismatch);
        EXPECT_GE(agreement, c.minAgreementDb) << "mode " << c.mode;
        EXPECT_LT(mismatch, 3.0) << "mode " << c.mode;
    }
}

} // namespace
