// The single-file engine on older recordings (".stm", ".atm", ".mad", ".car",
// ".m65"): their content is the frame sequence of the live stream of their type,
// every picture marked with its frame number (352x288, 25 a second, a key frame
// each second).
#include "MarkWindow.h"

#include "gen/legacy_recording.h"
#include "playback/CAVFileProce.h"
#include "recording/PlayTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kInfoMsg = 0x0500;
// Pictures per second in every generated recording; a recording of N seconds holds N * 25
// pictures, numbered from 0, so the 2-second files below hold pictures 0 to 49.
constexpr int kFps = 25;
constexpr int64_t kStart = 1715500800; // 2024-05-12 08:00:00 UTC

// Pairs a generator kind with the channel count written into its recording and the file type that
// GetFileType must report for it.
struct Kind {
    recgen::LegacyKind kind;
    int channels;
    int type;
};

// ".car" and ".m65" both report type 4; ".mad" and ".car" are written with two channels, the rest
// with one.
const Kind kKinds[] = {
    {recgen::LegacyKind::Stm, 1, 1}, {recgen::LegacyKind::Atm, 1, 2}, {recgen::LegacyKind::Mad, 2, 3},
    {recgen::LegacyKind::Car, 2, 4}, {recgen::LegacyKind::M65, 1, 4},
};

class LegacyPlayTest : public ::testing::Test {
protected:
    // The process id keeps concurrent runs apart; every recording goes into the day folder below,
    // whose name matches the day of kStart.
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("orx_legacyplay_" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "2024-05-12");
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    // Builds a plan for one kind and length and names the file with LegacyFileName from the start
    // and end seconds (fractional seconds are truncated) on channel 1; returns that path.
    static std::string Write(const Kind &k, double seconds)
    {
        recgen::LegacyPlan plan;
        plan.kind = k.kind;
        plan.channels = k.channels;
        plan.durationSeconds = seconds;
        plan.startUnixSeconds = kStart;
        plan.path = (s_dir / "2024-05-12" /
                     recgen::LegacyFileName(k.kind, kStart, kStart + static_cast<int64_t>(seconds), 1))
                        .string();
        recgen::WriteLegacyRecording(plan);
        return plan.path;
    }

    static fs::path s_dir;
    // Shared by the second and third tests; the first test makes a window per kind so messages
    // from one kind never count for the next.
    MarkWindow window;
};

fs::path LegacyPlayTest::s_dir;

} // namespace

TEST_F(LegacyPlayTest, EveryKindPlaysEveryPictureInOrderAndReportsItsEnd)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(recgen::LegacyExtension(k.kind));
        const std::string path = Write(k, 2);
        MarkWindow window;
        CAVFileProce engine;
        // The second argument of Open is 0 in every test here.
        ASSERT_EQ(engine.Open(path.c_str(), 0), 1);
        int32_t type = 0, sub = 0;
        ASSERT_EQ(engine.GetFileType(&type, &sub), 1);
        EXPECT_EQ(type, k.type);
        EXPECT_EQ(engine.GetFileHeadInfo(4), 2) << "length in seconds from the frames";
        PlayTime start{}, end{};
        ASSERT_EQ(engine.GetFileTimeRange(&start, &end, nullptr), 1);
        EXPECT_EQ(start.year, 24) << "years since 2000, from the name or the recorder's clock";
        EXPECT_EQ(start.month, 5);
        EXPECT_EQ(start.day, 12);
        EXPECT_EQ(start.hour, 8);
        engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
        ASSERT_EQ(engine.StartPlay(window.handle()), 1);
        // Waits up to 10 s for the first info message, then gives late pictures time to reach the
        // window before they are counted.
        ASSERT_TRUE(window.waitForMessage(kInfoMsg, 10000)) << "the end is reported";
        window.waitQuiet(200, 2000);
        const std::vector<int64_t> numbers = window.numbers();
        // Exactly 50 pictures numbered 0 to 49 in order: nothing dropped, repeated or reordered.
        ASSERT_EQ(numbers.size(), static_cast<size_t>(2 * kFps));
        for (size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], static_cast<int64_t>(i)) << "picture " << i;
        int ends = 0;
        for (const MarkWindow::Message &m : window.messages())
            ends += m.msg == kInfoMsg && m.lparam != 0;
        EXPECT_EQ(ends, 1) << "the end is reported once";
        EXPECT_EQ(engine.StopPlay(), 1);
    }
}

