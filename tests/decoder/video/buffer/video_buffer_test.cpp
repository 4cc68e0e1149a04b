/*
 * Tests CVideoBuffer, a queue that keeps tagged and timed frames in a fixed byte ring and hands
 * them out in order with GetFrame. PutFrame discards the oldest frames when bytes run short. It
 * drops the new frame once the frame count limit is reached, and it refuses lengths that can never
 * fit. Each of these outcomes is counted in GetStats. GetFrame also reports the time of the next
 * frame, passing over frames tagged like kSide, and it skips frames too large for the caller's
 * buffer. Fixed cases pin these rules, and a random test replays them against a std::deque model.
 */
#include "video/buffer/CVideoBuffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

// Packs four characters little-endian, with the first character in the lowest byte, so the tag
// reads in memory in the same order as the string.
constexpr uint32_t Tag(const char (&s)[5])
{
    return static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) | (static_cast<uint32_t>(s[2]) << 16) |
           (static_cast<uint32_t>(s[3]) << 24);
}
constexpr uint32_t kKey = Tag("00dc");
constexpr uint32_t kInter = Tag("01dc");
// Frames with this tag are the ones the next-time report passes over in the tests below.
constexpr uint32_t kSide = Tag("99dc");

// Byte i is (id * 37 + i * 11) mod 256. For id 1 this gives 37, 48, 59 and so on, so frames with
// different ids differ and a shifted or mixed-up frame fails the comparison.
std::vector<uint8_t> Pattern(int id, int len)
{
    std::vector<uint8_t> v(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(id * 37 + i * 11);
    return v;
}

// Fields start at values GetFrame has to overwrite: a len of -1, all-ones tag and next, so a test
// can see that they were set.
struct Taken {
    int ok = 0;
    int len = -1;
    uint32_t tag = 0xFFFFFFFF;
    uint64_t time = 0;
    uint64_t next = 0xFFFFFFFF;
    std::vector<uint8_t> bytes;
};

// The destination is one byte larger than the capacity passed to GetFrame. Only the len bytes
// reported are kept, and a negative len keeps none.
Taken Take(CVideoBuffer &b, int capacity = 1 << 16)
{
    Taken t;
    std::vector<uint8_t> dst(static_cast<size_t>(capacity) + 1);
    t.ok = b.GetFrame(dst.data(), capacity, t.len, t.tag, t.time, t.next);
    t.bytes.assign(dst.begin(), dst.begin() + std::max(t.len, 0));
    return t;
}

TEST(CVideoBuffer, EmptyBufferGivesNothing)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(1024), 1);
    Taken t = Take(b);
    EXPECT_EQ(t.ok, 0);
    // An empty queue still sets len and tag to 0 while returning 0.
    EXPECT_EQ(t.len, 0);
    EXPECT_EQ(t.tag, 0u);
    EXPECT_EQ(b.PeekTag(), 0u);
    uint32_t tag = 5;
    uint64_t time = 5;
    EXPECT_EQ(b.PeekTag(tag), 0);
    EXPECT_EQ(b.PeekTime(time), 0);
    // Unlike CSourceBuffer, Init(0) is refused here.
    EXPECT_EQ(b.Init(0), 0);
}

TEST(CVideoBuffer, FramesComeOutInOrderWithTagTimeAndBytes)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(4096), 1);
    const uint64_t big = 0x123456789ABCDEF0ull;  // both halves of the time stamp kept
    b.PutFrame(Pattern(1, 100).data(), 100, kKey, big);
    // A zero-length frame is still queued and counted.
    b.PutFrame(Pattern(2, 0).data(), 0, kInter, 2);
    b.PutFrame(Pattern(3, 7).data(), 7, kInter, 3);
    EXPECT_EQ(b.GetFrameCount(), 3);
    EXPECT_EQ(b.PeekTag(), kKey);
    uint64_t time = 0;
    ASSERT_EQ(b.PeekTime(time), 1);
    EXPECT_EQ(time, big);

    Taken t = Take(b);
    EXPECT_EQ(t.ok, 1);
    EXPECT_EQ(t.tag, kKey);
    EXPECT_EQ(t.time, big);
    // next holds the time of the following frame, here 2.
    EXPECT_EQ(t.next, 2u);
    EXPECT_EQ(t.bytes, Pattern(1, 100));
    t = Take(b);
    EXPECT_EQ(t.ok, 1);
    EXPECT_EQ(t.len, 0);
    EXPECT_EQ(t.next, 3u);
    t = Take(b);
    EXPECT_EQ(t.bytes, Pattern(3, 7));
    EXPECT_EQ(t.next, 0u);  // nothing follows
    EXPECT_EQ(b.GetFrameCount(), 0);
}

