// The single-file engine on generated recordings (352x288, 25 frames a second,
// a key frame each second, every picture marked with its frame number).
#include "MarkWindow.h"
#include "PlayInfoCalls.h"

#include "../recording/asf_fixture.h"

#include "gen/legacy_recording.h"
#include "gen/recording_writer.h"
#include "playback/CAVFileProce.h"
#include "stream/CChDecoder.h"
#include "recording/PlayTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Window message id registered with the engine through RegistPlayInfoMsg; the tests wait on it for
// the end-of-file report and, after a reopen, for the reader's open report, and filter the
// window's messages by it.
constexpr uint32_t kInfoMsg = 0x0500;
// Matches the recording's rate, so picture number n lies in second n / 25 and, with a key frame
// each second, key frames are the numbers divisible by 25 (the test of speeds three and four
// checks exactly that).
constexpr int kFps = 25;

// Every test of the suite plays the same generated recording; each test gets its own MarkWindow,
// which records the number of every picture shown, when it was shown, and the messages posted to
// it.
class FileEngineTest : public ::testing::Test {
protected:
    // Runs once per suite. The directory name carries the process id, so two runs of the test
    // binary at once write separate recordings.
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("orx_fileplay_" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "2024-03-05");
        s_path = (s_dir / "2024-03-05" / "F12000000c1n.asf").string();
        recgen::RecordingPlan plan;
        plan.path = s_path;
        plan.width = 352;
        plan.height = 288;
        plan.fps = kFps;
        plan.startUnixSeconds = 1709640000;
        // Eight seconds at 25 frames a second gives 200 pictures numbered 0 to 199, which the
        // first test counts and checks in order.
        plan.durationSeconds = 8;
        recgen::WriteRecording(plan);
    }
    // Removes everything under the directory, including the broken file, the older recording and
    // the ffmpeg recording that single tests write there.
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    // Opens the recording into the engine and starts it paused or playing.
    void Open(CAVFileProce &engine, int channels = 1)
    {
        // ASSERT inside a void helper only leaves the helper, so a caller that must stop on
        // failure checks HasFatalFailure afterwards, as the backward tests do.
        int count = channels;
        ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
        engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
    }

    // Opens the recording, plays it and moves to the given second; start (out)
    // is the recording's start time.
    void PlayFrom(CAVFileProce &engine, int second, PlayTime *start)
    {
        // Waiting for the first picture before seeking makes the seek happen while playback is
        // already running, not before the reader has started.
        Open(engine);
        PlayTime end{};
        ASSERT_EQ(engine.GetFileTimeRange(start, &end, nullptr), 1);
        ASSERT_EQ(engine.StartPlay(window.handle()), 1);
        ASSERT_TRUE(window.waitForPictures(1, 5000));
        PlayTime at = *start;
        // 1709640000 divides by 60, so the recording starts on a whole minute and adding up to 7
        // to the second field never has to carry into the minutes.
        at.second += second;
        ASSERT_EQ(engine.SetFilePlayTimePos(at), 1);
    }

    // The median gap between presents: a busy machine delays some pictures and
    // the feeder catches up on the next ones, which leaves the median in place.
    static double MedianSpacingMs(const std::vector<MarkWindow::Shown> &shown, size_t from, size_t to)
    {
        // With from 5 and to 55 there are 50 gaps; after sorting, index 25 is taken, so a few late
        // pictures and the quick ones that catch up after them fall at the two ends and do not
        // move it. shown must hold at least to + 1 entries.
        std::vector<double> gaps;
        for (size_t i = from + 1; i <= to; ++i)
            gaps.push_back(double(shown[i].atUs - shown[i - 1].atUs) / 1000.0);
        std::sort(gaps.begin(), gaps.end());
        return gaps[gaps.size() / 2];
    }

    // A member function so it can use the fixture's window and directory; its ASSERTs end only
    // this function, not the calling test.
    void StepThroughForeignRecording(const char *encoder);

    static fs::path s_dir;
    static std::string s_path;
    MarkWindow window;
};

fs::path FileEngineTest::s_dir;
std::string FileEngineTest::s_path;

} // namespace