TEST_F(LegacyPlayTest, SeeksAndStepsLikeAnAsfRecording)
{
    // Four seconds: pictures 0 to 99.
    const std::string path = Write(kKinds[2], 4); // ".mad", two channels
    CAVFileProce engine;
    ASSERT_EQ(engine.Open(path.c_str(), 0), 1);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForPictures(1, 5000));

    // Stepping pauses play and shows the pictures one by one.
    ASSERT_EQ(engine.PlayOneByOne(), 1);
    // The first step pauses play; once pictures stop arriving, `at` is the picture the pause
    // stopped on.
    window.waitQuiet(150, 2000);
    const int64_t at = window.numbers().back();
    // Cleared so that after step i the window holds i pictures, e.g. at = 10 gives 11, 12, 13.
    window.clear();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(engine.PlayOneByOne(), 1);
        ASSERT_TRUE(window.waitForPictures(static_cast<size_t>(i), 2000));
        EXPECT_EQ(window.numbers().back(), at + i);
    }
    ASSERT_EQ(engine.PlayOneByOneBack(), 1);
    ASSERT_TRUE(window.waitForPictures(4, 2000));
    EXPECT_EQ(window.numbers().back(), at + 2) << "a step back shows the picture before";

    // A jump to second 3 shows its first picture while paused, then play goes on from there.
    window.clear();
    // Second 3 starts at picture 3 * 25 = 75.
    ASSERT_EQ(engine.SetFolderTime(3), 1);
    ASSERT_TRUE(window.waitForPictures(1, 2000));
    EXPECT_EQ(window.numbers().front(), 3 * kFps);
    // Pause(0) resumes play, so the pictures after 75 must follow one by one.
    ASSERT_EQ(engine.Pause(0), 1);
    ASSERT_TRUE(window.waitForPictures(5, 3000));
    const std::vector<int64_t> numbers = window.numbers();
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    EXPECT_EQ(engine.SetFolderTime(5), 0) << "past the end";
}

TEST_F(LegacyPlayTest, ContentWithoutTheFramingIsRefused)
{
    // A name in a recording's form, but 10000 copies of 16 characters (160000 bytes) with no
    // frames in them.
    const std::string garbage = (s_dir / "2024-05-12" / "240512_CH01_080000-080012_0_025.stm").string();
    {
        std::ofstream f(garbage, std::ios::binary);
        for (int i = 0; i < 10000; ++i)
            f << "not a recording ";
    }
    const std::string empty = (s_dir / "2024-05-12" / "CH1_20240512080000.car").string();
    std::ofstream(empty, std::ios::binary).close();
    // A recording cut off in the middle of a frame plays the frames before the cut.
    const std::string cut = Write(kKinds[0], 2);
    // Keeps the first two thirds of the bytes.
    fs::resize_file(cut, fs::file_size(cut) * 2 / 3);

    for (const std::string &path : {garbage, empty}) {
        SCOPED_TRACE(path);
        CAVFileProce engine;
        EXPECT_EQ(engine.Open(path.c_str(), 0), 0);
        // A path that does not exist is refused too.
        EXPECT_EQ(engine.Open((path + ".missing.stm").c_str(), 0), 0);
    }
    CAVFileProce engine;
    ASSERT_EQ(engine.Open(cut.c_str(), 0), 1);
    engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForMessage(kInfoMsg, 10000));
    window.waitQuiet(200, 2000);
    const std::vector<int64_t> numbers = window.numbers();
    // More than 20 but fewer than the full 50, still numbered from 0 with no gaps.
    ASSERT_GT(numbers.size(), 20u);
    EXPECT_LT(numbers.size(), static_cast<size_t>(2 * kFps));
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], static_cast<int64_t>(i));
}
