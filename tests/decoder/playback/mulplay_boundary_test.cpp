// What the multi-file engine plays when a recording period ends, on a generated
// day of six 10-second periods of mixed kinds (normal, alarm, alarm type 7, in
// turn) on two channels. Folder mode goes on to the neighbouring period of the
// kind being played; index mode to the neighbouring period of any kind; both
// forward and backward (backward play enters the previous period at its end).
// With no such period the end of play is reported.
#include "../../TempDir.h"

#include "MarkWindow.h"

#include "QUOLAN_Decoder.h"
#include "gen/demo_disk.h"
#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFileMsg = 0x0711;
constexpr uint32_t kFolderMsg = 0x0712;
constexpr int kPeriods = 6;
constexpr int kPeriodSeconds = 10;

struct BoundaryCase {
    const char *name;
    int mode;     // 0 index mode, 1 folder mode
    int speed;    // 0 forward, -1 backward
    int from;     // the period play starts in
    int expected; // the period play goes on to; -1: the end of play
};

void PrintTo(const BoundaryCase &c, std::ostream *out) { *out << c.name; }

class MulPlayBoundary : public ::testing::TestWithParam<BoundaryCase> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        recgen::DemoDiskOptions o;
        o.days = 1;
        o.channels = 2;
        o.minutes = kPeriodSeconds / 60.0;
        o.periodsPerDay = kPeriods;
        o.smallPictures = true;
        o.audio = false;
        s_files = recgen::WriteDemoDisk((s_dir->path() / "disk").string(), o);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static int64_t periodStart(int p) { return s_files[static_cast<size_t>(p * 2)].startUnixSeconds; }
    static std::string periodName(int p, int channel)
    {
        return fs::path(s_files[static_cast<size_t>(p * 2 + channel - 1)].path).filename().string();
    }
    static fs::path dayFolder() { return fs::path(s_files[0].path).parent_path(); }

    static TempDir *s_dir;
    static std::vector<recgen::DemoFile> s_files;
};
TempDir *MulPlayBoundary::s_dir = nullptr;
std::vector<recgen::DemoFile> MulPlayBoundary::s_files;

bool has(const MarkWindow &w, intptr_t wp, intptr_t lp)
{
    for (const auto &m : w.messages())
        if (m.wparam == wp && m.lparam == lp)
            return true;
    return false;
}

TEST_P(MulPlayBoundary, EndOfAPeriod)
{
    const BoundaryCase c = GetParam();
    ASSERT_EQ(periodStart(1) - periodStart(0), kPeriodSeconds + 60);
    MarkWindow folder, file, w1, w2;
    CMulPlay m;
    const fs::path where = c.mode == 1 ? dayFolder() : s_dir->path() / "disk";
    ASSERT_EQ(m.Init(where.c_str(), nullptr, c.mode, 0, nullptr), 1);
    m.RegistFolderPlayInfoMsg(folder.handle(), kFolderMsg, 0);
    m.RegistFilePlayInfoMsg(file.handle(), kFileMsg, 0);
    ASSERT_EQ(m.OpenMulFile(), 1);
    // Forward: the last 3 s of the period; backward: from its last second, far
    // enough (more than 2 x 3 x 1 s) for a change into the previous period.
    const int64_t from = periodStart(c.from) + (c.speed < 0 ? kPeriodSeconds - 1 : kPeriodSeconds - 3);
    ASSERT_EQ(m.SetFilePlayTimePos(PlayTimeFromSeconds(from), 0), 1);
    ASSERT_EQ(m.SetSpeed(c.speed), 1);
    const QL_HWND handles[4] = {w1.handle(), w2.handle(), nullptr, nullptr};
    ASSERT_EQ(m.StartPlay(handles), 1);
    ASSERT_TRUE(w1.waitForPictures(1, 10000));

    const intptr_t next = c.expected >= 0 ? static_cast<intptr_t>(periodStart(c.expected)) : 0;
    for (int waited = 0; waited < 30000; waited += 50) {
        if (c.expected >= 0 ? has(folder, next, -1) : has(file, -1, -1))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (c.expected >= 0) {
        ASSERT_TRUE(has(folder, next, -1)) << "play did not move to period " << c.expected;
        // The new file's length came just before its start.
        const auto msgs = folder.messages();
        for (size_t i = 1; i < msgs.size(); ++i)
            if (msgs[i].wparam == next && msgs[i].lparam == -1) {
                EXPECT_EQ(msgs[i - 1].lparam, -2);
                EXPECT_NEAR(static_cast<double>(msgs[i - 1].wparam), kPeriodSeconds, 1);
            }
        for (int channel = 1; channel <= 2; ++channel) {
            char path[QL_PATH_BUFFER_SIZE];
            ASSERT_EQ(m.GetFilePathByTime(0, channel - 1, path, sizeof path), 1);
            EXPECT_EQ(fs::path(path).filename().string(), periodName(c.expected, channel));
        }
        // No other period was entered on the way.
        for (int p = 0; p < kPeriods; ++p) {
            if (p != c.from && p != c.expected) {
                EXPECT_FALSE(has(folder, static_cast<intptr_t>(periodStart(p)), -1)) << "entered period " << p;
            }
        }
        EXPECT_FALSE(has(folder, -2, -2));
    } else {
        EXPECT_TRUE(has(file, -1, -1));
        EXPECT_TRUE(has(folder, -2, -2));
        for (int p = 0; p < kPeriods; ++p) {
            if (p != c.from) {
                EXPECT_FALSE(has(folder, static_cast<intptr_t>(periodStart(p)), -1)) << "entered period " << p;
            }
        }
    }
    m.StopPlay();
}

// Periods 0-5 are of the kinds 1, 2, 7, 1, 2, 7.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MulPlayBoundary,
    ::testing::Values(BoundaryCase{"FolderNormalToNextNormal", 1, 0, 0, 3},
                      BoundaryCase{"FolderAlarmToNextAlarm", 1, 0, 1, 4},
                      BoundaryCase{"FolderLastNormalEnds", 1, 0, 3, -1},
                      BoundaryCase{"FolderBackNormalToPreviousNormal", 1, -1, 3, 0},
                      BoundaryCase{"FolderBackTypedAlarmToPreviousOfItsType", 1, -1, 5, 2},
                      BoundaryCase{"FolderBackFirstAlarmEnds", 1, -1, 1, -1},
                      BoundaryCase{"IndexToNextPeriod", 0, 0, 0, 1},
                      BoundaryCase{"IndexLastPeriodEnds", 0, 0, 5, -1},
                      BoundaryCase{"IndexBackToPreviousPeriod", 0, -1, 2, 1},
                      BoundaryCase{"IndexBackFirstPeriodEnds", 0, -1, 0, -1}),
    [](const ::testing::TestParamInfo<BoundaryCase> &info) { return std::string(info.param.name); });

} // namespace