// Plays the whole file unpaused and checks that all 200 pictures arrive in order, that exactly one
// end message is posted, and that the registered callback receives the same two values as the
// message.
TEST_F(FileEngineTest, PlaysEveryFrameInOrderAndReportsTheEndOnce)
{
    CAVFileProce engine;
    Open(engine);
    PlayInfoCalls cb;
    engine.RegistPlayInfoCallBack(cb.user(), &PlayInfoCalls::Fn);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    // A second StartPlay while playing is refused with 0.
    EXPECT_EQ(engine.StartPlay(window.handle()), 0) << "already playing";
    ASSERT_TRUE(window.waitForMessage(kInfoMsg, 20000));
    // Gives any late picture or a second end report time to arrive before the counts are taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::vector<int64_t> numbers = window.numbers();
    ASSERT_EQ(numbers.size(), size_t(8 * kFps));
    for (size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], int64_t(i));

    std::vector<MarkWindow::Message> ends;
    for (const auto &m : window.messages())
        if (m.msg == kInfoMsg)
            ends.push_back(m);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(cb.wparam, ends[0].wparam);
    EXPECT_EQ(cb.lparam, ends[0].lparam);
    // The end record is the file's end with the position in its microsecond part.
    const auto *record = reinterpret_cast<const PlayTime *>(ends[0].lparam);
    PlayTime start{}, end{};
    ASSERT_EQ(engine.GetFileTimeRange(&start, &end, nullptr), 1);
    EXPECT_EQ(record->hour, end.hour);
    EXPECT_EQ(record->minute, end.minute);
    EXPECT_EQ(record->second, end.second);
    EXPECT_EQ(intptr_t(record->usec_low), ends[0].wparam);
    // StopPlay succeeds once and returns 0 when nothing is playing.
    EXPECT_EQ(engine.StopPlay(), 1);
    EXPECT_EQ(engine.StopPlay(), 0);
}

// The time drawn on the picture is the recorded date and time (the file's
// start plus the picture's stamp), not the stamp counted from 1970.
TEST_F(FileEngineTest, TheShownTimeIsTheRecordedDateAndTime)
{
    CAVFileProce engine;
    Open(engine);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    // Fifty pictures means two seconds into the file, so the drawn time is well past the first
    // picture; only the first 17 characters, date plus hour and minute, are compared, so the
    // seconds do not matter.
    ASSERT_TRUE(window.waitForPictures(2 * kFps, 20000));
    const std::string shown = engine.Decoder(0)->Video().display().line().text();
    EXPECT_EQ(shown.substr(0, 17), "2024-03-05 12:00:") << shown;
    EXPECT_EQ(engine.StopPlay(), 1);
}

TEST_F(FileEngineTest, TheReadersOpenReportReachesTheWindowAfterStart)
{
    CAVFileProce engine;
    Open(engine);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    // Close after StartPlay must not post the info message; only the following OpenEx posts it.
    engine.Close();
    for (const auto &m : window.messages())
        ASSERT_NE(m.msg, kInfoMsg) << "nothing before the reopen";
    int count = 1;
    ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
    ASSERT_TRUE(window.waitForMessage(kInfoMsg, 2000));
    // front() is the first message the window received; the test expects a wparam of at least 8
    // for this 8-second file and an lparam of 0.
    const MarkWindow::Message report = window.messages().front();
    EXPECT_GE(report.wparam, 8);
    EXPECT_EQ(report.lparam, 0);
}

TEST_F(FileEngineTest, SpeedTwoWaitsAQuarterOfTheRecordedGap)
{
    double spacing[2] = {0, 0};
    const int speeds[2] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        MarkWindow w;
        CAVFileProce engine;
        int count = 1;
        ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
        // The second field is the skip threshold, as the next test shows; at 4 it stays above
        // speed 2, so both runs show every picture and the spacings compare like for like.
        DecoderParameterBlock block{0, 4};
        engine.SetDecoderParameter(block);
        engine.SetSpeed(speeds[i]);
        ASSERT_EQ(engine.StartPlay(w.handle()), 1);
        ASSERT_TRUE(w.waitForPictures(60, 20000));
        engine.StopPlay();
        // Pictures 5 to 55 leave out the start-up. At normal speed the recorded gap is 40 ms, and
        // a quarter of it at speed 2 is 10 ms, so the ratio should be about 4; the accepted range
        // of 2 to 7 allows for timer and scheduling noise.
        spacing[i] = MedianSpacingMs(w.shown(), 5, 55);
    }
    const double ratio = spacing[0] / spacing[1];
    EXPECT_GT(ratio, 2.0) << spacing[0] << " ms vs " << spacing[1] << " ms";
    EXPECT_LT(ratio, 7.0) << spacing[0] << " ms vs " << spacing[1] << " ms";
}

