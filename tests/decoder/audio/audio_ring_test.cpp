/*
 * Tests for AudioFrameBuffer as a byte ring. Init sizes the storage as a block size times a block
 * count. Write queues a whole chunk or refuses it, and Read returns exactly the requested bytes or
 * nothing. Trim drops the oldest blocks, and Read runs an equaliser unless SetEqualised(false) was
 * called first. Raw turns the equaliser off before Init, so those tests can compare bytes exactly.
 */
#include "audio/AudioFrameBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Bytes counting up from first, wrapping past 255 through the uint8_t increment.
std::vector<uint8_t> Block(int len, int first)
{
    std::vector<uint8_t> v(static_cast<size_t>(len));
    std::iota(v.begin(), v.end(), static_cast<uint8_t>(first));
    return v;
}

// Returns the same ring with the equaliser off, so it can be chained before Init.
AudioFrameBuffer &Raw(AudioFrameBuffer &ring)
{
    ring.SetEqualised(false);
    return ring;
}

// Init refuses a zero size, a negative count, and a product that overflows int. An uninitialised
// ring refuses both Write and Read.
TEST(AudioRing, InitRefusesBadSizes)
{
    AudioFrameBuffer ring;
    EXPECT_EQ(ring.Init(0, 10), 0);
    EXPECT_EQ(ring.Init(10, -1), 0);
    EXPECT_EQ(ring.Init(1 << 16, 1 << 16), 0);  // overflows int
    auto b = Block(4, 0);
    EXPECT_EQ(ring.Write(b.data(), 4), 0);
    uint8_t dst[4];
    EXPECT_EQ(ring.Read(dst, 4), 0);
    ASSERT_EQ(ring.Init(AudioFrameBuffer::kCaptureBlockSize, AudioFrameBuffer::kCaptureBlockCount), 1);
    EXPECT_EQ(ring.FreeBytes(), 512000);
}

// A read larger than the queued bytes returns 0, keeps the data, and leaves LastReadSize
// unchanged. Only a successful read updates it.
TEST(AudioRing, ShortReadIsRefusedAndKeepsTheBytesAndTheReadSize)
{
    AudioFrameBuffer ring;
    ASSERT_EQ(Raw(ring).Init(2048, 4), 1);
    auto b = Block(1599, 1);
    ASSERT_EQ(ring.Write(b.data(), 1599), 1);
    EXPECT_EQ(ring.LastReadSize(), 1600);  // initial value
    std::vector<uint8_t> dst(1600);
    EXPECT_EQ(ring.Read(dst.data(), 1600), 0);
    EXPECT_EQ(ring.UsedBytes(), 1599);
    EXPECT_EQ(ring.LastReadSize(), 1600);
    EXPECT_EQ(ring.Read(dst.data(), 1000), 1000);
    EXPECT_EQ(ring.LastReadSize(), 1000);
    EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + 1000, b.begin()));
}

// Capacity is 100 * 3 = 300 bytes. With 250 queued, 60 more bytes do not fit; a zero-length write
// returns 0, and 301 bytes exceeds capacity on its own.
TEST(AudioRing, FullRingRefusesNewDataAndKeepsQueuedData)
{
    AudioFrameBuffer ring;
    ASSERT_EQ(Raw(ring).Init(100, 3), 1);
    auto a = Block(250, 0);
    ASSERT_EQ(ring.Write(a.data(), 250), 1);
    EXPECT_TRUE(ring.HasData());
    auto more = Block(60, 7);
    EXPECT_EQ(ring.Write(more.data(), 60), 0);
    EXPECT_EQ(ring.Write(more.data(), 0), 0);
    auto huge = Block(301, 0);
    EXPECT_EQ(ring.Write(huge.data(), 301), 0);
    std::vector<uint8_t> dst(250);
    ASSERT_EQ(ring.Read(dst.data(), 250), 250);
    EXPECT_EQ(dst, a);
    // Wraps around the end of the storage.
    ASSERT_EQ(ring.Write(more.data(), 60), 1);
    ASSERT_EQ(ring.Write(more.data(), 60), 1);
    std::vector<uint8_t> two(120);
    ASSERT_EQ(ring.Read(two.data(), 120), 120);
    EXPECT_TRUE(std::equal(two.begin(), two.begin() + 60, more.begin()));
    EXPECT_TRUE(std::equal(two.begin() + 60, two.end(), more.begin()));
}

