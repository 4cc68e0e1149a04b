// Four channels of a generated disk through the multi-file engine:
//
//   seek:  50 random jumps (QL_SetFilePlayTimePos through the engine) while
//          playing; the median time until every one of the four windows has
//          presented a picture of the new place;
//   CPU:   the process's CPU time over a stretch of normal play, in percent of
//          one core (goal: under 40 % with 704x576 pictures);
//   RSS:   the process's peak resident memory.
//
// The disk: one day of --periods recording periods of --minutes each on four
// channels (channels 1 and 2 at 704x576, 3 and 4 at 352x288), no sound.
//
// Usage: bench_mulplay [--minutes N] [--periods N] [--seeks N] [--play SECONDS] [--dir DIR]
#include "gen/demo_disk.h"
#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include "ql/window.h"

#include <algorithm>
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
    static void Present(void *ctx, const QL_FRAME *, int, int, int, int) { ++static_cast<CountingWindow *>(ctx)->presents; }
};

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
    double minutes = 2;
    int periods = 2, seeks = 50, playSeconds = 20;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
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
    }
    const bool own = dir.empty();
    const fs::path root = own ? fs::temp_directory_path() / ("orx_mulplay_bench_" + std::to_string(::getpid())) : fs::path(dir);
    std::vector<recgen::DemoFile> files;
    if (!fs::exists(root / "index0.conf")) {
        std::printf("generating %d periods of %.1f min on 4 channels in %s ...\n", periods, minutes, root.c_str());
        recgen::DemoDiskOptions o;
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
    for (int i = 0; i < seeks; ++i) {
        const int64_t period = std::uniform_int_distribution<int64_t>(0, periods - 1)(random);
        const int64_t offset = std::uniform_int_distribution<int64_t>(0, periodSeconds - 2)(random);
        const int64_t at = first + period * (periodSeconds + 60) + offset;
        long before[4];
        for (int c = 0; c < 4; ++c)
            before[c] = windows[c].presents;
        const auto s0 = Clock::now();
        if (engine.SetFilePlayTimePos(PlayTimeFromSeconds(at), 0) != 1)
            continue;
        bool all = false;
        while (!all && Clock::now() - s0 < std::chrono::seconds(10)) {
            all = true;
            for (int c = 0; c < 4; ++c)
                all = all && windows[c].presents > before[c];
            if (!all)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (all)
            seekMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
    }
    engine.StopPlay();
    engine.Close();
    std::sort(seekMs.begin(), seekMs.end());
    std::printf("play        %5.1f %% of one core over %d s (%ld pictures on channel 1)\n", cpu * 100, playSeconds,
                shown);
    std::printf("seek        median %8.1f ms to a picture on all four windows (%zu of %d seeks)\n",
                seekMs.empty() ? 0.0 : seekMs[seekMs.size() / 2], seekMs.size(), seeks);
    std::printf("memory      peak RSS %ld KiB\n", PeakRssKb());
    if (own)
        fs::remove_all(root);
    return 0;
}