TEST_F(FileEngineTest, SkipThresholdTwoShowsKeyFramesOnlyAtSpeedsThreeAndFour)
{
    for (int speed : {2, 3, 4}) {
        MarkWindow w;
        CAVFileProce engine;
        int count = 1;
        ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
        engine.SetDecoderParameter(DecoderParameterBlock{0, 2});
        engine.SetSpeed(speed);
        engine.RegistPlayInfoMsg(w.handle(), kInfoMsg);
        ASSERT_EQ(engine.StartPlay(w.handle()), 1);
        ASSERT_TRUE(w.waitForMessage(kInfoMsg, 20000)) << speed;
        const std::vector<int64_t> n = w.numbers();
        engine.StopPlay();
        // At least two pictures are required because a single picture 0 would pass the
        // key-frames-only check on its own.
        ASSERT_GE(n.size(), 2u) << speed;
        // With a threshold of 2, speed 2 must still show delta frames (keysOnly false), while
        // speeds 3 and 4 must show only multiples of 25.
        const bool keysOnly = std::all_of(n.begin(), n.end(), [](int64_t v) { return v % kFps == 0; });
        EXPECT_EQ(keysOnly, speed >= 3) << "speed " << speed;
    }
}

TEST_F(FileEngineTest, NegativeSpeedPlaysKeyFramesBackward)
{
    CAVFileProce engine;
    PlayTime start{};
    PlayFrom(engine, 7, &start);
    ASSERT_FALSE(HasFatalFailure());
    engine.SetSpeed(-2);
    // Clearing after the speed change drops the forward pictures from second 7, so only the
    // backward run is checked; it must be strictly decreasing multiples of 25 and end with the
    // info message at the file's start.
    window.clear();
    ASSERT_TRUE(window.waitForMessage(kInfoMsg, 20000)) << "the start of the file ends backward play";
    const std::vector<int64_t> n = window.numbers();
    ASSERT_GE(n.size(), 3u);
    for (size_t i = 0; i < n.size(); ++i) {
        EXPECT_EQ(n[i] % kFps, 0) << i;
        if (i > 0) {
            EXPECT_LT(n[i], n[i - 1]) << i;
        }
    }
}

TEST_F(FileEngineTest, AStepShowsAPictureAfterAChangeOfDirectionAndNoneAtTheEnd)
{
    CAVFileProce engine;
    PlayTime start{};
    PlayFrom(engine, 5, &start);
    ASSERT_FALSE(HasFatalFailure());
    engine.SetSpeed(-2);
    window.clear();
    ASSERT_TRUE(window.waitForPictures(2, 10000));
    // Backward to forward: the channel drops frames up to a key frame, and the
    // step goes on to the first picture it shows.
    engine.SetSpeed(0);
    // Pause(1) pauses and Pause(0) resumes. waitQuiet lets pictures still on their way arrive
    // before the clear, so the step's picture is counted alone.
    engine.Pause(1);
    window.waitQuiet(100, 2000);
    window.clear();
    ASSERT_EQ(engine.PlayOneByOne(), 1);
    ASSERT_EQ(window.numbers().size(), 1u);
    // A picture number of -1 marks a cleared window, as the keep-last-frame test shows, so the
    // step must have shown a real frame.
    EXPECT_GE(window.numbers().front(), 0);

    // At the end of the file there is nothing to step to.
    PlayTime last = start;
    // Seconds 6 and 7 remain, about 50 frames, so fewer than 75 steps must succeed, and any step
    // after that returns 0.
    last.second += 6;
    ASSERT_EQ(engine.SetFilePlayTimePos(last), 1);
    int steps = 0;
    while (engine.PlayOneByOne() == 1 && steps < 3 * kFps)
        ++steps;
    EXPECT_LT(steps, 3 * kFps) << "steps stop succeeding at the end";
    EXPECT_EQ(engine.PlayOneByOne(), 0);
}