TEST(AudioRing, CaptureReadOf960With984QueuedLeaves24)
{
    AudioFrameBuffer ring;
    ASSERT_EQ(Raw(ring).Init(AudioFrameBuffer::kCaptureBlockSize, AudioFrameBuffer::kCaptureBlockCount), 1);
    // 41 writes of 24 bytes give 984 bytes. Reading 960 leaves the 41st chunk, whose values start
    // at 40.
    for (int f = 0; f < 41; ++f) ASSERT_EQ(ring.Write(Block(24, f).data(), 24), 1);
    std::vector<uint8_t> dst(960);
    ASSERT_EQ(ring.Read(dst.data(), 960), 960);
    EXPECT_EQ(ring.UsedBytes(), 24);
    EXPECT_EQ(ring.Read(dst.data(), 960), 0);
    EXPECT_EQ(ring.UsedBytes(), 24);
    ASSERT_EQ(ring.Read(dst.data(), 24), 24);
    EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + 24, Block(24, 40).begin()));
}

TEST(AudioRing, TrimKeepsTheNewestBlocks)
{
    AudioFrameBuffer ring;
    ASSERT_EQ(Raw(ring).Init(2048, 32), 1);
    std::vector<uint8_t> dst(1600);
    ring.Read(dst.data(), 1600);  // sets the block size to 1600
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> block(1600, static_cast<uint8_t>(i));
        ASSERT_EQ(ring.Write(block.data(), 1600), 1);
    }
    EXPECT_EQ(ring.QueuedBlocks(), 20);
    // Trim counts blocks in units of the last read size. It keeps the newest 15 of 20 blocks, so
    // reads resume at the block filled with 5.
    ring.Trim(15);
    EXPECT_EQ(ring.QueuedBlocks(), 15);
    for (int i = 5; i < 20; ++i) {
        ASSERT_EQ(ring.Read(dst.data(), 1600), 1600);
        EXPECT_EQ(dst[0], i);
        EXPECT_EQ(dst[1599], i);
    }
    ring.Trim(15);  // nothing to discard
    EXPECT_EQ(ring.UsedBytes(), 0);
}

TEST(AudioRing, ClearAndRelease)
{
    AudioFrameBuffer ring;
    ASSERT_EQ(Raw(ring).Init(100, 10), 1);
    auto b = Block(300, 0);
    ASSERT_EQ(ring.Write(b.data(), 300), 1);
    // Clear empties the ring but keeps its 100 * 10 = 1000 bytes of storage. Release frees that
    // storage, so later writes fail.
    ring.Clear();
    EXPECT_EQ(ring.UsedBytes(), 0);
    EXPECT_EQ(ring.FreeBytes(), 1000);
    ring.Release();
    EXPECT_EQ(ring.Write(b.data(), 10), 0);
    EXPECT_EQ(ring.QueuedBlocks(), 0);
}

// A ring left with the default equaliser on changes no sample by more than 1. A raw ring returns
// its bytes unchanged.
TEST(AudioRing, ReadRunsTheEqualiserOnlyOnFilteringRings)
{
    std::vector<uint8_t> pcm(1600);
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const int16_t s = static_cast<int16_t>((i * 97) % 20000 - 10000);
        std::memcpy(&pcm[i], &s, 2);
    }
    AudioFrameBuffer filtering;
    ASSERT_EQ(filtering.Init(1600, 4), 1);
    ASSERT_EQ(filtering.Write(pcm.data(), 1600), 1);
    std::vector<uint8_t> out(1600);
    ASSERT_EQ(filtering.Read(out.data(), 1600), 1600);
    for (size_t i = 0; i < pcm.size(); i += 2) {
        int16_t a, b;
        std::memcpy(&a, &pcm[i], 2);
        std::memcpy(&b, &out[i], 2);
        ASSERT_LE(std::abs(a - b), 1);  // default settings: unchanged apart from rounding
    }
    AudioFrameBuffer raw;
    ASSERT_EQ(Raw(raw).Init(1600, 4), 1);
    ASSERT_EQ(raw.Write(pcm.data(), 1600), 1);
    ASSERT_EQ(raw.Read(out.data(), 1600), 1600);
    EXPECT_EQ(out, pcm);
}

} // namespace
