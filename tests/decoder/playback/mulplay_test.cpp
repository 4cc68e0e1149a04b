// The multi-file engine on a generated disk: two days of three 4-second periods
// (normal, alarm, alarm type 7) on four channels, every picture marked with its
// frame number. Play across file boundaries in step, the reports of file changes
// and of the end, seeking into gaps, jumps to neighbouring periods, and opening
// channel files directly.
#include "../../TempDir.h"

#include "MarkWindow.h"

#include "QUOLAN_Decoder.h"
#include "gen/demo_disk.h"
#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFileMsg = 0x0701;
constexpr uint32_t kFolderMsg = 0x0702;
constexpr uint32_t kStopMsg = 0x0703;

int openFileCount()
{
    int n = 0;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

// The times the application's frame callback receives (seconds since 1970).
struct FrameTimes {
    std::mutex lock;
    std::vector<int64_t> seconds;
    static void Fn(void *user, const void *info, const char *, uint32_t, uint32_t)
    {
        auto *self = static_cast<FrameTimes *>(user);
        std::lock_guard<std::mutex> g(self->lock);
        self->seconds.push_back(PlayTimeToSeconds(*static_cast<const PlayTime *>(info)));
    }
    std::vector<int64_t> Seconds()
    {
        std::lock_guard<std::mutex> g(lock);
        return seconds;
    }
};

class MulPlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        recgen::DemoDiskOptions o;
        o.days = 2;
        o.channels = 4;
        o.minutes = 4.0 / 60;
        o.periodsPerDay = 3;
        o.smallPictures = true;
        o.audio = false;
        s_files = recgen::WriteDemoDisk(disk().string(), o);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static fs::path disk() { return s_dir->path() / "disk"; }
    // The start of period p (0-5) and the path of its channel (1-4).
    static int64_t periodStart(int p) { return s_files[static_cast<size_t>(p * 4)].startUnixSeconds; }
    static std::string periodFile(int p, int channel)
    {
        return fs::canonical(s_files[static_cast<size_t>(p * 4 + channel - 1)].path).string();
    }

    void Register(CMulPlay &m)
    {
        m.RegistFilePlayInfoMsg(fileTarget.handle(), kFileMsg, kStopMsg);
        m.RegistFolderPlayInfoMsg(folderTarget.handle(), kFolderMsg, 0);
    }
    std::string CurrentPath(CMulPlay &m, int channel = 0)
    {
        char path[QL_PATH_BUFFER_SIZE];
        return m.GetFilePathByTime(0, channel, path, sizeof path) ? path : "";
    }
    static std::vector<MarkWindow::Message> Of(const MarkWindow &w, uint32_t msg)
    {
        std::vector<MarkWindow::Message> out;
        for (const auto &m : w.messages())
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
    bool WaitFor(const MarkWindow &w, uint32_t msg, intptr_t wp, intptr_t lp, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            for (const auto &m : w.messages())
                if (m.msg == msg && m.wparam == wp && m.lparam == lp)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    MarkWindow fileTarget, folderTarget;
    std::array<std::unique_ptr<MarkWindow>, 4> windows{std::make_unique<MarkWindow>(), std::make_unique<MarkWindow>(),
                                                       std::make_unique<MarkWindow>(), std::make_unique<MarkWindow>()};
    static TempDir *s_dir;
    static std::vector<recgen::DemoFile> s_files;
};
TempDir *MulPlayTest::s_dir = nullptr;
std::vector<recgen::DemoFile> MulPlayTest::s_files;

TEST_F(MulPlayTest, PlaysADayInStepAcrossFileBoundaries)
{
    CMulPlay m;
    ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
    Register(m);
    FrameTimes times;
    m.SetFrameCallBack(&times, &FrameTimes::Fn);
    ASSERT_EQ(m.OpenMulFile(), 1);
    EXPECT_EQ(m.GetChildCount(), 4);
    EXPECT_EQ(CurrentPath(m), periodFile(0, 1));
    // Play the second day: three periods, two file changes, then the end.
    ASSERT_EQ(m.SetFilePlayTimePos(PlayTimeFromSeconds(periodStart(3)), 0), 1);
    const QL_HWND handles[4] = {windows[0]->handle(), windows[1]->handle(), windows[2]->handle(),
                                windows[3]->handle()};
    ASSERT_EQ(m.StartPlay(handles), 1);
    ASSERT_TRUE(WaitFor(fileTarget, kFileMsg, -1, -1, 60000));
    ASSERT_TRUE(WaitFor(folderTarget, kFolderMsg, -2, -2, 1000));

    // Each period reported as it began: its length, then its start.
    std::vector<int64_t> starts;
    const auto folder = Of(folderTarget, kFolderMsg);
    for (size_t i = 0; i + 1 < folder.size(); ++i)
        if (folder[i].lparam == -2 && folder[i].wparam > 0 && folder[i + 1].lparam == -1) {
            EXPECT_GE(folder[i].wparam, 3);
            EXPECT_LE(folder[i].wparam, 5);
            starts.push_back(folder[i + 1].wparam);
        }
    EXPECT_EQ(starts, (std::vector<int64_t>{periodStart(3), periodStart(4), periodStart(5)}));
    EXPECT_EQ(CurrentPath(m, 2), periodFile(5, 3));
    // The frame callback's time lies 5 s before the picture's in a normal
    // recording and 17 s before it in an alarm recording.
    const auto seen = times.Seconds();
    ASSERT_FALSE(seen.empty());
    const auto within = [&](int64_t from, int64_t to) {
        return std::any_of(seen.begin(), seen.end(), [&](int64_t t) { return t >= from && t <= to; });
    };
    EXPECT_TRUE(within(periodStart(3) - 5, periodStart(3) - 5 + 4));
    EXPECT_TRUE(within(periodStart(4) - 17, periodStart(4) - 17 + 4));
    EXPECT_TRUE(within(periodStart(5) - 17, periodStart(5) - 17 + 4));
    EXPECT_FALSE(within(periodStart(4) - 5, periodStart(4) - 1));
    // Progress reached the file target although its registration answered 0.
    size_t progress = 0;
    for (const auto &msg : Of(fileTarget, kFileMsg))
        progress += msg.wparam > 0 && msg.lparam >= 0 ? 1 : 0;
    EXPECT_GT(progress, 50u);

    // Every channel showed the moment the first one showed, within a frame: each
    // of its pictures has a picture of the first channel within 1 of its number
    // presented close by (a loaded machine may present one channel late).
    const auto master = windows[0]->shown();
    ASSERT_GT(master.size(), 200u);
    for (int ch = 1; ch < 4; ++ch) {
        const auto shown = windows[static_cast<size_t>(ch)]->shown();
        EXPECT_GT(shown.size(), 200u) << ch;
        size_t near = 0;
        std::string unmatched;
        for (const auto &s : shown) {
            if (s.number < 0)
                continue; // a window cleared as its channel moves to another file
            bool matched = false;
            for (const auto &ms : master)
                if (std::llabs(ms.atUs - s.atUs) <= 300000 && std::llabs(ms.number - s.number) <= 1)
                    matched = true;
            near += matched ? 1 : 0;
            if (!matched && unmatched.size() < 200)
                unmatched += " " + std::to_string(s.number) + "@" + std::to_string((s.atUs - master.front().atUs) / 1000);
        }
        EXPECT_GE(near * 100, shown.size() * 98) << "channel " << ch + 1 << " apart:" << unmatched;
    }
    EXPECT_EQ(m.StopPlay(), 1);
    for (auto &w : windows)
        EXPECT_TRUE(w->waitForMessage(kStopMsg, 1000));
}

TEST_F(MulPlayTest, SeeksIntoGapsAndPastTheEnd)
{
    CMulPlay m;
    ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
    Register(m);
    ASSERT_EQ(m.OpenMulFile(), 1);
    // Into the gap after the first period: the second period's files.
    ASSERT_EQ(m.SetFilePlayTimePos(PlayTimeFromSeconds(periodStart(0) + 30), 0), 1);
    EXPECT_EQ(CurrentPath(m, 0), periodFile(1, 1));
    EXPECT_EQ(CurrentPath(m, 3), periodFile(1, 4));
    PlayTime start{}, end{};
    ASSERT_EQ(m.GetFileTimeRange(&start, &end, nullptr), 1);
    EXPECT_EQ(PlayTimeToSeconds(start), periodStart(1));
    // Past the last period: the end of play is reported.
    EXPECT_EQ(m.SetFilePlayTimePos(PlayTimeFromSeconds(periodStart(5) + 3600), 0), 0);
    EXPECT_TRUE(WaitFor(folderTarget, kFolderMsg, -2, -2, 1000));
    EXPECT_TRUE(WaitFor(fileTarget, kFileMsg, -1, -1, 1000));
    EXPECT_EQ(CurrentPath(m, 0), periodFile(1, 1));
}

TEST_F(MulPlayTest, JumpsToNeighbouringAndAlarmPeriods)
{
    CMulPlay m;
    ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
    Register(m);
    ASSERT_EQ(m.OpenMulFile(), 1);
    // a = 0: the next period of the kind played (normal): the next day's first.
    EXPECT_EQ(m.NextFile(0, 0), 1);
    EXPECT_EQ(CurrentPath(m), periodFile(3, 1));
    // a = 2: the next alarm.
    EXPECT_EQ(m.NextFile(2, 0), 1);
    EXPECT_EQ(CurrentPath(m), periodFile(4, 1));
    // A second request within b ms is refused.
    EXPECT_EQ(m.NextFile(2, 60000), 0);
    EXPECT_EQ(CurrentPath(m), periodFile(4, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The previous alarm is the first day's typed alarm.
    EXPECT_EQ(m.PreFile(2, 20), 1);
    EXPECT_EQ(CurrentPath(m), periodFile(2, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No earlier period of type 7: the end is reported and play stays.
    EXPECT_EQ(m.PreFile(0, 20), 0);
    EXPECT_TRUE(WaitFor(folderTarget, kFolderMsg, -2, -2, 1000));
    EXPECT_EQ(CurrentPath(m), periodFile(2, 1));
}

TEST_F(MulPlayTest, FolderModePlaysTheSelectedFiles)
{
    CMulPlay m;
    ASSERT_EQ(m.Init((disk() / "2024-05-13").c_str(), nullptr, 1, 0, nullptr), 1);
    Register(m);
    EXPECT_EQ(m.SetSelectIndexItem(0, 0), 1);
    EXPECT_EQ(m.SetSelectIndexItem(periodStart(4), 1), 1);
    ASSERT_EQ(m.OpenMulFile(), 1);
    EXPECT_EQ(m.GetChildCount(), 4);
    EXPECT_EQ(fs::canonical(CurrentPath(m, 1)).string(), periodFile(4, 2));
    EXPECT_EQ(m.NextFile(0, 0), 0);
    EXPECT_TRUE(WaitFor(fileTarget, kFileMsg, -1, -1, 1000));
}

TEST_F(MulPlayTest, RequestsAnswerWithinTheirBoundWhileTheControlThreadIsBusy)
{
    CMulPlay m;
    ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
    ASSERT_EQ(m.OpenMulFile(), 1);
    // Listing holds the engine while the application's callback runs: a slow
    // callback keeps the control thread from its next request.
    std::atomic<int> entered{0};
    std::thread busy([&] {
        m.ShowIndexList(&entered, nullptr, [](const uint8_t *, void *user, void *) -> int32_t {
            if (static_cast<std::atomic<int> *>(user)->fetch_add(1) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(4500));
            return 1;
        });
    });
    while (entered == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(m.Pause(1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(4000));
    busy.join();
    // The late request still ran; the next one gets its own answer.
    EXPECT_EQ(m.Pause(0), 1);
}

// Decode-video off plays slot 0 alone; the search depth decides what a folder
// holds; positions inside the recordings move every channel.
TEST_F(MulPlayTest, SlotZeroAloneSearchDepthAndPositions)
{
    {
        CMulPlay m;
        ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
        m.SetbDecodeVideo(0);
        ASSERT_EQ(m.OpenMulFile(), 1);
        EXPECT_EQ(m.GetChildCount(), 1);
        EXPECT_EQ(CurrentPath(m, 0), periodFile(0, 1));
    }
    FolderSearchParameters search{};
    search.FindDirLevel = 0; // the location itself: no recordings at the disk's root
    EXPECT_EQ(QL_InitMulFileDecoder(disk().c_str(), nullptr, 1, 0, 0, &search), nullptr);
    search.FindDirLevel = 1;
    QL_HDECODER h = QL_InitMulFileDecoder(disk().c_str(), nullptr, 1, 0, 0, &search);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(QL_OpenMulFile(h), 1);
    EXPECT_EQ(QL_GetChildCount(h), 4);
    EXPECT_EQ(QL_SetFolderTime(h, 2), 1);
    EXPECT_EQ(QL_SetFilePlayPos(h, 1), 1);
    EXPECT_EQ(QL_SetFilePlayPos(h, 3600), 0);
    PlayTime start{}, end{};
    int32_t rate = 0;
    ASSERT_EQ(QL_GetFileTimeRange(h, &start, &end, &rate), 1);
    EXPECT_EQ(PlayTimeToSeconds(start), periodStart(0));
    EXPECT_EQ(rate, 25);
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}

// Steps forward and back move every channel by a picture.
TEST_F(MulPlayTest, StepsMoveEveryChannel)
{
    CMulPlay m;
    ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
    ASSERT_EQ(m.OpenMulFile(), 1);
    const QL_HWND handles[4] = {windows[0]->handle(), windows[1]->handle(), windows[2]->handle(),
                                windows[3]->handle()};
    ASSERT_EQ(m.StartPlay(handles), 1);
    for (auto &w : windows)
        ASSERT_TRUE(w->waitForPictures(10, 10000));
    ASSERT_EQ(m.Pause(1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto last = [&](int ch) { return windows[static_cast<size_t>(ch)]->numbers().back(); };
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.PlayOneByOne(), 1);
    const int64_t forward = last(0);
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_LE(std::llabs(last(ch) - forward), 1) << "channel " << ch + 1;
    ASSERT_EQ(m.PlayOneByOneBack(), 1);
    EXPECT_EQ(last(0), forward - 1);
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_LE(std::llabs(last(ch) - (forward - 1)), 1) << "channel " << ch + 1;
    // Starting again leaves single steps.
    EXPECT_EQ(m.StartPlay(handles), 1);
    const size_t before = windows[0]->count();
    EXPECT_TRUE(windows[0]->waitForPictures(before + 10, 5000));
    m.StopPlay();
}

// One JPEG per channel of the mask: the lowest under the name given, the others
// as NAME_n.jpg; one bit, the name given alone.
TEST_F(MulPlayTest, CapturesTheChannelsOfAMask)
{
    CMulPlay m;
    ASSERT_EQ(m.Init(disk().c_str(), nullptr, 0, 0, nullptr), 1);
    ASSERT_EQ(m.OpenMulFile(), 1);
    const QL_HWND handles[4] = {windows[0]->handle(), windows[1]->handle(), windows[2]->handle(),
                                windows[3]->handle()};
    ASSERT_EQ(m.StartPlay(handles), 1);
    for (auto &w : windows)
        ASSERT_TRUE(w->waitForPictures(5, 10000));
    ASSERT_EQ(m.Pause(1), 1);
    TempDir out;
    const auto jpeg = [&](const std::string &name) {
        std::ifstream in(out.file(name), std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        return in && magic[0] == '\xFF' && magic[1] == '\xD8';
    };
    EXPECT_EQ(m.CaptureImage(0, out.file("shot.jpg").c_str(), 80, 0x6, 0), 1);
    EXPECT_TRUE(jpeg("shot.jpg"));
    EXPECT_TRUE(jpeg("shot_3.jpg"));
    EXPECT_FALSE(fs::exists(out.file("shot_2.jpg")));
    EXPECT_FALSE(fs::exists(out.file("shot_1.jpg")));
    EXPECT_EQ(m.CaptureImage(0, out.file("one.jpg").c_str(), 80, 0x8, 0), 1);
    EXPECT_TRUE(jpeg("one.jpg"));
    EXPECT_FALSE(fs::exists(out.file("one_4.jpg")));
    EXPECT_EQ(m.CaptureImage(1, out.file("plain.jpg").c_str(), 80, 0, 0), 1); // no mask: the channel given
    EXPECT_TRUE(jpeg("plain.jpg"));
    EXPECT_EQ(m.CaptureImage(0, "/nonexistent/folder/x.jpg", 80, 1, 0), 0);

    // A jump time in a recording stays; one in a gap moves to the next recording.
    EXPECT_EQ(m.CorrectJumpTimeEx(PlayTimeFromSeconds(periodStart(0) + 2), 3), 1);
    EXPECT_EQ(m.CorrectJumpTimeEx(PlayTimeFromSeconds(periodStart(0) + 30), 4), 1);
    m.StopPlay();
}

// One channel, so the machine's load does not blur the pacing: at x2 and x4
// every picture is shown at a half and a quarter of the recorded gap; above the
// skip-frame threshold only key frames (one a second) are shown.
TEST(MulPlaySpeed, FasterSpeedsKeepEveryPictureOrKeyFramesOnly)
{
    TempDir dir;
    recgen::DemoDiskOptions o;
    o.days = 1;
    o.channels = 1;
    o.minutes = 8.0 / 60;
    o.periodsPerDay = 1;
    o.smallPictures = true;
    o.audio = false;
    recgen::WriteDemoDisk((dir.path() / "disk").string(), o);
    const auto play = [&](int speed, int threshold, size_t pictures) {
        CMulPlay m;
        MarkWindow w;
        EXPECT_EQ(m.Init((dir.path() / "disk").c_str(), nullptr, 0, 0, nullptr), 1);
        EXPECT_EQ(m.OpenMulFile(), 1);
        const DecoderParameterBlock block{0, static_cast<uint8_t>(threshold)};
        m.SetDecoderParameter(block);
        EXPECT_EQ(m.SetSpeed(speed), 1);
        const QL_HWND handles[4] = {w.handle(), nullptr, nullptr, nullptr};
        EXPECT_EQ(m.StartPlay(handles), 1);
        EXPECT_TRUE(w.waitForPictures(pictures, 20000));
        m.StopPlay();
        std::vector<MarkWindow::Shown> marked;
        for (const auto &shown : w.shown())
            if (shown.number >= 0) // not the window cleared at the stop
                marked.push_back(shown);
        return marked;
    };
    const auto median = [](const std::vector<MarkWindow::Shown> &shown) {
        std::vector<int64_t> gaps;
        for (size_t i = 6; i < shown.size(); ++i)
            gaps.push_back(shown[i].atUs - shown[i - 1].atUs);
        std::sort(gaps.begin(), gaps.end());
        return gaps.empty() ? 0.0 : double(gaps[gaps.size() / 2]);
    };
    const auto consecutive = [](const std::vector<MarkWindow::Shown> &shown) {
        size_t steps = 0;
        for (size_t i = 1; i < shown.size(); ++i)
            steps += shown[i].number == shown[i - 1].number + 1 ? 1 : 0;
        return double(steps) / double(shown.size() - 1);
    };
    // With the skip-frame threshold at 2, x2 and x4 keep every picture.
    const auto normal = play(0, 2, 60), x2 = play(1, 2, 60), x4 = play(2, 2, 60);
    EXPECT_GE(consecutive(normal), 0.95);
    EXPECT_GE(consecutive(x2), 0.95);
    EXPECT_GE(consecutive(x4), 0.95);
    const double base = median(normal);
    ASSERT_GT(base, 0);
    EXPECT_NEAR(median(x2) / base, 0.5, 0.15);
    EXPECT_NEAR(median(x4) / base, 0.25, 0.1);
    for (int speed : {3, 4}) {
        const auto keys = play(speed, 2, 2);
        for (const auto &s : keys)
            EXPECT_EQ(s.number % 25, 0) << "speed " << speed << " showed picture " << s.number;
    }
}

// Backward play at -2 leaves a file once it has moved more than 2 x 3 x 2
// seconds in it, into the previous period at its end, with the reports of a
// new file; before the first period the end of play is reported.
TEST(MulPlayBackward, CrossesIntoThePreviousFile)
{
    TempDir dir;
    recgen::DemoDiskOptions o;
    o.days = 1;
    o.channels = 2;
    o.minutes = 20.0 / 60;
    o.periodsPerDay = 2;
    o.smallPictures = true;
    o.audio = false;
    const auto files = recgen::WriteDemoDisk((dir.path() / "disk").string(), o);
    MarkWindow folder, file, w1, w2;
    CMulPlay m;
    ASSERT_EQ(m.Init((dir.path() / "disk").c_str(), nullptr, 0, 0, nullptr), 1);
    m.RegistFolderPlayInfoMsg(folder.handle(), kFolderMsg, 0);
    m.RegistFilePlayInfoMsg(file.handle(), kFileMsg, kStopMsg);
    ASSERT_EQ(m.OpenMulFile(), 1);
    const int64_t first = files[0].startUnixSeconds, second = files[2].startUnixSeconds;
    ASSERT_EQ(m.SetFilePlayTimePos(PlayTimeFromSeconds(second + 18), 0), 1);
    ASSERT_EQ(m.SetSpeed(-2), 1);
    const QL_HWND handles[4] = {w1.handle(), w2.handle(), nullptr, nullptr};
    ASSERT_EQ(m.StartPlay(handles), 1);
    const auto has = [&](const MarkWindow &w, intptr_t wp, intptr_t lp) {
        for (const auto &msg : w.messages())
            if (msg.wparam == wp && msg.lparam == lp)
                return true;
        return false;
    };
    for (int waited = 0; waited < 60000 && !has(file, -1, -1); waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(has(folder, second, -1));
    EXPECT_TRUE(has(folder, first, -1)) << "no change into the previous file";
    EXPECT_TRUE(has(folder, -2, -2));
    EXPECT_TRUE(has(file, -1, -1));
    char path[QL_PATH_BUFFER_SIZE];
    ASSERT_EQ(m.GetFilePathByTime(0, 1, path, sizeof path), 1);
    EXPECT_EQ(fs::path(path).filename(), fs::path(files[1].path).filename());
    m.StopPlay();
}

// Handles of the multi-file engine opened, played and closed again and again,
// stopped first or closed while play runs.
TEST_F(MulPlayTest, OpensAndClosesRepeatedlyWhilePlaying)
{
    const QL_HWND handles[4] = {windows[0]->handle(), windows[1]->handle(), windows[2]->handle(),
                                windows[3]->handle()};
    for (int i = 0; i < 5; ++i) {
        QL_HDECODER h = QL_OpenMulFileDecoderEx(disk().c_str(), nullptr, 0, 0);
        ASSERT_NE(h, nullptr);
        QL_RegistFolderPlayInfoMsg(h, folderTarget.handle(), kFolderMsg, 0);
        ASSERT_EQ(QL_MulFileStartPlay(h, handles, 0), 1);
        const size_t before = windows[0]->count();
        EXPECT_TRUE(windows[0]->waitForPictures(before + 3, 5000));
        if (i % 2) {
            EXPECT_EQ(QL_MulFileStopPlay(h), 1);
        }
        EXPECT_EQ(QL_CloseFileDecoder(h), 1);
        EXPECT_EQ(QL_CloseFileDecoder(h), 0);
    }
}

TEST_F(MulPlayTest, OpeningChannelFilesDirectly)
{
    char names[4][QL_FILE_NAME_SIZE] = {};
    std::strcpy(names[0], s_files[0].path.c_str());
    std::strcpy(names[2], s_files[2].path.c_str());
    int32_t total = 0;
    QL_HDECODER h = QL_OpenMulFileDecoder(names[0], 4, &total);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(QL_GetChildCount(h), 2);
    char path[QL_PATH_BUFFER_SIZE];
    EXPECT_EQ(QL_GetFilePathByTime(h, 0, 2, path), 1);
    EXPECT_EQ(std::string(path), s_files[2].path);
    EXPECT_EQ(QL_GetFilePathByTime(h, 1, 0, path), 0);
    // The equaliser through the multi-file handle: a band's gain, the meters of
    // an open player only.
    EXPECT_EQ(QL_SetEQValue(h, 3.0f, 5), 1);
    EXPECT_EQ(QL_SetEQValue(h, 3.0f, 33), 0);
    float levels[31] = {};
    EXPECT_EQ(QL_GetEQLevelMeter(h, levels, 10, 0, 0), 1);
    EXPECT_EQ(QL_GetEQLevelMeter(h, levels, 10, 1, 0), 0);
    EXPECT_EQ(QL_GetEQLevelMeter(h, levels, 9, 0, 0), 0);
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);

    // The third of four is not a recording: nothing opens and nothing stays open.
    TempDir dir;
    const std::string bad = dir.file("F08000000c300.asf");
    std::ofstream(bad) << "not a recording at all";
    for (int i = 0; i < 4; ++i)
        std::strcpy(names[i], s_files[static_cast<size_t>(i)].path.c_str());
    std::strcpy(names[2], bad.c_str());
    const int before = openFileCount();
    EXPECT_EQ(QL_OpenMulFileDecoder(names[0], 4, &total), nullptr);
    EXPECT_EQ(openFileCount(), before);
    EXPECT_EQ(QL_OpenMulFileDecoder(names[0], 5, &total), nullptr);
}

} // namespace
