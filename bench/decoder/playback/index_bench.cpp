// Building "index0.conf" of a large recorder disk, side by side with the
// natural reference: `find DIR -name 'F*' -exec stat {} +`, which visits and
// stats the same files (the build also opens each recording for its length).
//
// The disk: one short generated recording copied under recorder names into day
// folders of 96 periods x 4 channels, until there are --files of them.
//
// Usage: bench_index_build [--files N] [--dir DIR]
//   --files  recordings on the disk (default 10000)
//   --dir    where the disk is written (default: a folder under /tmp, removed)
#include "gen/demo_disk.h"
#include "gen/recording_writer.h"
#include "playback/CIndex.h"
#include "recording/PlayTime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void MakeDisk(const fs::path &root, int files)
{
    fs::create_directories(root);
    const fs::path sample = root / "sample.asf";
    recgen::RecordingPlan plan;
    plan.path = sample.string();
    plan.width = 352;
    plan.height = 288;
    plan.durationSeconds = 1;
    plan.startUnixSeconds = 1715500800;
    recgen::WriteRecording(plan);
    int written = 0;
    for (int day = 0; written < files; ++day) {
        const PlayTime date = PlayTimeFromSeconds(1715500800 + 86400LL * day);
        char folder[16];
        std::snprintf(folder, sizeof folder, "%04d-%02d-%02d", date.year, date.month, date.day);
        fs::create_directories(root / folder);
        for (int period = 0; period < 96 && written < files; ++period)
            for (int channel = 1; channel <= 4 && written < files; ++channel, ++written) {
                const int minute = period * 15;
                fs::copy_file(sample, root / folder /
                                          recgen::RecordingFileName(minute / 60, minute % 60, 0, channel, 1 + period % 2));
            }
    }
    fs::remove(sample);
}

} // namespace

int main(int argc, char **argv)
{
    int files = 10000;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dir"))
            dir = argv[i + 1];
    }
    const bool own = dir.empty();
    const fs::path root = own ? fs::temp_directory_path() / ("orx_index_bench_" + std::to_string(::getpid())) : fs::path(dir);
    std::printf("writing a disk of %d recordings in %s ...\n", files, root.c_str());
    MakeDisk(root, files);

    // Warm the page cache for both the same way.
    const std::string find = "find '" + root.string() + "' -name 'F*' -exec stat {} + >/dev/null";
    std::system(find.c_str());
    const auto f0 = Clock::now();
    const int status = std::system(find.c_str());
    const auto f1 = Clock::now();
    std::string written;
    const auto b0 = Clock::now();
    const bool built = CIndex::BuildIndexFile(root.string(), ql::index::RecordingFilter(), &written);
    const auto b1 = Clock::now();
    if (!built || status != 0) {
        std::fprintf(stderr, "the index or the reference failed\n");
        return 1;
    }
    const double ours = Ms(b0, b1), reference = Ms(f0, f1);
    std::printf("index build  %10.1f ms   find -exec stat %10.1f ms   ratio %.2f   (%d files, %.3f ms a file)\n", ours,
                reference, ours / reference, files, ours / files);
    if (own)
        fs::remove_all(root);
    return 0;
}
