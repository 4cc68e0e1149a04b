#include "PlaybackFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ql::playback::FileFeeder;

namespace {

// Runs the feeder's rounds on a simulated clock, 1 ms at a time.
void RunFor(FileFeeder &feeder, fake::Sink &sink, int64_t ms)
{
    const int64_t end = sink.nowMs + ms;
    for (; sink.nowMs < end; ++sink.nowMs)
        feeder.Turn(sink.nowMs * 1000);
}

// Mean spacing of the pushes from the 3rd on (the first two need no wait).
double MeanSpacingMs(const fake::Sink &sink)
{
    const auto &t = sink.pushedAtMs;
    if (t.size() < 4)
        return 0;
    return double(t.back() - t[2]) / double(t.size() - 3);
}

struct Player {
    explicit Player(std::vector<fake::Frame> frames) : source(std::move(frames)), feeder(source, sink)
    {
        feeder.SetPlaying(true);
    }
    fake::Source source;
    fake::Sink sink;
    FileFeeder feeder;
};

} // namespace

TEST(Feeder, PlaysEveryFrameInOrderAndReportsTheEndOnce)
{
    Player p(fake::MakeRecording(fake::EvenTimes(50, 40000), 10));
    RunFor(p.feeder, p.sink, 3000);
    ASSERT_EQ(p.sink.video.size(), 50u);
    for (uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(p.sink.video[i].number, i);
    EXPECT_EQ(p.sink.audioPushed, 50);
    EXPECT_EQ(p.sink.ends, 0) << "frames still queued";
    p.sink.queued = 0;
    RunFor(p.feeder, p.sink, 500);
    EXPECT_EQ(p.sink.ends, 1);
    EXPECT_TRUE(p.feeder.EndReported());
}

TEST(Feeder, TheLastFrameKeepsThePaceWhenTheEndIsFoundByAFailedRead)
{
    Player p(fake::MakeRecording(fake::EvenTimes(6, 40000), 10));
    p.source.endKnownLate = true;
    RunFor(p.feeder, p.sink, 1000);
    ASSERT_EQ(p.sink.video.size(), 6u);
    ASSERT_FALSE(p.sink.shown.empty());
    EXPECT_EQ(p.sink.shown.back(), 5u);
    EXPECT_NEAR(p.sink.shownAtMs.front() - p.sink.pushedAtMs.back(), 40, 2);
}

TEST(Feeder, EndWaitsForQueuedAudioWhenAudioMatters)
{
    Player p(fake::MakeRecording(fake::EvenTimes(3, 40000), 10));
    p.feeder.SetAudioMatters(true);
    p.sink.queued = 0;
    p.sink.audioQueued = 4;
    RunFor(p.feeder, p.sink, 500);
    EXPECT_EQ(p.sink.ends, 0);
    p.sink.audioQueued = 0;
    RunFor(p.feeder, p.sink, 100);
    EXPECT_EQ(p.sink.ends, 1);
}

TEST(Feeder, PacingFollowsTheRecordedGapDividedBySpeed)
{
    struct Case {
        int speed;
        double expectedMs;
    } const cases[] = {{0, 40}, {1, 20}, {2, 10}};
    for (const Case &c : cases) {
        Player p(fake::MakeRecording(fake::EvenTimes(200, 40000), 25));
        p.feeder.SetSpeed(c.speed);
        p.feeder.SetSkipThreshold(4);
        RunFor(p.feeder, p.sink, 20 * 40 * 4);
        ASSERT_GT(p.sink.pushedAtMs.size(), 12u) << "speed " << c.speed;
        EXPECT_NEAR(MeanSpacingMs(p.sink), c.expectedMs, c.expectedMs * 0.15) << "speed " << c.speed;
    }
}

TEST(Feeder, LateRoundsDelayOnlyTheirOwnPush)
{
    // Rounds that come 1-3 ms apart (a busy machine): every push is at most
    // one round late, and push 200 is still due at 200 x 40 ms after the first.
    Player p(fake::MakeRecording(fake::EvenTimes(260, 40000), 25));
    for (int64_t i = 0; p.sink.nowMs < 12000; ++i) {
        p.feeder.Turn(p.sink.nowMs * 1000);
        p.sink.nowMs += 1 + i % 3;
    }
    ASSERT_GT(p.sink.pushedAtMs.size(), 202u);
    // The first two pushes go at once (no gap is known before them); the clock
    // runs from the first.
    const int64_t first = p.sink.pushedAtMs[0];
    for (size_t i = 2; i <= 201; ++i) {
        const int64_t due = first + static_cast<int64_t>(i - 1) * 40;
        EXPECT_GE(p.sink.pushedAtMs[i], due) << "push " << i;
        EXPECT_LE(p.sink.pushedAtMs[i], due + 3) << "push " << i;
    }
}

TEST(Feeder, ASpeedChangeAnchorsTheClockAfresh)
{
    Player p(fake::MakeRecording(fake::EvenTimes(100, 40000), 25));
    p.feeder.SetSkipThreshold(4);
    RunFor(p.feeder, p.sink, 400);
    p.feeder.SetSpeed(2);
    const size_t before = p.sink.pushedAtMs.size();
    RunFor(p.feeder, p.sink, 400);
    ASSERT_GT(p.sink.pushedAtMs.size(), before + 30);
    // From the change on at 10 ms a push, not a burst to make up a schedule.
    for (size_t i = before + 1; i < p.sink.pushedAtMs.size(); ++i)
        EXPECT_NEAR(p.sink.pushedAtMs[i] - p.sink.pushedAtMs[i - 1], 10, 1) << "push " << i;
}

TEST(Feeder, GapsOfFiveSecondsArePacedAs33ms)
{
    Player p(fake::MakeRecording(fake::EvenTimes(40, 5000000), 5));
    RunFor(p.feeder, p.sink, 1000);
    ASSERT_GT(p.sink.pushedAtMs.size(), 20u);
    EXPECT_NEAR(MeanSpacingMs(p.sink), 33, 4);
}

TEST(Feeder, QueueAtTenStopsReading)
{
    Player p(fake::MakeRecording(fake::EvenTimes(50, 40000), 10));
    p.sink.queued = 10;
    RunFor(p.feeder, p.sink, 500);
    EXPECT_TRUE(p.sink.video.empty());
}

TEST(Feeder, SkipThresholdTwoShowsKeyFramesOnlyAtSpeedsThreeAndFour)
{
    for (int speed = 0; speed <= 4; ++speed) {
        Player p(fake::MakeRecording(fake::EvenTimes(400, 40000), 10));
        p.feeder.SetSkipThreshold(2);
        p.feeder.SetSpeed(speed);
        RunFor(p.feeder, p.sink, 1000);
        ASSERT_GT(p.sink.video.size(), 4u) << "speed " << speed;
        bool allKeys = true;
        for (const fake::Frame &f : p.sink.video)
            allKeys = allKeys && f.tag == QL_TAG_VIDEO_KEY;
        EXPECT_EQ(allKeys, speed >= 3) << "speed " << speed;
        if (speed >= 3) { // the s-th next key frame each time
            EXPECT_EQ(p.sink.video[1].number - p.sink.video[0].number, uint32_t(speed * 10)) << "speed " << speed;
        }
    }
}

TEST(Feeder, NegativeSpeedPlaysKeyFramesBackward)
{
    Player p(fake::MakeRecording(fake::EvenTimes(300, 40000), 10));
    p.source.SeekToFrame(250);
    p.feeder.SetSpeed(-2);
    RunFor(p.feeder, p.sink, 2000);
    ASSERT_GE(p.sink.video.size(), 10u);
    for (size_t i = 0; i < p.sink.video.size(); ++i) {
        EXPECT_EQ(p.sink.video[i].tag, uint32_t(QL_TAG_VIDEO_KEY));
        if (i > 0) {
            EXPECT_EQ(p.sink.video[i - 1].number - p.sink.video[i].number, 20u);
        }
    }
    // The start of the file ends backward play, reported once.
    p.sink.queued = 0;
    RunFor(p.feeder, p.sink, 1000);
    EXPECT_EQ(p.sink.ends, 1);
}

TEST(Feeder, ResumingNormalSpeedStartsOnAKeyFrame)
{
    Player p(fake::MakeRecording(fake::EvenTimes(300, 40000), 10));
    p.feeder.SetSpeed(1);
    RunFor(p.feeder, p.sink, 100);
    p.source.SeekToFrame(33);
    p.feeder.SetSpeed(0);
    const size_t before = p.sink.video.size();
    RunFor(p.feeder, p.sink, 2000);
    ASSERT_GT(p.sink.video.size(), before + 2);
    EXPECT_EQ(p.sink.video[before].tag, uint32_t(QL_TAG_VIDEO_KEY));
    EXPECT_EQ(p.sink.video[before].number, 40u);
    EXPECT_EQ(p.sink.video[before + 1].number, 41u);
}

TEST(Feeder, HoldAndPauseIdle)
{
    Player p(fake::MakeRecording(fake::EvenTimes(50, 40000), 10));
    p.feeder.SetHold(true);
    RunFor(p.feeder, p.sink, 300);
    EXPECT_TRUE(p.sink.video.empty());
    p.feeder.SetHold(false);
    p.feeder.SetPaused(true);
    RunFor(p.feeder, p.sink, 300);
    EXPECT_TRUE(p.sink.video.empty());
    p.feeder.SetPaused(false);
    RunFor(p.feeder, p.sink, 300);
    EXPECT_FALSE(p.sink.video.empty());
}

TEST(Feeder, ASlowRatePausesBeforeEachPushWithoutHoldingTheLoop)
{
    // Rate type -2 pauses 400 ms before each push; the rounds in between return
    // at once, so a hold or a pause is taken within one round.
    Player p(fake::MakeRecording(fake::EvenTimes(50, 40000), 10));
    p.feeder.SetRateType(-2);
    for (; p.sink.nowMs < 2000; ++p.sink.nowMs)
        EXPECT_LE(p.feeder.Turn(p.sink.nowMs * 1000), FileFeeder::kIdleMs);
    ASSERT_GE(p.sink.pushedAtMs.size(), 4u);
    for (size_t i = 2; i < p.sink.pushedAtMs.size(); ++i)
        EXPECT_NEAR(p.sink.pushedAtMs[i] - p.sink.pushedAtMs[i - 1], 440, 2) << "push " << i;

    // A hold in the middle of a pause cancels it: after the hold the clock starts
    // afresh instead of finishing the old pause.
    const size_t before = p.sink.video.size();
    p.feeder.Turn(1000 * p.sink.nowMs++); // may start a pause
    {
        FileFeeder::Held held(p.feeder);
    }
    RunFor(p.feeder, p.sink, 300);
    EXPECT_EQ(p.sink.video.size(), before) << "the new round waits for the next frame's time and its pause";
    RunFor(p.feeder, p.sink, 300);
    EXPECT_GT(p.sink.video.size(), before);
}

TEST(Feeder, PushPastStopsAtTheFirstVideoFrameAfterTheTime)
{
    Player p(fake::MakeRecording(fake::EvenTimes(30, 40000), 10));
    p.source.SeekToFrame(10);
    {
        FileFeeder::Held held(p.feeder);
        EXPECT_TRUE(held.PushPast(1000000 + 40000 * 14));
    }
    ASSERT_FALSE(p.sink.video.empty());
    EXPECT_EQ(p.sink.video.front().number, 10u);
    EXPECT_EQ(p.sink.video.back().number, 15u);
    {
        FileFeeder::Held held(p.feeder);
        EXPECT_FALSE(held.PushPast(1000000 + 40000 * 40)) << "the recording ends first";
    }
    EXPECT_EQ(p.sink.video.back().number, 29u);
}

TEST(Feeder, StepsWhilePausedShowOneFrameEach)
{
    Player p(fake::MakeRecording(fake::EvenTimes(50, 40000), 10));
    p.sink.queued = 0;
    p.feeder.SetPaused(true);
    for (uint32_t i = 0; i < 10; ++i) {
        p.feeder.RequestStep();
        RunFor(p.feeder, p.sink, 20);
        EXPECT_FALSE(p.feeder.StepPending());
    }
    ASSERT_EQ(p.sink.shown.size(), 10u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(p.sink.shown[i], i);
}

// A decoder shows a picture when the next one arrives: the follower pushes the
// first picture past the sync time, so the one it shows is the master's.
TEST(Feeder, FollowerShowsThePictureAtTheSyncTimeWithoutPacing)
{
    Player p(fake::MakeRecording(fake::EvenTimes(200, 40000), 10));
    const auto showing = [&] { return p.sink.video[p.sink.video.size() - 2].number; };
    p.feeder.SetFollow(true);
    p.feeder.SetSyncTime(1000000 + 40000 * 30);
    p.feeder.Turn(0);
    ASSERT_GE(p.sink.video.size(), 2u);
    EXPECT_EQ(showing(), 30u);
    EXPECT_EQ(p.sink.video.back().number, 31u);
    p.feeder.Turn(1000);
    EXPECT_EQ(p.sink.video.back().number, 31u) << "waits for the master";
    p.feeder.SetSyncTime(1000000 + 40000 * 35);
    p.feeder.Turn(2000);
    EXPECT_EQ(showing(), 35u);

    // Moved back (a seek): the follower reads up to the new sync time at once.
    p.source.SeekToFrame(5);
    p.feeder.ResetEnd();
    p.feeder.SetSyncTime(1000000 + 40000 * 10);
    p.feeder.Turn(3000);
    EXPECT_EQ(showing(), 10u);

    // The last picture has none after it: it is shown once the sync time
    // reaches it, and only then.
    p.feeder.SetSyncTime(1000000 + 40000 * 198);
    p.feeder.Turn(4000);
    EXPECT_EQ(p.sink.video.back().number, 199u);
    EXPECT_TRUE(p.sink.shown.empty());
    p.sink.unshown = 1; // the decoder holds the last picture pushed
    p.feeder.SetSyncTime(1000000 + 40000 * 199);
    p.feeder.Turn(5000);
    ASSERT_EQ(p.sink.shown.size(), 1u);
    EXPECT_EQ(p.sink.shown.back(), 199u);
}

TEST(Feeder, ThreadStartsAndStops)
{
    Player p(fake::MakeRecording(fake::EvenTimes(5, 1000), 1));
    p.sink.queued = 0;
    ASSERT_TRUE(p.feeder.Start());
    for (int i = 0; i < 200 && !p.feeder.EndReported(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    p.feeder.Stop();
    EXPECT_EQ(p.sink.ends, 1);
}