TEST_F(FileEngineTest, SeekingShowsAFrameOfThatSecondWithinAKeyFrameInterval)
{
    CAVFileProce engine;
    Open(engine);
    PlayTime start{}, end{};
    ASSERT_EQ(engine.GetFileTimeRange(&start, &end, nullptr), 1);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForPictures(2, 5000));
    // Each seek is done while paused. ExpectedPlayTime must equal the target at once. The first
    // picture must lie within one second either side: for second 5, numbers 100 to 149.
    for (int second : {5, 2, 6}) {
        engine.Pause(1);
        window.clear();
        PlayTime at = start;
        at.second += second;
        ASSERT_EQ(engine.SetFilePlayTimePos(at), 1) << second;
        EXPECT_EQ(ComparePlayTime(engine.ExpectedPlayTime(), at), 0) << second;
        ASSERT_TRUE(window.waitForPictures(1, 5000)) << second;
        const int64_t first = window.numbers().front();
        EXPECT_GE(first, int64_t(second - 1) * kFps) << second;
        EXPECT_LT(first, int64_t(second + 1) * kFps) << second;
        engine.Pause(0);
    }
    PlayTime outside = end;
    outside.hour += 1;
    const PlayTime before = engine.ExpectedPlayTime();
    // An hour past the end is refused, and the expected time stays where the last seek put it.
    EXPECT_EQ(engine.SetFilePlayTimePos(outside), 0);
    EXPECT_EQ(ComparePlayTime(engine.ExpectedPlayTime(), before), 0) << "a failed seek moves nothing";

    // By second of the file: the expected time is the recording's start plus it.
    ASSERT_EQ(engine.SetFolderTime(3), 1);
    PlayTime third = start;
    third.second += 3;
    EXPECT_EQ(ComparePlayTime(engine.ExpectedPlayTime(), third), 0);
}

TEST_F(FileEngineTest, PositionByOutOfRangeSecondsOrByFrameIsRefused)
{
    CAVFileProce engine;
    Open(engine);
    // Positions below 0, or one above the value GetFileHeadInfo(4) returns, are refused;
    // SetFileFramePos is refused for this recording.
    EXPECT_EQ(engine.SetFilePlayPos(-1), 0);
    EXPECT_EQ(engine.SetFilePlayPos(engine.GetFileHeadInfo(4) + 1), 0);
    EXPECT_EQ(engine.SetFilePlayPos(3), 1);
    EXPECT_EQ(engine.SetFileFramePos(10), 0);
}

TEST_F(FileEngineTest, TenStepsForwardThenTenBackShowExactFrames)
{
    CAVFileProce engine;
    Open(engine);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForPictures(30, 10000));
    engine.Pause(1);
    window.waitQuiet(100, 2000);
    // n is the last picture shown before the pause. With n = 40, ten steps forward show 41 to 50
    // and ten steps back show 49 to 40; the expected list is built the same way.
    const int64_t n = window.numbers().back();
    ASSERT_GE(n, 0);
    window.clear();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(engine.PlayOneByOne(), 1);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(engine.PlayOneByOneBack(), 1);
    std::vector<int64_t> expected;
    for (int64_t k = n + 1; k <= n + 10; ++k)
        expected.push_back(k);
    for (int64_t k = n + 9; k >= n; --k)
        expected.push_back(k);
    EXPECT_EQ(window.numbers(), expected);
    // Forward again after stepping back, on past the pictures decoded for it and
    // across the next key frame: every frame once, none of the group shown again.
    window.clear();
    expected.clear();
    // Fifty steps from n + 1 cover two seconds, so they cross at least one key frame; each number
    // must appear once, which shows pictures decoded for stepping back are not shown again.
    for (int64_t k = n + 1; k <= n + 2 * kFps; ++k) {
        ASSERT_EQ(engine.PlayOneByOne(), 1);
        expected.push_back(k);
    }
    EXPECT_EQ(window.numbers(), expected);

    // Back a few steps, then play: play goes on from the frame after the one
    // shown, without showing its group of pictures again.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(engine.PlayOneByOneBack(), 1);
    // After 50 steps forward the window shows n + 50; three steps back leave n + 47, and play must
    // resume at n + 48.
    const int64_t shown = n + 2 * kFps - 3;
    window.clear();
    engine.Pause(0);
    ASSERT_TRUE(window.waitForPictures(5, 10000));
    const std::vector<int64_t> played = window.numbers();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(played[i], shown + 1 + int64_t(i)) << "picture " << i;
}

