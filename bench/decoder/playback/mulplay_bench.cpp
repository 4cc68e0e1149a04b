// Four channels of a generated disk through the multi-file engine:
//
//   seek:  random jumps (QL_SetFilePlayTimePos through the engine) while
//          playing; the time until every one of the four windows has presented
//          a picture of the new place (its frame mark within two seconds of the
//          time asked for; a cleared window or a picture of the old place does
//          not count): median and 90th percentile;
//   CPU:   the process's CPU time over a stretch of normal play, in percent of
//          one core (goal: under 40 % with 704x576 pictures);
//   RSS:   the process's peak resident memory.
//
// The disk: one day of --periods recording periods of --minutes each on four
// channels of 704x576 (--mixed: channels 3 and 4 at 352x288), no sound. The
// default is one hour; generating it takes a while, so --dir DIR keeps the disk
// for later runs (the same --minutes and --periods).
//
// Usage: bench_mulplay [--minutes N] [--periods N] [--seeks N] [--play SECONDS] [--dir DIR] [--mixed]
#include "FrameMarkOf.h"

#include "gen/demo_disk.h"
#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include "ql/window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct CountingWindow {
    std::atomic<long> presents{0};
    std::atomic<bool> readMarks{false};
    std::atomic<int64_t> lastMark{-1};
    std::atomic<long> marked{0}; // presents whose mark was read
    QL_HWND handle = nullptr;
    CountingWindow()
    {
        static const QL_WINDOW_OPS ops = {&CountingWindow::Post, &CountingWindow::Size, &CountingWindow::Yuv,
                                          &CountingWindow::Present};
        handle = ql_window_create(&ops, this);
    }
    ~CountingWindow() { ql_window_destroy(handle); }
    static void Post(void *, uint32_t, intptr_t, intptr_t) {}
    static int Size(void *, int *w, int *h)
    {
        *w = 704;
        *h = 576;
        return 1;
    }
    static int Yuv(void *) { return 1; }
    static void Present(void *ctx, const QL_FRAME *frame, int, int, int, int)
    {
        auto *self = static_cast<CountingWindow *>(ctx);
        if (self->readMarks) {
            self->lastMark = bench::FrameMarkOf(frame);
            ++self->marked;
        }
        ++self->presents;
    }
};

double Percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[i < sorted.size() ? i : sorted.size() - 1];
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakRssKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    double minutes = 60;
    int periods = 1, seeks = 50, playSeconds = 20;
    bool mixed = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--mixed")) {
            mixed = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr,
                         "usage: %s [--minutes N] [--periods N] [--seeks N] [--play SECONDS] [--dir DIR] [--mixed]\n",
                         argv[0]);
            return 2;
        }
        if (!std::strcmp(argv[i], "--minutes"))
            minutes = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--periods"))
            periods = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seeks"))
            seeks = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--play"))
            playSeconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dir"))
            dir = argv[i + 1];
        ++i;
    }
    const bool own = dir.empty();
    const fs::path root = own ? fs::temp_directory_path() / ("orx_mulplay_bench_" + std::to_string(::getpid())) : fs::path(dir);
    std::vector<recgen::DemoFile> files;
    if (!fs::exists(root / "index0.conf")) {
        std::printf("generating %d periods of %.1f min on 4 channels (%s) in %s ...\n", periods, minutes,
                    mixed ? "704x576 and 352x288" : "704x576", root.c_str());
        std::fflush(stdout);
        recgen::DemoDiskOptions o;
        o.largePictures = !mixed;
        o.days = 1;
        o.channels = 4;
        o.minutes = minutes;
        o.periodsPerDay = periods;
        o.audio = false;
        files = recgen::WriteDemoDisk(root.string(), o);
    }
    CMulPlay engine;
    if (!engine.Init(root.c_str(), nullptr, 0, 0, nullptr) || !engine.OpenMulFile()) {
        std::fprintf(stderr, "the disk does not open\n");
        return 1;
    }
    PlayTime start{}, end{};
    engine.GetFileTimeRange(&start, &end, nullptr);
    CountingWindow windows[4];
    const QL_HWND handles[4] = {windows[0].handle, windows[1].handle, windows[2].handle, windows[3].handle};
    engine.StartPlay(handles);

    // CPU and memory over normal play.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    const long shown0 = windows[0].presents;
    std::this_thread::sleep_for(std::chrono::seconds(playSeconds));
    const double cpu = (CpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
    const long shown = windows[0].presents - shown0;

    // Random jumps inside the recordings.
    std::mt19937 random(12345);
    const int64_t first = PlayTimeToSeconds(start);
    const int64_t periodSeconds = static_cast<int64_t>(minutes * 60);
    std::vector<double> seekMs;
    for (CountingWindow &w : windows)
        w.readMarks = true;
    int failed = 0;
    for (int i = 0; i < seeks; ++i) {
        const int64_t period = std::uniform_int_distribution<int64_t>(0, periods - 1)(random);
        const int64_t offset = std::uniform_int_distribution<int64_t>(0, periodSeconds - 2)(random);
        const int64_t at = first + period * (periodSeconds + 60) + offset;
        const int64_t wanted = offset * 25; // the frame number of the time asked for
        long before[4];
        for (int c = 0; c < 4; ++c)
            before[c] = windows[c].marked;
        const auto s0 = Clock::now();
        if (engine.SetFilePlayTimePos(PlayTimeFromSeconds(at), 0) != 1) {
            ++failed;
            continue;
        }
        // A window counts once it presents a picture of the new place after the
        // request was answered (the clearing and the old place's last pictures
        // do not).
        std::array<bool, 4> there{};
        bool all = false;
        while (!all && Clock::now() - s0 < std::chrono::seconds(10)) {
            all = true;
            for (int c = 0; c < 4; ++c) {
                if (!there[static_cast<size_t>(c)] && windows[c].marked > before[c]) {
                    const int64_t n = windows[c].lastMark;
                    there[static_cast<size_t>(c)] = n >= 0 && std::llabs(n - wanted) <= 50;
                }
                all = all && there[static_cast<size_t>(c)];
            }
            if (!all)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (all)
            seekMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
        else
            ++failed;
    }
    engine.StopPlay();
    engine.Close();
    std::sort(seekMs.begin(), seekMs.end());
    std::printf("play        %5.1f %% of one core over %d s (%ld pictures on channel 1)\n", cpu * 100, playSeconds,
                shown);
    std::printf("seek        median %8.1f ms, p90 %8.1f ms to a picture of the new place on all four windows "
                "(%zu of %d seeks, %d failed; %d x %.0f min on 4 channels of %s)\n",
                Percentile(seekMs, 0.5), Percentile(seekMs, 0.9), seekMs.size(), seeks, failed, periods, minutes,
                mixed ? "704x576 and 352x288" : "704x576");
    std::printf("memory      peak RSS %ld KiB\n", PeakRssKb());
    if (own)
        fs::remove_all(root);
    return 0;
}
