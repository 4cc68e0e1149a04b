// AVI conversion speed against ffmpeg on the same recording, in one run: a
// one-hour 704x576 recording (H.264, G.726, side data) converted by
// `orx convert` and by `ffmpeg -i FILE -c copy OUT.avi` (video and sound; ffmpeg
// copies the sound as stored, orx decodes it to PCM). The ratio is ffmpeg's time
// over ours: 1.0 is as fast as ffmpeg, the goal is at least 0.8.
// Also timed: pictures only on both sides, and ffmpeg decoding the sound to PCM.
// The recording is generated once into the build folder (shared with
// bench_recording) and reused.
//
// usage: bench_convert [--minutes N] [--runs N]
#include "bench_timing.h"
#include "gen/recording_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using bench::bestOf;
using bench::quote;
using bench::run;
using bench::secondsOf;

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int minutes = 60, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (v <= 0 || (std::strcmp(argv[i], "--minutes") && std::strcmp(argv[i], "--runs"))) {
            std::fprintf(stderr, "usage: bench_convert [--minutes N] [--runs N]\n");
            return 2;
        }
        (!std::strcmp(argv[i], "--minutes") ? minutes : runs) = v;
    }
    const fs::path data(ORX_BENCH_DATA);
    fs::create_directories(data);
    const fs::path file = data / ("recording_704x576_" + std::to_string(minutes) + "min.asf");
    if (!fs::exists(file)) {
        std::printf("generating %s (%d min of 704x576 H.264, G.726, side data)...\n", file.c_str(), minutes);
        recgen::RecordingPlan plan;
        plan.path = file.string();
        plan.width = 704;
        plan.height = 576;
        plan.startUnixSeconds = 1715500800;
        plan.durationSeconds = minutes * 60.0;
        const double took = secondsOf([&] { recgen::WriteRecording(plan); });
        std::printf("  generated in %.1f s\n", took);
    }
    const fs::path ours = data / "convert_orx.avi", theirs = data / "convert_ffmpeg.avi";
    const std::string in = quote(file.string());
    auto orxConvert = [&](const std::string &options) {
        return bestOf(runs, [&] { run(quote(ORX_TOOL) + " convert " + in + " -o " + quote(ours.string()) + options + " > /dev/null"); });
    };
    auto ffmpeg = [&](const std::string &options) {
        return bestOf(runs, [&] { run("ffmpeg -nostdin -v quiet -y -i " + in + " " + options + " " + quote(theirs.string())); });
    };
    // The reference of the comparison: ffmpeg's stream copy. It copies the sound
    // undecoded (in the recorder's voice framing, which players cannot decode);
    // orx decodes it to PCM, so two more pairs show where the time goes.
    const double orx = orxConvert("");
    const uint64_t oursSize = fs::file_size(ours);
    const double copy = ffmpeg("-map 0:v -map 0:a -c copy");
    const uint64_t theirsSize = fs::file_size(theirs);
    const double orxVideo = orxConvert(" --no-audio");
    const double copyVideo = ffmpeg("-map 0:v -c copy");
    const double pcm = ffmpeg("-map 0:v -map 0:a -c:v copy -c:a pcm_s16le");
    std::printf("convert %s (%.1f MB) to AVI, best of %d:\n", file.filename().c_str(),
                static_cast<double>(fs::file_size(file)) / 1e6, runs);
    std::printf("  orx convert                              %8.3f s  (%.1f MB written)\n", orx, oursSize / 1e6);
    std::printf("  ffmpeg -c copy                           %8.3f s  (%.1f MB written)\n", copy, theirsSize / 1e6);
    std::printf("  speed ratio ffmpeg -c copy / orx         %8.3f  (goal: 0.8 or more)\n", copy / orx);
    std::printf("  pictures only: orx --no-audio            %8.3f s\n", orxVideo);
    std::printf("  pictures only: ffmpeg -an -c copy        %8.3f s\n", copyVideo);
    std::printf("  speed ratio, pictures only               %8.3f\n", copyVideo / orxVideo);
    std::printf("  ffmpeg, sound decoded to PCM as orx does %8.3f s\n", pcm);
    std::printf("  speed ratio ffmpeg (PCM) / orx           %8.3f\n", pcm / orx);
    fs::remove(ours);
    fs::remove(theirs);
    return 0;
}
