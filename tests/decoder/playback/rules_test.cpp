/*
 * Checks the pure playback rules with plain numbers and no engine: the frame interval for each
 * rate type and flag, the accepted interval range, when a speed change turns direction, which read
 * a speed and threshold choose, and the feeder clock's waits and due times. Each table row pins
 * one exact result.
 */
#include "playback/PlaybackRules.h"

#include <gtest/gtest.h>

using namespace ql::playback;

TEST(PlayRateTable, EveryTypeAndFlag)
{
    // Rows are rate type, flag and expected interval for a recorded 40 ms. With flag 0, each
    // slower type doubles it (-1 gives 80, -4 gives 640), and faster types give 500, 333, 250 and
    // 166. With flag 1, negative types give 0, and types 0 to 4 halve from 1000. Types beyond ±4
    // give 0.
    struct Case {
        int type, flag, expected;
    } const cases[] = {
        {-4, 0, 640}, {-3, 0, 320}, {-2, 0, 160}, {-1, 0, 80}, {0, 0, 40}, {1, 0, 500}, {2, 0, 333},
        {3, 0, 250},  {4, 0, 166},  {-4, 1, 0},   {-3, 1, 0},  {-2, 1, 0}, {-1, 1, 0},  {0, 1, 1000},
        {1, 1, 500},  {2, 1, 250},  {3, 1, 125},  {4, 1, 62},  {5, 0, 0},  {-5, 0, 0},  {4, 7, 62},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameIntervalForRate(c.type, c.flag, 40), c.expected) << "type " << c.type << " flag " << c.flag;
}

TEST(PlayRateTable, SlowTypesOfAZeroOrHugeIntervalAreRefused)
{
    // A recorded interval of 0, or of the int32 maximum at -4 (where scaling by 16 would not fit
    // an int32), yields 0 instead of a scaled value.
    EXPECT_EQ(FrameIntervalForRate(-2, 0, 0), 0);
    EXPECT_EQ(FrameIntervalForRate(-4, 0, 0x7fffffff), 0);
    EXPECT_EQ(FrameIntervalForRate(0, 0, 0), 0);
}

TEST(FrameInterval, AcceptedRange)
{
    // The accepted range is 2 to 20000 inclusive.
    EXPECT_FALSE(FrameIntervalAccepted(1));
    EXPECT_TRUE(FrameIntervalAccepted(2));
    EXPECT_TRUE(FrameIntervalAccepted(20000));
    EXPECT_FALSE(FrameIntervalAccepted(20001));
    EXPECT_FALSE(FrameIntervalAccepted(-40));
}

