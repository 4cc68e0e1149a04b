/*
 * Tests stepping through a group of pictures over a fake recording: GopStepper decodes from a
 * group's key frame into a GopCache and answers steps back and forward from that cache, decoding
 * again only when a step leaves the cached run or the byte budget has dropped older pictures.
 * CountingDecoder counts every decode so the tests can check how often a group is decoded, and
 * GopCache is also tested on its own.
 */
#include "PlaybackFakes.h"

#include <gtest/gtest.h>

using namespace ql::playback;

namespace {

// "Decodes" an access unit into a picture whose first bytes carry the frame
// number, and counts the work; a delta frame decodes only after its key frame.
class CountingDecoder : public GopDecoder {
public:
    // The size of every picture; the budget test uses it to set how many pictures fit.
    explicit CountingDecoder(size_t pictureBytes) : m_bytes(pictureBytes) {}
    void Reset() override { m_haveKey = false; }
    // Returns false until a key frame has been seen since the last Reset, so a decode started
    // mid-group yields nothing; the picture's first four bytes are copied from the access unit.
    bool Decode(const uint8_t *data, size_t length, bool keyFrame, GopPicture *out) override
    {
        ++decodes;
        if (keyFrame)
            m_haveKey = true;
        if (!m_haveKey || length < 4)
            return false;
        out->width = 16;
        out->height = 8;
        out->uyvy.assign(m_bytes, 0);
        std::memcpy(out->uyvy.data(), data, 4);
        return true;
    }
    int decodes = 0;

private:
    size_t m_bytes;
    bool m_haveKey = false;
};

uint32_t NumberIn(const GopPicture *p)
{
    uint32_t n = 0;
    std::memcpy(&n, p->uyvy.data(), 4);
    return n;
}

// Frames are 40 ms apart from 1 s onward: frame 45 is at 2,800,000 us.
uint64_t TimeOfFrame(uint32_t n) { return 1000000 + 40000ull * n; }

} // namespace

// Groups of 25 frames: frame 45 lies in the group 25 to 49. Stepping back to 35 decodes frames 25
// to 44, 20 decodes in a single run, and a step forward from 35 gives 36 straight from the cache.
TEST(GopStepper, TenStepsBackShowEveryFrameAndDecodeTheGroupOnce)
{
    fake::Source source(fake::MakeRecording(fake::EvenTimes(100, 40000), 25));
    CountingDecoder decoder(256);
    GopStepper stepper(source, decoder);
    uint64_t shown = TimeOfFrame(45);
    for (uint32_t expected = 44; expected >= 35; --expected) {
        const GopPicture *p = stepper.StepBack(shown);
        ASSERT_NE(p, nullptr) << expected;
        EXPECT_EQ(NumberIn(p), expected);
        EXPECT_EQ(p->timeUs, TimeOfFrame(expected));
        shown = p->timeUs;
    }
    EXPECT_EQ(stepper.DecodeRuns(), 1);
    EXPECT_EQ(decoder.decodes, 20) << "frames 25..44 once";
    // Forward again from the cache.
    const GopPicture *next = stepper.StepForward(shown);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(NumberIn(next), 36u);
}

TEST(GopStepper, StepsBackAcrossAKeyFrameDecodeThePreviousGroup)
{
    fake::Source source(fake::MakeRecording(fake::EvenTimes(100, 40000), 25));
    CountingDecoder decoder(256);
    GopStepper stepper(source, decoder);
    uint64_t shown = TimeOfFrame(27);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 5; ++i) {
        const GopPicture *p = stepper.StepBack(shown);
        ASSERT_NE(p, nullptr);
        seen.push_back(NumberIn(p));
        shown = p->timeUs;
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{26, 25, 24, 23, 22}));
    // From 27, frames 26 and 25 come from its own group; frame 24 needs the group 0 to 24, a
    // second run.
    EXPECT_EQ(stepper.DecodeRuns(), 2);
}

TEST(GopStepper, TheFirstFrameHasNoneBefore)
{
    fake::Source source(fake::MakeRecording(fake::EvenTimes(10, 40000), 5));
    CountingDecoder decoder(64);
    GopStepper stepper(source, decoder);
    // Stepping back from time 0, before the first frame, also gives nothing.
    EXPECT_EQ(stepper.StepBack(TimeOfFrame(0)), nullptr);
    EXPECT_EQ(stepper.StepBack(0), nullptr);
}

TEST(GopStepper, BudgetKeepsTheNewestPicturesAndStillStepsExactly)
{
    // 50-frame groups, room for 8 pictures.
    fake::Source source(fake::MakeRecording(fake::EvenTimes(100, 40000), 50));
    CountingDecoder decoder(1000);
    // Pictures of 1000 bytes under an 8000-byte budget: at most 8 stay cached. The 19 steps from
    // 48 down to 30 therefore need three decodes of the group.
    GopStepper stepper(source, decoder, 8000);
    uint64_t shown = TimeOfFrame(49);
    for (uint32_t expected = 48; expected >= 30; --expected) {
        const GopPicture *p = stepper.StepBack(shown);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(NumberIn(p), expected);
        EXPECT_LE(stepper.Cache().Bytes(), 8000u);
        shown = p->timeUs;
    }
    EXPECT_EQ(stepper.DecodeRuns(), 3) << "8 pictures per decode of the group";
}

TEST(GopCacheRun, BeforeAndAfterOnlyInsideTheRun)
{
    GopCache cache(1 << 20);
    // Begin(500) opens a run that ends at 500: Before(500) gives 400, and Before(600) gives
    // nothing because 600 is past the run's end.
    cache.Begin(500);
    for (uint64_t t : {100, 200, 300, 400}) {
        GopPicture p;
        p.timeUs = t;
        p.uyvy.assign(10, 0);
        cache.Add(std::move(p));
    }
    EXPECT_EQ(cache.Before(100), nullptr);
    EXPECT_EQ(cache.Before(300)->timeUs, 200u);
    EXPECT_EQ(cache.Before(500)->timeUs, 400u);
    EXPECT_EQ(cache.Before(600), nullptr) << "beyond the run";
    EXPECT_EQ(cache.After(100)->timeUs, 200u);
    EXPECT_EQ(cache.After(400), nullptr);
    EXPECT_EQ(cache.After(50), nullptr);
    // Four pictures of 10 bytes each give 40.
    EXPECT_EQ(cache.Bytes(), 40u);
    cache.Clear();
    EXPECT_EQ(cache.Before(300), nullptr);
}
