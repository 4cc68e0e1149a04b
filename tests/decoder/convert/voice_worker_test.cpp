// The sound decoded beside the reading: blocks come back in order, decoded as the
// conversion's own thread would decode them, and the worker ends at any point.
#include "audio/CG726ADecoder.h"
#include "audio/VoiceBlock.h"
#include "convert/VoiceDecodeWorker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ql;

// Voice blocks of a changing tone, five 40-byte G.726 16 kbit/s frames each.
std::vector<std::vector<uint8_t>> ToneBlocks(int count)
{
    CG726ADecoder codec;
    EXPECT_TRUE(codec.ResetEncoder(4));
    std::vector<std::vector<uint8_t>> blocks;
    int n = 0;
    for (int b = 0; b < count; ++b) {
        std::vector<uint8_t> block;
        for (int f = 0; f < 5; ++f) {
            int16_t samples[160];
            // The phase keeps running across blocks through n, and each block's step differs by
            // b*0.001, so blocks returned out of order would not match.
            for (int16_t &s : samples) s = static_cast<int16_t>(8000 * std::sin(n++ * (0.05 + b * 0.001)));
            uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
            const int bytes = codec.Encode(samples, 160, frame);
            block.insert(block.end(), frame, frame + bytes);
        }
        blocks.push_back(block);
    }
    return blocks;
}

std::vector<uint8_t> DecodeHere(CG726ADecoder &codec, const std::vector<uint8_t> &block)
{
    // Each callback chunk is appended, so one block's PCM is the 16-bit samples of its five
    // frames: 5 x 160 x 2 = 1600 bytes.
    std::vector<int16_t> samples(HI_VOICE_MAX_DECODED_SAMPLES);
    std::vector<uint8_t> pcm;
    DecodeVoiceBlock(codec, samples.data(), block.data(), int(block.size()), [&](const uint8_t *p, int bytes) {
        pcm.insert(pcm.end(), p, p + bytes);
        return true;
    });
    return pcm;
}

TEST(VoiceDecodeWorker, BlocksComeBackInOrderAsDecodedInline)
{
    const auto blocks = ToneBlocks(100);
    // One codec decodes all blocks in order because G.726 carries its adaptive state from frame to
    // frame.
    CG726ADecoder inlineCodec;
    std::vector<std::vector<uint8_t>> expected;
    for (const auto &b : blocks) expected.push_back(DecodeHere(inlineCodec, b));
    ASSERT_EQ(expected.front().size(), 1600u);

    VoiceDecodeWorker worker(204800);
    ASSERT_TRUE(worker.Start());
    std::vector<std::vector<uint8_t>> got;
    std::vector<uint8_t> pcm;
    for (const auto &b : blocks) {
        // When the worker is full, a waiting Take frees a place before the next Push; after each
        // Push, the non-waiting Takes collect whatever is ready.
        while (worker.Full()) {
            ASSERT_TRUE(worker.Take(pcm, true));
            got.push_back(pcm);
        }
        worker.Push(b.data(), b.size());
        while (worker.Take(pcm, false)) got.push_back(pcm);
    }
    while (worker.Take(pcm, true)) got.push_back(pcm);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(worker.Take(pcm, true)); // nothing in flight: no wait
}

TEST(VoiceDecodeWorker, OversizedAndBrokenBlocksComeBackEmpty)
{
    const auto blocks = ToneBlocks(2);
    // With 1000 bytes allowed, three 320-byte frames fit, giving 960 bytes.
    VoiceDecodeWorker worker(1000); // less than one block's 1600 bytes
    ASSERT_TRUE(worker.Start());
    worker.Push(blocks[0].data(), blocks[0].size());
    const uint8_t broken[7] = {1, 2, 3};
    worker.Push(broken, sizeof broken);
    // The buffer starts non-empty, so the second Take must clear it for the broken block.
    std::vector<uint8_t> pcm{1};
    ASSERT_TRUE(worker.Take(pcm, true));
    EXPECT_EQ(pcm.size(), 960u); // the frames that fit
    ASSERT_TRUE(worker.Take(pcm, true));
    EXPECT_TRUE(pcm.empty());
}

TEST(VoiceDecodeWorker, EndsWithBlocksStillQueued)
{
    const auto blocks = ToneBlocks(8);
    // Twenty rounds of destroying the worker with eight blocks pushed and none taken exercise
    // ending while work is still queued.
    for (int round = 0; round < 20; ++round) {
        VoiceDecodeWorker worker(204800);
        ASSERT_TRUE(worker.Start());
        for (const auto &b : blocks) worker.Push(b.data(), b.size());
    }
}

} // namespace
