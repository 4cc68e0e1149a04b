// Pauses in a recording, played through the single-file engine into a window:
// a pause of up to 3 s between two pictures is waited for in full, a longer one
// is taken as 33 ms, and every picture is still shown, in order.
#include "MarkWindow.h"

#include "gen/recording_writer.h"
#include "playback/CAVFileProce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kInfoMsg = 0x0500;
constexpr int kFps = 25;
constexpr int64_t kFrameMs = 1000 / kFps;
constexpr uint32_t kPictures = 70;

struct Pause {
    uint32_t frame;  // the first picture after the pause
    int64_t apartMs; // between it and the picture before
    bool waited;     // false: shown after the default 33 ms
};

const Pause kPauses[] = {
    {10, 5000, false},
    {20, 5000, false},
    {30, 2000, true},
    {40, 3000, true}, // the longest pause still waited for
    {50, 3040, false},
    {60, 5000, false},
};

// Watches how late a thread of this process wakes from short sleeps while it
// lives. When it wakes far too late the machine is too busy for the feeder to
// keep any schedule, and a picture shown late says nothing about the engine.
class WakeWatch {
public:
    WakeWatch()
        : m_thread([this] {
              while (!m_done) {
                  const auto due = Clock::now() + std::chrono::milliseconds(5);
                  std::this_thread::sleep_until(due);
                  const int64_t lateMs =
                      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - due).count();
                  m_worstMs = std::max<int64_t>(m_worstMs, lateMs);
              }
          })
    {
    }
    ~WakeWatch()
    {
        m_done = true;
        m_thread.join();
    }
    int64_t WorstMs() const { return m_worstMs; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<int64_t> m_worstMs{0};
    std::thread m_thread;
};

class FileGapsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("orx_filegaps_" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "2024-03-05");
        s_path = (s_dir / "2024-03-05" / "F12000000c1n.asf").string();
        recgen::RecordingPlan plan;
        plan.path = s_path;
        plan.fps = kFps;
        plan.startUnixSeconds = 1709640000;
        plan.durationSeconds = double(kPictures) / kFps;
        for (const Pause &p : kPauses)
            plan.gaps.push_back({p.frame, p.apartMs - kFrameMs});
        recgen::WriteRecording(plan);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static fs::path s_dir;
    static std::string s_path;
};

fs::path FileGapsTest::s_dir;
std::string FileGapsTest::s_path;

std::string Spacings(const std::vector<MarkWindow::Shown> &shown)
{
    std::ostringstream text;
    for (const Pause &p : kPauses)
        if (p.frame < shown.size())
            text << " " << p.frame << ": " << (shown[p.frame].atUs - shown[p.frame - 1].atUs) / 1000 << " ms;";
    return text.str();
}

} // namespace

TEST_F(FileGapsTest, PausesAboveThreeSecondsPlayAsThirtyThreeMilliseconds)
{
    MarkWindow window;
    CAVFileProce engine;
    int channels = 1;
    ASSERT_EQ(engine.OpenEx(s_path.c_str(), &channels), 1);
    engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
    int64_t worstLateMs = 0;
    {
        WakeWatch watch;
        ASSERT_EQ(engine.StartPlay(window.handle()), 1);
        ASSERT_TRUE(window.waitForMessage(kInfoMsg, 60000)) << "the end of the file";
        worstLateMs = watch.WorstMs();
    }
    const std::vector<MarkWindow::Shown> shown = window.shown();
    engine.StopPlay();

    ASSERT_EQ(shown.size(), size_t(kPictures));
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i].number, int64_t(i)) << "every picture, in order";

    const std::string spacings = Spacings(shown);
    // A busy machine only ever shows a picture later: the waits are never cut short.
    for (const Pause &p : kPauses) {
        const int64_t ms = (shown[p.frame].atUs - shown[p.frame - 1].atUs) / 1000;
        if (p.waited) {
            EXPECT_GE(ms, p.apartMs * 3 / 4) << "picture " << p.frame << " came early;" << spacings;
        }
    }
    if (worstLateMs > 200)
        GTEST_SKIP() << "machine overloaded: a thread woke " << worstLateMs << " ms late;" << spacings;
    for (const Pause &p : kPauses) {
        const int64_t ms = (shown[p.frame].atUs - shown[p.frame - 1].atUs) / 1000;
        if (p.waited) {
            EXPECT_LT(ms, p.apartMs + 1000) << "picture " << p.frame << ";" << spacings;
        } else {
            EXPECT_LT(ms, 1000) << "picture " << p.frame << " waited for its pause;" << spacings;
        }
    }
}
