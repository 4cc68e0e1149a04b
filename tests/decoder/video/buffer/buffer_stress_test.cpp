// One writer thread and one reader thread through each ring. Every frame (or chunk)
// that no stated rule dropped must come out whole, intact and in order, and the
// drop counters must account for every other frame.
#include "audio/AudioFrameBuffer.h"
#include "video/buffer/CSourceBuffer.h"
#include "video/buffer/CVideoBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

// About 3 s in a normal build and 15 s under the sanitizers.
constexpr int64_t kDefaultFrames = 1000000;

int64_t FrameCount()
{
    const char *v = std::getenv("ORX_STRESS_FRAMES");
    return v ? std::max<int64_t>(1, std::atoll(v)) : kDefaultFrames;
}

// Frame contents: 8-byte words derived from the frame number and the word index.
uint64_t Word(uint64_t seq, size_t i)
{
    uint64_t x = seq * 0x9E3779B97F4A7C15ull + i * 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 29);
}

void Fill(uint8_t *p, uint64_t seq, int len)
{
    for (size_t i = 0; i * 8 < static_cast<size_t>(len); ++i) {
        const uint64_t w = Word(seq, i);
        std::memcpy(p + i * 8, &w, std::min<size_t>(8, static_cast<size_t>(len) - i * 8));
    }
}

bool Intact(const uint8_t *p, uint64_t seq, int len)
{
    for (size_t i = 0; i * 8 < static_cast<size_t>(len); ++i) {
        const uint64_t w = Word(seq, i);
        if (std::memcmp(p + i * 8, &w, std::min<size_t>(8, static_cast<size_t>(len) - i * 8)) != 0) return false;
    }
    return true;
}

