// Seeking and stepping back in a long 704x576 recording through the decoder
// library's exports, side by side with ffmpeg decoding the same group of
// pictures.
//
//   seek:      QL_SetFilePlayTimePos on a paused file until its first picture is
//              presented, median over the random seeks; against ffmpeg's time
//              to decode one key frame (the picture a seek shows first).
//   step back: QL_FilePlayOneByOneBack from the 13th frame of a group (decodes
//              the key frame and the 11 frames after it), then a second step
//              back (from the decoded group); against ffmpeg's time to decode
//              a key frame and 11 other pictures.
// ffmpeg's times are those of long runs (`-threads 1 -frames:v N -f null`, and
// with `-skip_frame nokey` for key frames) less their start-up (the same
// command for one picture), divided by the pictures: a process per seek would
// measure mostly ffmpeg's start-up.
//
// Usage: bench_file_seek [--seconds N] [--seeks N] [--file REC.asf]
//   --seconds  length of the generated recording (default 600; 3600 = one hour)
//   --seeks    number of random seeks (default 50)
#include "gen/recording_writer.h"
#include "recording/PlayTime.h"

#include "QUOLAN_Decoder.h"
#include "ql/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStepsIntoGroup = 12;

std::atomic<long> g_presents{0};

struct NullSurface {
    static void post(void *, uint32_t, intptr_t, intptr_t) {}
    static int clientSize(void *, int *w, int *h)
    {
        *w = 704;
        *h = 576;
        return 1;
    }
    static int yuv(void *) { return 1; }
    static void present(void *, const QL_FRAME *, int, int, int, int) { ++g_presents; }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// keyOnly: ffmpeg decodes the key frames alone (-skip_frame nokey).
double FfmpegMs(const std::string &file, int frames, bool keyOnly = false)
{
    const std::string command = std::string("ffmpeg -nostdin -hide_banner -loglevel error -threads 1 ") +
                                (keyOnly ? "-skip_frame nokey " : "") + "-i '" + file + "' -an -frames:v " +
                                std::to_string(frames) + " -f null - >/dev/null 2>&1";
    const auto a = Clock::now();
    const int status = std::system(command.c_str());
    const auto b = Clock::now();
    return status == 0 ? Ms(a, b) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    int seconds = 600, seeks = 50;
    std::string file;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(30, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seeks"))
            seeks = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--file"))
            file = argv[i + 1];
    }
    std::filesystem::path dir;
    if (file.empty()) {
        dir = std::filesystem::temp_directory_path() / ("orx_seek_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "2024-03-05");
        file = (dir / "2024-03-05" / "F10000000c1n.asf").string();
        recgen::RecordingPlan plan;
        plan.path = file;
        plan.width = 704;
        plan.height = 576;
        plan.startUnixSeconds = 1709632800;
        plan.durationSeconds = seconds;
        std::printf("generating %d s of 704x576 ...\n", seconds);
        recgen::WriteRecording(plan);
    }

    int32_t channels = 1;
    QL_HDECODER h = QL_OpenFileDecoderEx(file.c_str(), &channels);
    if (!h) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    static const QL_WINDOW_OPS ops = {&NullSurface::post, &NullSurface::clientSize, &NullSurface::yuv,
                                      &NullSurface::present};
    QL_HWND window = ql_window_create(&ops, nullptr);
    PlayTime start{}, end{};
    QL_GetFileTimeRange(h, &start, &end, nullptr);
    QL_FileStartPlay(h, window);
    QL_PausePlay(h, 1);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(1, std::max(2, seconds - 2));
    std::vector<double> seekMs, backMs, backCachedMs, ffOneMs, ffRunMs, ffKeyOneMs, ffKeyRunMs;
    for (int i = 0; i < seeks; ++i) {
        const int second = pick(random);
        const PlayTime t = PlayTimeFromSeconds(PlayTimeToSeconds(start) + second);
        const long before = g_presents;
        const auto a = Clock::now();
        if (QL_SetFilePlayTimePos(h, &t, 0) != 1)
            continue;
        while (g_presents == before && Ms(a, Clock::now()) < 5000) {
        }
        seekMs.push_back(Ms(a, Clock::now()));

        for (int s = 0; s < kStepsIntoGroup; ++s)
            QL_FilePlayOneByOne(h);
        auto b = Clock::now();
        if (QL_FilePlayOneByOneBack(h) == 1)
            backMs.push_back(Ms(b, Clock::now()));
        b = Clock::now();
        if (QL_FilePlayOneByOneBack(h) == 1)
            backCachedMs.push_back(Ms(b, Clock::now()));
        QL_PausePlay(h, 0);
        QL_PausePlay(h, 1);
    }
    constexpr int kRunPictures = 60 * 25;
    const int keyPictures = std::min(seconds, 300); // a key frame a second
    for (int i = 0; i < 3; ++i) {
        ffOneMs.push_back(FfmpegMs(file, 1));
        ffRunMs.push_back(FfmpegMs(file, kRunPictures));
        ffKeyOneMs.push_back(FfmpegMs(file, 1, true));
        ffKeyRunMs.push_back(FfmpegMs(file, keyPictures, true));
    }
    QL_FileStopPlay(h);
    QL_CloseFileDecoder(h);
    ql_window_destroy(window);
    if (!dir.empty())
        std::filesystem::remove_all(dir);

    const double seek = Median(seekMs), back = Median(backMs), cached = Median(backCachedMs);
    const double perPicture = std::max(0.001, (Median(ffRunMs) - Median(ffOneMs)) / (kRunPictures - 1));
    // A seek shows the key frame of its group first: ffmpeg's time for a key frame.
    const double perKeyPicture =
        std::max(0.001, (Median(ffKeyRunMs) - Median(ffKeyOneMs)) / std::max(1, keyPictures - 1));
    const double ffSeek = perKeyPicture, ffBack = perKeyPicture + perPicture * (kStepsIntoGroup - 1);
    std::printf("ffmpeg: %.3f ms a picture (%d pictures in %.1f ms, start-up %.1f ms)\n", perPicture, kRunPictures,
                Median(ffRunMs), Median(ffOneMs));
    std::printf("ffmpeg: %.3f ms a key frame (%d key frames in %.1f ms, start-up %.1f ms)\n", perKeyPicture,
                keyPictures, Median(ffKeyRunMs), Median(ffKeyOneMs));
    std::printf("recording: %d s, 704x576, %zu seeks\n", seconds, seekMs.size());
    std::printf("seek to first picture      median %8.2f ms   ffmpeg (1 key frame)      %8.2f ms   ratio %.2f\n",
                seek, ffSeek, ffSeek > 0 ? seek / ffSeek : 0.0);
    std::printf("step back (decodes group)  median %8.2f ms   ffmpeg (key + %d pictures)  %8.2f ms   ratio %.2f\n",
                back, kStepsIntoGroup - 1, ffBack, ffBack > 0 ? back / ffBack : 0.0);
    std::printf("step back (decoded group)  median %8.2f ms\n", cached);
    return 0;
}