TEST_F(FileEngineTest, KeepLastFrameDecidesWhatAStoppedWindowShows)
{
    // The first field of the block is keep-last-frame: with 1, StopPlay shows the last picture
    // again, so the final two numbers match; with 0 it clears the window, recorded as -1. The 11
    // entries are the ten awaited pictures plus the one StopPlay adds.
    for (const uint8_t keep : {uint8_t(1), uint8_t(0)}) {
        CAVFileProce engine;
        Open(engine);
        engine.SetDecoderParameter(DecoderParameterBlock{keep, 0});
        window.clear();
        ASSERT_EQ(engine.StartPlay(window.handle()), 1);
        ASSERT_TRUE(window.waitForPictures(10, 10000));
        ASSERT_EQ(engine.StopPlay(), 1);
        const std::vector<int64_t> numbers = window.numbers();
        ASSERT_GE(numbers.size(), 11u);
        const int64_t last = numbers[numbers.size() - 1];
        if (keep) {
            EXPECT_EQ(last, numbers[numbers.size() - 2]) << "the last picture is shown again and stays";
        } else {
            EXPECT_EQ(last, -1) << "the window is cleared";
        }
        EXPECT_EQ(engine.StopPlay(), 0) << "not playing any more";
    }
}

TEST_F(FileEngineTest, AFollowerStepsOnlyToASyncTimeInsideItsFile)
{
    CAVFileProce engine;
    Open(engine);
    PlayTime start{}, end{};
    ASSERT_EQ(engine.GetFileTimeRange(&start, &end, nullptr), 1);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    engine.Pause(1);
    // In follow mode a step goes to the sync time: a time an hour past the end gives no step
    // either way, and second 2 of the file gives one picture of numbers 49 to 51.
    engine.SetFollow(true);
    PlayTime outside = end;
    outside.hour += 1;
    engine.SetSyncTime(outside);
    EXPECT_EQ(engine.PlayOneByOne(), 0);
    EXPECT_EQ(engine.PlayOneByOneBack(), 0);
    PlayTime inside = start;
    inside.second += 2;
    engine.SetSyncTime(inside);
    EXPECT_EQ(engine.PlayOneByOne(), 1);
    ASSERT_TRUE(window.waitForPictures(1, 5000));
    // The follower read up to the sync time: a frame of second 2.
    EXPECT_GE(window.numbers().back(), 2 * kFps - 1);
    EXPECT_LE(window.numbers().back(), 2 * kFps + 1);
}

TEST_F(FileEngineTest, OlderTypeRefusesSlowRatesWithTheFlag)
{
    // An older ".mad" recording whose name gives 30 frames a second by its standard flag.
    const fs::path old = s_dir / OlderMadName();
    recgen::LegacyPlan plan;
    plan.path = old.string();
    plan.kind = recgen::LegacyKind::Mad;
    plan.durationSeconds = 1;
    recgen::WriteLegacyRecording(plan);
    CAVFileProce engine;
    // Open with 0 as the second argument, unlike OpenEx; GetFileType must report type 3 for this
    // older kind.
    ASSERT_EQ(engine.Open(old.c_str(), 0), 1);
    int32_t type = 0, sub = 0;
    ASSERT_EQ(engine.GetFileType(&type, &sub), 1);
    EXPECT_EQ(type, 3);
    // A rate of -1 is refused with flag 1 and accepted with flag 0; GetPlayRate returns the last
    // accepted rate and flag, here 2 and 1.
    EXPECT_EQ(engine.SetPlayRate(-1, 1), 0);
    EXPECT_EQ(engine.SetPlayRate(-1, 0), 1);
    EXPECT_EQ(engine.SetPlayRate(2, 1), 1);
    int32_t rate = 0, flag = 0;
    ASSERT_EQ(engine.GetPlayRate(&rate, &flag), 1);
    EXPECT_EQ(rate, 2);
    EXPECT_EQ(flag, 1);
    // The interval is accepted at 20000 and refused at 1 and at 20001.
    EXPECT_EQ(engine.SetPlayFrameInterval(1, 0), 0);
    EXPECT_EQ(engine.SetPlayFrameInterval(20000, 0), 1);
    EXPECT_EQ(engine.SetPlayFrameInterval(20001, 0), 0);
}