TEST(BufferStress, VideoBufferOneWriterOneReader)
{
    constexpr int kRing = 1 << 20;
    constexpr int kMaxLen = 8192;
    const int64_t frames = FrameCount();
    CVideoBuffer b;
    ASSERT_EQ(b.Init(kRing), 1);
    std::atomic<bool> done{false};
    std::atomic<int64_t> refusedSent{0};

    std::thread writer([&] {
        std::mt19937 rng(1);
        std::vector<uint8_t> frame(kRing + 1);
        for (int64_t seq = 0; seq < frames; ++seq) {
            // Phases of 25,000 frames: paced or in a burst, large or small frames. Bursts
            // of large frames run out of bytes, bursts of small ones out of slots.
            const int phase = static_cast<int>((seq / 25000) % 4);
            const bool small = phase >= 2;
            const bool burst = phase % 2 == 1;
            while (!burst && b.GetFrameCount() > 200) std::this_thread::yield();
            int len = static_cast<int>(rng() % (small ? 256 : kMaxLen));
            if (seq % 100000 == 10000) {
                len = kRing + 1;  // longer than the ring, in a paced phase: refused by rule
                refusedSent.fetch_add(1);
            }
            // The frame's length rides in the low time bits, its number in the high bits.
            Fill(frame.data(), static_cast<uint64_t>(seq), std::min(len, kRing));
            b.PutFrame(frame.data(), len, seq % 5 ? 0x63643130u : 0x63643939u,
                       (static_cast<uint64_t>(seq) << 24) | static_cast<uint32_t>(len & 0xFFFFFF));
        }
        done = true;
    });

    int64_t received = 0, lastSeq = -1, bad = 0;
    std::vector<uint8_t> dst(kRing);
    std::mt19937 pause(2);
    for (;;) {
        const bool finished = done.load();
        int len = 0;
        uint32_t tag = 0;
        uint64_t time = 0, next = 0;
        if (b.GetFrame(dst.data(), kRing, len, tag, time, next) == 0) {
            if (finished && b.GetFrameCount() == 0) break;
            std::this_thread::yield();
            continue;
        }
        const int64_t seq = static_cast<int64_t>(time >> 24);
        if (seq <= lastSeq || len != static_cast<int>(time & 0xFFFFFF) || !Intact(dst.data(), seq, len) ||
            tag != (seq % 5 ? 0x63643130u : 0x63643939u))
            ++bad;
        lastSeq = seq;
        ++received;
        // Now and then the reader falls behind, so both drop rules come into play.
        if (pause() % 20000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    writer.join();

    const CVideoBuffer::Stats s = b.GetStats();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(s.refusedTooLong, refusedSent.load());
    if (frames >= 100000) {  // every phase ran
        EXPECT_GT(s.droppedForCount, 0);
        EXPECT_GT(s.droppedOldest, 0);
    }
    EXPECT_EQ(s.skippedTooLarge, 0);
    EXPECT_EQ(received + s.droppedForCount + s.droppedOldest + s.refusedTooLong, frames);
    std::printf("video buffer: %lld frames, %lld received, %lld dropped at 499, %lld oldest discarded, "
                "%lld refused\n",
                static_cast<long long>(frames), static_cast<long long>(received),
                static_cast<long long>(s.droppedForCount), static_cast<long long>(s.droppedOldest),
                static_cast<long long>(s.refusedTooLong));
}

// Byte rings: the writer knows which chunks were refused, so the reader must see
// exactly the concatenation of the accepted ones.
template <typename Ring, typename WriteFn, typename ReadFn>
void ByteRingStress(Ring &ring, WriteFn write, ReadFn read, int64_t chunks, int maxChunk, int readSize, int minRead)
{
    std::atomic<bool> done{false};
    std::atomic<int64_t> acceptedBytes{0};
    std::thread writer([&] {
        std::mt19937 rng(3);
        std::vector<uint8_t> chunk(static_cast<size_t>(maxChunk));
        uint64_t stream = 0;  // offset of the next accepted byte
        for (int64_t i = 0; i < chunks; ++i) {
            const int len = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxChunk));
            for (int k = 0; k < len; ++k) chunk[static_cast<size_t>(k)] = static_cast<uint8_t>(Word(stream + k, 0));
            if (write(ring, chunk.data(), len)) {
                stream += static_cast<uint64_t>(len);
                acceptedBytes.store(static_cast<int64_t>(stream));
            }
        }
        done = true;
    });
    std::vector<uint8_t> dst(static_cast<size_t>(readSize));
    uint64_t got = 0;
    int64_t bad = 0;
    for (;;) {
        const bool finished = done.load();
        const int n = read(ring, dst.data(), readSize);
        if (n == 0) {
            if (finished) break;
            std::this_thread::yield();
            continue;
        }
        for (int k = 0; k < n; ++k)
            if (dst[static_cast<size_t>(k)] != static_cast<uint8_t>(Word(got + k, 0))) ++bad;
        got += static_cast<uint64_t>(n);
    }
    writer.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(got, 0u);
    // What stays behind is less than one read (a byte ring drains completely).
    EXPECT_LT(acceptedBytes.load() - static_cast<int64_t>(got), minRead);
}

TEST(BufferStress, SourceBufferOneWriterOneReader)
{
    CSourceBuffer ring;
    ASSERT_EQ(ring.Init(65536), 1);
    ByteRingStress(
        ring, [](CSourceBuffer &r, const uint8_t *p, int n) { return r.Write(p, n) == 1; },
        [](CSourceBuffer &r, uint8_t *p, int n) { return r.Read(p, n); }, FrameCount() / 4, 3000, 4096, 1);
}

TEST(BufferStress, AudioRingOneWriterOneReader)
{
    AudioFrameBuffer ring;
    ASSERT_EQ(ring.Init(160, 64), 1);
    ring.SetEqualised(false);
    ByteRingStress(
        ring, [](AudioFrameBuffer &r, const uint8_t *p, int n) { return r.Write(p, n) == 1; },
        [](AudioFrameBuffer &r, uint8_t *p, int n) { return r.Read(p, n); }, FrameCount() / 4, 2000, 1600, 1600);
}

} // namespace
