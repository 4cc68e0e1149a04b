// Four channels in step over a long play through the multi-file engine: a
// generated day of --periods recording periods (4 channels, 352x288, every
// picture marked with its frame number) played forward from the start of the
// first period to the end of the last (--minutes of recording, two file changes
// with the default three periods), then backward at -2 from 30 s into the second
// period across into the first and on to its start.
//
// Printed: the worst distance between the recorded moments two windows show at
// any presentation (goal: one frame, 40 ms), how many of the compared pairs lie
// further apart and for how long at most, the first of them, how late the
// machine woke a sleeping thread at worst over the same play (its own stalls),
// the pictures each window showed, and every report other than
// progress to the folder target and the file target: (length, -2) and
// (start, -1) at each file change, (-3, -3) at the end of each file, (-2, -2)
// and (-1, -1) at the end of play.
//
// Usage: bench_mulplay_sync [--minutes N] [--periods N] [--speed S] [--threshold T]
//   --speed, --threshold: forward speed (2^S times) and the skip-frame threshold
//   (every picture is read up to that speed); the default plays in real time.
#include "SyncRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

void PrintReports(const char *target, const std::vector<synccheck::Report> &reports)
{
    std::printf("  %-7s", target);
    for (const synccheck::Report &r : reports)
        std::printf(" (%ld,%ld)", static_cast<long>(r.wparam), static_cast<long>(r.lparam));
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    double minutes = 10;
    synccheck::RunOptions o;
    o.periods = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes"))
            minutes = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--periods"))
            o.periods = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--speed"))
            o.speed = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--threshold"))
            o.threshold = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: %s [--minutes N] [--periods N] [--speed S] [--threshold T]\n", argv[0]);
            return 2;
        }
    }
    if (!(minutes > 0) || o.periods < 2 || o.speed < 0 || o.speed > 4 || o.threshold < 0 || o.threshold > 4) {
        std::fprintf(stderr, "minutes above 0, at least 2 periods, speed and threshold 0-4\n");
        return 2;
    }
    o.periodSeconds = static_cast<double>(static_cast<int64_t>(minutes * 60 / o.periods + 0.5));
    if (o.periodSeconds < 32) {
        std::fprintf(stderr, "each period needs at least 32 s (backward play starts 30 s into the second)\n");
        return 2;
    }
    o.forwardFrom = 0;
    o.backwardFrom = 30;
    o.timeoutSeconds = static_cast<int>(o.periodSeconds * o.periods / (1 << o.speed) * 1.5) + 60;
    char dir[] = "/tmp/orx-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    o.disk = std::string(dir) + "/disk";
    std::printf("generating %d periods of %.0f s on 4 channels, then playing them (x%d forward) ...\n", o.periods,
                o.periodSeconds, 1 << o.speed);
    std::fflush(stdout);
    const synccheck::RunResult r = synccheck::RunInStep(o);
    std::filesystem::remove_all(dir);

    const auto &f = r.forward;
    std::printf("forward     %s after %.1f s\n", f.ended ? "ended" : "did NOT end", f.wallSeconds);
    std::printf("  skew      worst %.1f ms; %zu of %zu compared pairs more than one frame apart, and %zu "
                "while the window behind stood still (a thread not run in time) or the machine stalled; "
                "apart for %.1f ms at most\n",
                static_cast<double>(f.skew.worstUs) / 1000.0, f.skew.over, f.skew.comparisons, f.skew.excused,
                static_cast<double>(f.skew.longestApartUs) / 1000.0);
    std::printf("  machine   a thread sleeping 5 ms at a time woke up to %.1f ms late; %zu times more than 20 ms\n",
                static_cast<double>(f.worstStallUs) / 1000.0, f.stalls.size());
    for (const auto &a : f.skew.firstApart)
        std::printf("  apart     at %.3f s: channel %zu showed %.0f ms from channel %zu\n",
                    static_cast<double>(a.atUs) / 1e6, a.channel + 1, static_cast<double>(a.distanceUs) / 1000.0,
                    a.other + 1);
    const double expected = o.periodSeconds * o.periods * 25 / (o.speed > o.threshold ? 25 : 1);
    std::printf("  pictures");
    for (const auto &m : f.moments)
        std::printf(" %zu", synccheck::Readable(m));
    std::printf(" (of %.0f recorded)\n", expected);
    PrintReports("folder", f.folder);
    PrintReports("file", f.file);

    const auto &b = r.backward;
    std::printf("backward at -2: %s after %.1f s\n", b.ended ? "ended" : "did NOT end", b.wallSeconds);
    std::printf("  pictures");
    for (const auto &m : b.moments)
        std::printf(" %zu", synccheck::Readable(m));
    std::printf("; shown by channel 1 within 100 ms:");
    for (size_t c = 1; c < b.moments.size(); ++c)
        std::printf(" %zu", synccheck::MatchedWithin(b.moments[0], b.moments[c], 100000));
    std::printf("\n");
    PrintReports("folder", b.folder);
    PrintReports("file", b.file);
    return f.ended && b.ended ? 0 : 1;
}
