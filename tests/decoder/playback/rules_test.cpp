#include "playback/PlaybackRules.h"

#include <gtest/gtest.h>

using namespace ql::playback;

TEST(PlayRateTable, EveryTypeAndFlag)
{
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
    EXPECT_EQ(FrameIntervalForRate(-2, 0, 0), 0);
    EXPECT_EQ(FrameIntervalForRate(-4, 0, 0x7fffffff), 0);
    EXPECT_EQ(FrameIntervalForRate(0, 0, 0), 0);
}

TEST(FrameInterval, AcceptedRange)
{
    EXPECT_FALSE(FrameIntervalAccepted(1));
    EXPECT_TRUE(FrameIntervalAccepted(2));
    EXPECT_TRUE(FrameIntervalAccepted(20000));
    EXPECT_FALSE(FrameIntervalAccepted(20001));
    EXPECT_FALSE(FrameIntervalAccepted(-40));
}

TEST(SpeedDirection, ChangesWhenTheSignTurns)
{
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
    FeederClock clock;
    EXPECT_EQ(clock.WaitUs(true, 1000000, 1040000, 0), 40000);
    EXPECT_EQ(clock.WaitUs(true, 1040000, 1000000, 0), 40000); // backward
    EXPECT_EQ(clock.WaitUs(true, 1000000, 1040000, 2), 10000);
    EXPECT_EQ(clock.WaitUs(true, 1000000, 1040000, -2), 10000);
    EXPECT_EQ(clock.WaitUs(true, 0, 5000000, 0), 33000);
    EXPECT_EQ(clock.WaitUs(true, 0, 3000000, 0), 3000000);
    EXPECT_EQ(clock.WaitUs(true, 7, 7, 0), 33000);
    EXPECT_EQ(clock.WaitUs(false, 0, 0, 0), 0);
}

TEST(FeederClockDue, LatenessIsCaughtUpWithoutRunningAhead)
{
    FeederClock clock;
    int64_t sleep = 0;
    EXPECT_FALSE(clock.Due(40000, 39, 0, &sleep));
    EXPECT_TRUE(clock.Due(40000, 45, 0, &sleep)); // 5 ms late
    EXPECT_EQ(clock.LatenessMs(), 5);
    EXPECT_FALSE(clock.Due(40000, 34, 0, &sleep));
    EXPECT_TRUE(clock.Due(40000, 35, 0, &sleep)); // 5 ms early makes it up
    EXPECT_EQ(clock.LatenessMs(), 0);
    EXPECT_FALSE(clock.Due(40000, 39, 0, &sleep)); // no slack once caught up

    EXPECT_TRUE(clock.Due(40000, 190, 0, &sleep)); // 150 ms behind ...
    EXPECT_FALSE(clock.Due(40000, 39, 0, &sleep)); // ... is forgotten
    EXPECT_EQ(clock.LatenessMs(), 0);
}

TEST(FeederClockDue, RateTypeSignDecidesSleepAndLateness)
{
    FeederClock clock;
    int64_t sleep = 0;
    EXPECT_TRUE(clock.Due(10000, 20, 1, &sleep));
    EXPECT_EQ(sleep, 0);
    EXPECT_EQ(clock.LatenessMs(), 0);
    EXPECT_TRUE(clock.Due(10000, 20, -2, &sleep));
    EXPECT_EQ(sleep, 400);
    EXPECT_TRUE(clock.Due(10000, 20, -1, &sleep));
    EXPECT_EQ(sleep, 200);
}
