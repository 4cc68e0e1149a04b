// Decode + convert + present of a long 704x576 H.264 recording, single-threaded,
// side by side with `ffmpeg -threads 1 -i FILE -f null -` on the same file.
//
// Usage: bench_video_pipeline [--seconds N] [--file CLIP.264]
//   --seconds  length of the generated 25 fps clip (default 600; 3600 = one hour)
//              of moving, noisy content at 2 Mbit/s
//   --file     an existing Annex B H.264 file instead of a generated one
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>
#include <sys/resource.h>
#include <sys/time.h>
#include <vector>

#include "VideoTestSupport.h"
#include "ql/headless_window.h"
#include "ql/window.h"
#include "video/display/ChannelVideo.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of this thread, and of the finished child processes: the ratios stay
// meaningful on a machine busy with other work.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto tv = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return tv(usage.ru_utime) + tv(usage.ru_stime);
}

// A surface that takes every picture and does nothing with it: the pipeline alone.
struct NullSurface {
    static int clientSize(void *, int *w, int *h)
    {
        *w = 704;
        *h = 576;
        return 1;
    }
    static int yuv(void *) { return 1; }
    static void present(void *ctx, const QL_FRAME *, int, int, int, int) { ++*static_cast<long *>(ctx); }
};

struct Run {
    const char *name;
    double seconds;
    double cpuSeconds;
    long shown;
};

Run runPipeline(const char *name, const std::vector<uint8_t> &bytes, const std::vector<qltest::AccessUnit> &units,
                QL_HWND window, bool rgb)
{
    std::recursive_mutex libraryLock;
    ql::ChannelVideo channel(libraryLock);
    channel.setWindow(window);
    channel.display().SetPreferRgb(rgb);
    long shown = 0;
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    for (const qltest::AccessUnit &au : units)
        shown += channel.showH264(bytes.data() + au.offset, au.length, au.key);
    return Run{name, seconds(start, Clock::now()), threadCpuSeconds() - cpuStart, shown};
}

}  // namespace

int main(int argc, char **argv)
{
    int clipSeconds = 600;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            clipSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--file") && i + 1 < argc)
            file = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--file CLIP.264]\n", argv[0]);
            return 2;
        }
    }
    qltest::TempDir dir;
    if (file.empty()) {
        file = dir.file("bench.264");
        std::printf("generating %d s of 704x576 H.264 at 25 fps ...\n", clipSeconds);
        std::fflush(stdout);
        // Moving, noisy content at a recorder-like bit rate, main profile, no B-frames.
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i 'testsrc2=size=704x576:rate=25,noise=alls=10:allf=t' -t " +
            std::to_string(clipSeconds) +
            " -c:v libx264 -preset veryfast -profile:v main -b:v 2M -bf 0 -g 25 -pix_fmt yuv420p -f h264 '" + file +
            "'";
        if (!qltest::run(command)) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            return 1;
        }
    }

    const double childCpuBefore = childrenCpuSeconds();
    auto t0 = Clock::now();
    if (!qltest::run("ffmpeg -v error -threads 1 -i '" + file + "' -f null -")) {
        std::fprintf(stderr, "ffmpeg could not decode %s\n", file.c_str());
        return 1;
    }
    const double ffmpegSeconds = seconds(t0, Clock::now());
    const double ffmpegCpu = childrenCpuSeconds() - childCpuBefore;

    t0 = Clock::now();
    const std::vector<uint8_t> bytes = qltest::readFile(file);
    const std::vector<qltest::AccessUnit> units = qltest::splitAccessUnits(bytes);
    const double splitSeconds = seconds(t0, Clock::now());
    const double frames = double(units.size());

    long nullPresents = 0;
    const QL_WINDOW_OPS ops{nullptr, NullSurface::clientSize, NullSurface::yuv, NullSurface::present};
    QL_HWND nullWindow = ql_window_create(&ops, &nullPresents);
    ql::HeadlessWindow headless(704, 576, true);

    const Run runs[] = {
        runPipeline("YUV path, null surface", bytes, units, nullWindow, false),
        runPipeline("YUV path, headless window", bytes, units, headless.handle(), false),
        runPipeline("RGB565 path, null surface", bytes, units, nullWindow, true),
    };
    ql_window_destroy(nullWindow);

    std::printf("file: %s, %.0f frames (access units split in %.2f s)\n", file.c_str(), frames, splitSeconds);
    std::printf("%-28s %9s %9s   %s\n", "", "wall fps", "CPU fps", "ratio to ffmpeg (wall, CPU)");
    std::printf("%-28s %9.1f %9.1f\n", "ffmpeg -threads 1 -f null", frames / ffmpegSeconds, frames / ffmpegCpu);
    for (const Run &r : runs)
        std::printf("%-28s %9.1f %9.1f   %.2f  %.2f   (%ld shown)\n", r.name, frames / r.seconds,
                    frames / r.cpuSeconds, ffmpegSeconds / r.seconds, ffmpegCpu / r.cpuSeconds, r.shown);
    return 0;
}