TEST(CVideoBuffer, NextTimeSkipsSideDataFrames)
{
    struct Case {
        std::vector<uint32_t> tags;
        uint64_t expected;
    };
    // Trace {kKey, kSide, kInter}: the times are 1, 2 and 3. Taking the key leaves the side frame
    // at 2, which is skipped, and the inter frame at 3, so next is 3. When only side frames
    // remain, next is 0.
    const Case cases[] = {
        {{kKey}, 0},
        {{kKey, kSide}, 0},
        {{kKey, kSide, kSide}, 0},
        {{kKey, kSide, kInter}, 3},
        {{kKey, kSide, kSide, kKey}, 4},
        {{kKey, kInter, kSide}, 2},
    };
    for (const Case &c : cases) {
        CVideoBuffer b;
        ASSERT_EQ(b.Init(1024), 1);
        // Times start at 1, so a next of 0 can only mean no frame was found.
        uint64_t time = 1;
        for (uint32_t tag : c.tags) b.PutFrame(Pattern(0, 4).data(), 4, tag, time++);
        Taken t = Take(b);
        ASSERT_EQ(t.ok, 1);
        EXPECT_EQ(t.next, c.expected) << "frames: " << c.tags.size();
    }
}

TEST(CVideoBuffer, FiveHundredthFrameIsDropped)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(1 << 20), 1);
    for (int i = 0; i < 500; ++i) b.PutFrame(Pattern(i, 10).data(), 10, kInter, static_cast<uint64_t>(i));
    // Of 500 puts only the newest is dropped: times 0 to 498 come out below.
    EXPECT_EQ(b.GetFrameCount(), 499);
    EXPECT_EQ(b.GetStats().droppedForCount, 1);
    for (int i = 0; i < 499; ++i) {
        Taken t = Take(b);
        ASSERT_EQ(t.ok, 1);
        ASSERT_EQ(t.time, static_cast<uint64_t>(i));
        ASSERT_EQ(t.bytes, Pattern(i, 10));
    }
    EXPECT_EQ(Take(b).ok, 0);
    // The slot ring keeps working after a full turn.
    b.PutFrame(Pattern(9, 3).data(), 3, kKey, 9);
    // A put after the slots have all been used and emptied comes back intact.
    EXPECT_EQ(Take(b).bytes, Pattern(9, 3));
}

TEST(CVideoBuffer, ShortOfBytesDiscardsOldestFramesAndKeepsTheRestIntact)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(1000), 1);
    b.PutFrame(Pattern(1, 300).data(), 300, kKey, 1);
    b.PutFrame(Pattern(2, 300).data(), 300, kInter, 2);
    b.PutFrame(Pattern(3, 300).data(), 300, kInter, 3);
    // Trace: 900 of 1000 bytes are used, so 100 are free. Discarding frame 1 frees 400, still
    // short of 550. Discarding frame 2 frees 700, which is enough.
    b.PutFrame(Pattern(4, 550).data(), 550, kKey, 4);  // needs two of the oldest gone
    EXPECT_EQ(b.GetFrameCount(), 2);
    EXPECT_EQ(b.GetStats().droppedOldest, 2);
    Taken t = Take(b);
    EXPECT_EQ(t.time, 3u);
    EXPECT_EQ(t.bytes, Pattern(3, 300));
    t = Take(b);
    EXPECT_EQ(t.time, 4u);
    EXPECT_EQ(t.bytes, Pattern(4, 550));  // wrapped around the end of the ring
}