TEST_F(FileEngineTest, PausingTheSoundDropsTheDecodedSound)
{
    CAVFileProce engine;
    Open(engine);
    ASSERT_EQ(engine.OpenSound(), 1);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    CChDecoder *d = engine.Decoder(0);
    ASSERT_NE(d, nullptr);
    // Pausing keeps what is queued ahead of the device; play until some is.
    for (int i = 0; i < 50 && d->Audio().UsedBytes() == 0; ++i) {
        ASSERT_EQ(engine.Pause(0), 1);
        usleep(40000);
        ASSERT_EQ(engine.Pause(1), 1);
    }
    ASSERT_GT(d->Audio().UsedBytes(), 0) << "sound was decoded";
    EXPECT_EQ(engine.PauseLocalSound(1), 1);
    EXPECT_EQ(d->Audio().UsedBytes(), 0);
    EXPECT_EQ(engine.PauseLocalSound(0), 1);
}

TEST_F(FileEngineTest, ParameterSetsOnlyInTheStreamHeaderStepBackAndForth)
{
    // ffmpeg's ASF writer keeps the H.264 parameter sets, or the MPEG-4
    // configuration, in the header only.
    for (const char *encoder : {"-c:v libx264 -preset ultrafast -g 25 -bf 0 -pix_fmt yuv420p",
                                "-c:v mpeg4 -flags +global_header -g 25 -bf 0"}) {
        SCOPED_TRACE(encoder);
        StepThroughForeignRecording(encoder);
    }
}

void FileEngineTest::StepThroughForeignRecording(const char *encoder)
{
    // A second name in the dated folder, so this file sits beside the generated recording without
    // replacing it.
    const fs::path path = s_dir / "2024-03-05" / "F12100000c1n.asf";
    // Needs ffmpeg on the PATH: a 100-frame test pattern at 25 frames a second with a key frame
    // every 25 frames (-g 25) and no B-frames, written as ASF.
    const std::string command = std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -frames:v 100 ") +
                                encoder + " -f asf '" + path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    window.clear();
    CAVFileProce engine;
    int count = 1;
    ASSERT_EQ(engine.OpenEx(path.c_str(), &count), 1);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForPictures(30, 5000)) << "pictures decode";
    ASSERT_EQ(engine.PlayOneByOne(), 1);
    window.waitQuiet(150, 2000);
    // ShownUs is the time of the picture shown, in microseconds; one frame is 40000 at 25 frames a
    // second.
    const uint64_t at = engine.ShownUs();
    // More than 26 frames in, so three steps back of 40 ms each stay well after the file's first
    // picture.
    ASSERT_GT(at, 40000u * 26);
    // Back across the key frame before (the step-back decoder needs the sets too).
    for (int i = 1; i <= 3; ++i) {
        const size_t before = window.count();
        ASSERT_EQ(engine.PlayOneByOneBack(), 1) << i;
        ASSERT_TRUE(window.waitForPictures(before + 1, 3000)) << i;
        EXPECT_EQ(engine.ShownUs(), at - 40000u * static_cast<uint64_t>(i)) << i;
    }
    const size_t before = window.count();
    ASSERT_EQ(engine.PlayOneByOne(), 1);
    ASSERT_TRUE(window.waitForPictures(before + 1, 3000));
    // Three steps back and one forward leave the picture two frames before the starting one, 80 ms
    // earlier.
    EXPECT_EQ(engine.ShownUs(), at - 80000u);
}

TEST_F(FileEngineTest, BrokenAndMissingFilesDoNotOpen)
{
    // A file of plain text directly in the suite directory; both it and a missing path must fail
    // to open.
    const fs::path broken = s_dir / "F12000000c2n.asf";
    {
        std::ofstream f(broken, std::ios::binary);
        f << "not a recording at all";
    }
    CAVFileProce engine;
    int count = 1;
    EXPECT_EQ(engine.OpenEx(broken.c_str(), &count), 0);
    EXPECT_EQ(engine.OpenEx((s_dir / "missing.asf").c_str(), &count), 0);
    // With nothing open, StartPlay, StopPlay and Close all return 0, and the same engine then
    // opens the good recording.
    EXPECT_EQ(engine.StartPlay(window.handle()), 0);
    EXPECT_EQ(engine.StopPlay(), 0);
    EXPECT_EQ(engine.Close(), 0);
    // Still usable afterwards.
    ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
}
