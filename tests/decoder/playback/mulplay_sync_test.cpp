// Four channels in step across file boundaries, on a generated day of three
// 15-second periods: forward from 11 s into the first to the end of the last
// (two file changes), then backward at -2 from the second into the first. Every
// picture of every window is checked by its frame mark: at each presentation the
// four windows show the same recorded moment within one frame (40 ms), but for
// short moments when the machine does not run a window's thread in time. The
// reports: (length, -2) and (start, -1) at every file change, (-2, -2) to the
// folder target and (-1, -1) to the file target at the end. The same run over
// ten minutes is bench_mulplay_sync.
#include "../../TempDir.h"

#include "SyncRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using synccheck::Report;

std::string Describe(const synccheck::Skew &skew)
{
    std::ostringstream out;
    out << skew.over << " of " << skew.comparisons << " pairs apart:";
    for (const auto &a : skew.firstApart)
        out << " [" << a.atUs / 1000 << " ms: channel " << a.channel + 1 << " vs " << a.other + 1 << " by "
            << a.distanceUs / 1000 << " ms]";
    return out.str();
}

std::string Describe(const std::vector<Report> &reports)
{
    std::ostringstream out;
    for (const Report &r : reports)
        out << " (" << r.wparam << "," << r.lparam << ")";
    return out.str();
}

// Each period of `order` was announced once, its length (within a second of
// `length`) just before its start, in that order, and nothing else was entered.
void ExpectFileChanges(const std::vector<Report> &folder, const std::vector<int64_t> &order, int64_t length)
{
    std::vector<int64_t> announced;
    for (size_t i = 0; i < folder.size(); ++i)
        if (folder[i].lparam == -1 && folder[i].wparam > 0) {
            announced.push_back(folder[i].wparam);
            ASSERT_GT(i, 0u);
            EXPECT_EQ(folder[i - 1].lparam, -2) << Describe(folder);
            EXPECT_NEAR(static_cast<double>(folder[i - 1].wparam), static_cast<double>(length), 1) << Describe(folder);
        }
    EXPECT_EQ(announced, order) << Describe(folder);
    // The end comes after the last file's announcement.
    size_t end = folder.size();
    for (size_t i = 0; i < folder.size() && end == folder.size(); ++i)
        if (folder[i].wparam == -2 && folder[i].lparam == -2)
            end = i;
    ASSERT_LT(end, folder.size()) << "no (-2,-2):" << Describe(folder);
    for (size_t i = end; i < folder.size(); ++i)
        EXPECT_FALSE(folder[i].lparam == -1 && folder[i].wparam > 0) << Describe(folder);
}

TEST(MulPlaySync, FourChannelsShowOneMomentAcrossFileChanges)
{
    TempDir dir;
    synccheck::RunOptions o;
    o.disk = (dir.path() / "disk").string();
    const synccheck::RunResult r = synccheck::RunInStep(o);
    ASSERT_EQ(r.starts.size(), 3u);
    const int64_t length = static_cast<int64_t>(o.periodSeconds);

    std::printf("forward %.1f s: worst skew %.0f ms, %zu of %zu pairs more than a frame apart (and %zu while a "
                "window stood still or during the machine's %zu stalls), for %.0f ms at most; the machine stalled a "
                "sleeping thread by up to %.0f ms\n",
                r.forward.wallSeconds, r.forward.skew.worstUs / 1000.0, r.forward.skew.over,
                r.forward.skew.comparisons, r.forward.skew.excused, r.forward.stalls.size(),
                r.forward.skew.longestApartUs / 1000.0, r.forward.worstStallUs / 1000.0);
    // Forward: two file changes and the end of the last file.
    ASSERT_TRUE(r.forward.ended) << "folder:" << Describe(r.forward.folder) << " file:" << Describe(r.forward.file);
    ExpectFileChanges(r.forward.folder, r.starts, length);
    EXPECT_TRUE(synccheck::HasReport(r.forward.file, -1, -1));
    const size_t pictures = static_cast<size_t>((3 * length - o.forwardFrom) * 25);
    for (size_t c = 0; c < 4; ++c)
        EXPECT_GE(synccheck::Readable(r.forward.moments[c]) * 100, pictures * 95) << "channel " << c + 1;
    EXPECT_GT(r.forward.skew.comparisons, pictures * 4);
    // Within one frame at every presentation, but for the machine's stalls: a
    // window whose thread is not run in time stands still and falls behind.
    // Pairs apart while the window behind stood still (nothing shown for two
    // frames) or while the probe saw a stall are not counted; a few more are let
    // pass. A fault of the engine shows as a window that goes on showing the
    // wrong pictures: a picture behind all the time, or ahead for a second after
    // a seek.
    EXPECT_LE(r.forward.skew.over * 100, r.forward.skew.comparisons) << Describe(r.forward.skew);
    EXPECT_LE(r.forward.skew.longestApartUs, 300000) << Describe(r.forward.skew);

    // Backward at -2: across into the first period, announced the same way, and
    // the end before its start. Each key frame stays a quarter of a second: every
    // other channel's picture is one the first channel showed close by.
    ASSERT_TRUE(r.backward.ended) << "folder:" << Describe(r.backward.folder) << " file:"
                                  << Describe(r.backward.file);
    ExpectFileChanges(r.backward.folder, {r.starts[1], r.starts[0]}, length);
    const auto &master = r.backward.moments[0];
    EXPECT_GE(synccheck::Readable(master), 10u);
    for (size_t c = 1; c < 4; ++c) {
        const auto &other = r.backward.moments[c];
        EXPECT_GE(synccheck::MatchedWithin(master, other, 100000) * 100, synccheck::Readable(other) * 95)
            << "channel " << c + 1;
    }
}

} // namespace