TEST(CVideoBuffer, FrameLongerThanTheRingIsRefusedAndNothingIsLost)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(1000), 1);
    b.PutFrame(Pattern(1, 400).data(), 400, kKey, 1);
    const std::vector<uint8_t> huge(1001, 0xAB);
    b.PutFrame(huge.data(), 1001, kKey, 2);
    // A negative length is counted under refusedTooLong as well.
    b.PutFrame(huge.data(), -5, kKey, 3);
    EXPECT_EQ(b.GetStats().refusedTooLong, 2);
    EXPECT_EQ(b.GetFrameCount(), 1);
    EXPECT_EQ(Take(b).bytes, Pattern(1, 400));
    // A frame of exactly the ring size pushes everything else out and fits.
    b.PutFrame(Pattern(2, 100).data(), 100, kKey, 2);
    // Fitting 1000 bytes in a 1000-byte ring discards frame 2.
    b.PutFrame(Pattern(3, 1000).data(), 1000, kKey, 3);
    EXPECT_EQ(b.GetFrameCount(), 1);
    EXPECT_EQ(Take(b).bytes, Pattern(3, 1000));
}

TEST(CVideoBuffer, FrameLargerThanTheDestinationIsSkippedForTheNext)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(4096), 1);
    b.PutFrame(Pattern(1, 900).data(), 900, kKey, 1);
    b.PutFrame(Pattern(2, 50).data(), 50, kInter, 2);
    // The 900-byte frame cannot fit in 100 bytes, so it is removed and the same call returns the
    // 50-byte frame.
    Taken t = Take(b, 100);
    EXPECT_EQ(t.ok, 1);
    EXPECT_EQ(t.time, 2u);
    EXPECT_EQ(t.bytes, Pattern(2, 50));
    EXPECT_EQ(b.GetStats().skippedTooLarge, 1);
    EXPECT_EQ(b.GetFrameCount(), 0);
}

TEST(CVideoBuffer, ResetEmptiesTheQueue)
{
    CVideoBuffer b;
    ASSERT_EQ(b.Init(100), 1);
    b.PutFrame(Pattern(1, 60).data(), 60, kKey, 1);
    b.Reset();
    EXPECT_EQ(b.GetFrameCount(), 0);
    // 100 bytes fit with no discard only because Reset freed the 60 held.
    b.PutFrame(Pattern(2, 100).data(), 100, kKey, 2);  // the whole ring is free again
    EXPECT_EQ(b.GetStats().droppedOldest, 0);
    EXPECT_EQ(Take(b).bytes, Pattern(2, 100));
}

// Random puts and gets against a queue model of the stated rules.
TEST(CVideoBuffer, RandomTrafficMatchesTheModel)
{
    std::mt19937 rng(11);
    for (int size : {64, 1000, 4099}) {
        CVideoBuffer b;
        ASSERT_EQ(b.Init(size), 1);
        struct Frame {
            int id, len;
        };
        std::deque<Frame> model;
        int used = 0, id = 0;
        for (int step = 0; step < 20000; ++step) {
            if (rng() % 3 != 0) {
                // Lengths from 0 to size / 3 + 1 fill the ring often, so discards are frequent,
                // and a length never exceeds size.
                const int len = static_cast<int>(rng() % (size / 3 + 2));
                ++id;
                // Every seventh id is tagged kSide.
                b.PutFrame(Pattern(id, len).data(), len, id % 7 ? kInter : kSide, static_cast<uint64_t>(id));
                // A put while the model already holds kMaxFrames frames is lost without discarding
                // anything.
                if (static_cast<int>(model.size()) >= CVideoBuffer::kMaxFrames) continue;
                // Oldest frames go until the free bytes cover len. This loop ends because len
                // never exceeds size.
                while (size - used < len) {
                    used -= model.front().len;
                    model.pop_front();
                }
                model.push_back({id, len});
                used += len;
            } else {
                // A capacity of the whole ring means no frame is skipped for size.
                Taken t = Take(b, size);
                if (model.empty()) {
                    ASSERT_EQ(t.ok, 0);
                    continue;
                }
                const Frame f = model.front();
                model.pop_front();
                used -= f.len;
                ASSERT_EQ(t.ok, 1);
                ASSERT_EQ(t.time, static_cast<uint64_t>(f.id));
                ASSERT_EQ(t.bytes, Pattern(f.id, f.len));
                // The expected next time is that of the first remaining frame whose id is not a
                // multiple of 7, or 0 if there is none.
                uint64_t next = 0;
                for (const Frame &g : model)
                    if (g.id % 7) {
                        next = static_cast<uint64_t>(g.id);
                        break;
                    }
                ASSERT_EQ(t.next, next);
            }
            ASSERT_EQ(b.GetFrameCount(), static_cast<int>(model.size()));
        }
    }
}

} // namespace