TEST(SpeedDirection, ChangesWhenTheSignTurns)
{
    // Zero counts with the positives, so 0 to -1 and -1 to 0 turn, while 0 to 1 does not.
    struct Case {
        int from, to;
        bool turns;
    } const cases[] = {
        {0, 1, false}, {0, -1, true}, {-1, 0, true}, {1, 0, false}, {2, -2, true}, {-3, 4, true},
        {3, 4, false}, {-2, -4, false}, {0, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpeedChangesDirection(c.from, c.to), c.turns) << c.from << " -> " << c.to;
}

TEST(ReadChoice, ThresholdFastFlagDirectionAndResume)
{
    // With video, speeds up to the threshold read every frame. Faster speeds read the next key
    // frame with n equal to the speed, or 1 when fast is set, so threshold 0 sends speed 1 to key
    // frames. Negative speeds read previous key frames with n = 2 for -2. Resume forces one next
    // key frame. Without video the read is audio only.
    struct Case {
        int speed, threshold;
        bool fast, video, resume;
        ReadKind kind;
        int n;
    } const cases[] = {
        {0, 2, false, true, false, ReadKind::Frames, 0},
        {2, 2, false, true, false, ReadKind::Frames, 0},
        {3, 2, false, true, false, ReadKind::NextKeyFrame, 3},
        {4, 2, false, true, false, ReadKind::NextKeyFrame, 4},
        {4, 2, true, true, false, ReadKind::NextKeyFrame, 1},
        {1, 0, false, true, false, ReadKind::NextKeyFrame, 1},
        {-2, 4, false, true, false, ReadKind::PrevKeyFrame, 2},
        {-3, 0, true, true, false, ReadKind::PrevKeyFrame, 1},
        {0, 2, false, true, true, ReadKind::NextKeyFrame, 1},
        {0, 2, false, false, true, ReadKind::AudioOnly, 0},
        {3, 2, false, false, false, ReadKind::AudioOnly, 0},
    };
    for (const Case &c : cases) {
        const ReadPlan plan = ChooseRead(c.speed, c.threshold, c.fast, c.video, c.resume);
        EXPECT_EQ(plan.kind, c.kind) << "speed " << c.speed << " threshold " << c.threshold;
        EXPECT_EQ(plan.n, c.n) << "speed " << c.speed << " threshold " << c.threshold;
    }
}

TEST(FeederClockWait, GapsDividedBySpeedLongAndZeroGapsAre33ms)
{
    // The gap counts in either direction, and speed ±2 quarters it (40000 gives 10000). A 5 s gap
    // and a zero gap both become 33000, while a 3 s gap stays.
    EXPECT_EQ(FeederClock::WaitUs(true, 1000000, 1040000, 0), 40000);
    EXPECT_EQ(FeederClock::WaitUs(true, 1040000, 1000000, 0), 40000); // backward
    EXPECT_EQ(FeederClock::WaitUs(true, 1000000, 1040000, 2), 10000);
    EXPECT_EQ(FeederClock::WaitUs(true, 1000000, 1040000, -2), 10000);
    EXPECT_EQ(FeederClock::WaitUs(true, 0, 5000000, 0), 33000);
    EXPECT_EQ(FeederClock::WaitUs(true, 0, 3000000, 0), 3000000);
    EXPECT_EQ(FeederClock::WaitUs(true, 7, 7, 0), 33000);
    EXPECT_EQ(FeederClock::WaitUs(false, 0, 0, 0), 0);
}

TEST(FeederClockDue, WakingLateEveryRoundDoesNotAddUp)
{
    // 25 frames a second; the engine wakes 1, 2 or 3 ms after each due time.
    FeederClock clock;
    clock.Start(0);
    int64_t sleep = 0;
    int64_t lastPushUs = 0;
    for (int n = 1; n <= 1000; ++n) {
        // Each due time is the previous one plus 40 ms, not the late wake-up plus 40 ms, so frame
        // 1000 is due at exactly 40 s.
        const int64_t dueUs = clock.LastDueUs() + 40000;
        EXPECT_FALSE(clock.Due(40000, dueUs - 1, 0, &sleep)) << "frame " << n << " is not due early";
        lastPushUs = dueUs + 1000 * (1 + n % 3);
        ASSERT_TRUE(clock.Due(40000, lastPushUs, 0, &sleep)) << "frame " << n;
        EXPECT_EQ(clock.LastDueUs(), n * 40000LL) << "frame " << n << " is due at its recorded time";
    }
    EXPECT_LE(lastPushUs - 1000 * 40000LL, 3000) << "frame 1000 is shown on time, not 2 s late";
}

TEST(FeederClockDue, OnlyFallingFarBehindAnchorsAtThePush)
{
    for (int rateType : {0, 1, 2}) {
        SCOPED_TRACE(rateType);
        FeederClock clock;
        clock.Start(1000000);
        int64_t sleep = 0;
        // Lateness of up to kCatchUpUs keeps the schedule; one microsecond more re-anchors it at
        // the push.
        ASSERT_TRUE(clock.Due(40000, 1040000 + FeederClock::kCatchUpUs, rateType, &sleep));
        EXPECT_EQ(sleep, 0);
        EXPECT_EQ(clock.LastDueUs(), 1040000) << "behind by the catch-up distance: still on the line";
        ASSERT_TRUE(clock.Due(40000, 1080000 + FeederClock::kCatchUpUs + 1, rateType, &sleep));
        EXPECT_EQ(clock.LastDueUs(), 1080000 + FeederClock::kCatchUpUs + 1) << "further behind: anchored afresh";
    }
}

TEST(FeederClockDue, ANegativeRateTypeSleepsBeforeThePushAndCountsFromAfterIt)
{
    FeederClock clock;
    clock.Start(0);
    int64_t sleep = 0;
    // The due time lands at the push plus 400 ms (410000), so the sleep comes before the push and
    // the next interval counts from after it.
    ASSERT_TRUE(clock.Due(10000, 10000, -2, &sleep));
    EXPECT_EQ(sleep, 400);
    EXPECT_EQ(clock.LastDueUs(), 410000);
    EXPECT_FALSE(clock.Due(10000, 419999, -1, &sleep));
    ASSERT_TRUE(clock.Due(10000, 420000, -1, &sleep));
    EXPECT_EQ(sleep, 200);
}
