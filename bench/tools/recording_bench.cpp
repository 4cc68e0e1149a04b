// Recording reader speed against ffprobe on the same material, in one run:
//  1. every frame of a one-hour 704x576 recording through CQLAsfFile, against
//     `ffprobe -show_packets` on the same file;
//  2. `orx info` on every file of a 2,000-file demo disk, against
//     `ffprobe -show_format -show_streams` on the same files.
// The material is generated once into the build folder and reused.
//
// usage: bench_recording [--minutes N] [--files N] [--runs N]
// (the 2,000-file part spawns 2 x runs x N processes; --runs 1 keeps it to minutes)
#include "gen/demo_disk.h"
#include "bench_timing.h"
#include "gen/recording_writer.h"
#include "recording/CQLAsfFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::bestOf;
using bench::quote;
using bench::run;
using bench::secondsOf;

void hourBenchmark(const fs::path &data, int minutes, int runs)
{
    // The file name depends only on the minutes, so a later run with the same minutes reuses the
    // recording.
    const fs::path file = data / ("recording_704x576_" + std::to_string(minutes) + "min.asf");
    if (!fs::exists(file)) {
        std::printf("generating %s (%d min of 704x576 H.264, G.726, side data)...\n", file.c_str(), minutes);
        std::fflush(stdout);
        recgen::RecordingPlan plan;
        plan.path = file.string();
        plan.channel = 1;
        plan.width = 704;
        plan.height = 576;
        plan.startUnixSeconds = 1715500800;
        plan.durationSeconds = minutes * 60.0;
        const double took = secondsOf([&] { recgen::WriteRecording(plan); });
        std::printf("  generated in %.1f s\n", took);
    }
    // The buffer is allocated once, outside the timed runs, so allocation is not measured.
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    uint64_t frames = 0, bytes = 0;
    const double ours = bestOf(runs, [&] {
        CQLAsfFile reader;
        int channels = 4, length = 0;
        if (!reader.Open(file.c_str(), &channels, nullptr)) {
            std::fprintf(stderr, "bench: cannot open %s\n", file.c_str());
            std::exit(1);
        }
        // Counts are reset each run, so those printed come from the last run.
        frames = bytes = 0;
        // ReadFrame returning 0 ends the loop; only a return of 1 counts as a frame, and other
        // values are skipped.
        for (int r; (r = reader.ReadFrame(buffer.data(), buffer.size(), &length)) != 0;) {
            if (r != 1) continue;
            ++frames;
            bytes += static_cast<uint64_t>(length);
        }
    });
    const double ffprobe = bestOf(runs, [&] {
        // Output is discarded; ffprobe's own process start is part of its time.
        run("ffprobe -v error -show_packets -of compact " + quote(file.string()) + " > /dev/null");
    });
    std::printf("read every frame of %s (%.1f MB, %llu frames), best of %d:\n", file.filename().c_str(),
                static_cast<double>(fs::file_size(file)) / 1e6, static_cast<unsigned long long>(frames), runs);
    std::printf("  CQLAsfFile::ReadFrame           %8.3f s  (%.0f frames/s)\n", ours, frames / ours);
    std::printf("  ffprobe -show_packets           %8.3f s\n", ffprobe);
    std::printf("  ratio ours / ffprobe            %8.3f\n", ours / ffprobe);
}

void diskBenchmark(const fs::path &data, int files, int runs)
{
    const fs::path root = data / ("disk_" + std::to_string(files));
    recgen::DemoDiskOptions o;
    o.channels = 4;
    // One-sixtieth of a minute makes each recording one second long.
    o.minutes = 1.0 / 60;
    o.smallPictures = true;
    // Periods per day are the files per channel rounded up, capped at 250: 2000 files give 500,
    // capped to 250.
    o.periodsPerDay = std::min(250, (files + o.channels - 1) / o.channels);
    // Days round up so that days x channels x periods covers the files: 2000 files need 2 days of
    // 4 x 250, and 10 files give 3 periods and 1 day, 12 recordings.
    o.days = std::max(1, (files + o.channels * o.periodsPerDay - 1) / (o.channels * o.periodsPerDay));
    std::vector<std::string> paths;
    // An existing disk is reused only when its index0.conf exists and it holds enough .asf files;
    // otherwise it is removed and written again.
    if (fs::exists(root / "index0.conf")) {
        for (const auto &e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ".asf") paths.push_back(e.path().string());
    }
    if (paths.size() < static_cast<size_t>(files)) {
        std::printf("generating a demo disk of %d recordings under %s...\n", o.days * o.channels * o.periodsPerDay,
                    root.c_str());
        std::fflush(stdout);
        fs::remove_all(root);
        paths.clear();
        const double took = secondsOf([&] {
            for (const recgen::DemoFile &f : recgen::WriteDemoDisk(root.string(), o)) paths.push_back(f.path);
        });
        std::printf("  generated in %.1f s\n", took);
    }
    // Sorting makes the chosen subset the same on every run; resize keeps the first files, and the
    // day count above ensures there are at least that many.
    std::sort(paths.begin(), paths.end());
    paths.resize(static_cast<size_t>(files));
    // One path per line, read by xargs below.
    const fs::path list = data / "disk_files.txt";
    {
        FILE *out = std::fopen(list.c_str(), "w");
        for (const std::string &p : paths) std::fprintf(out, "%s\n", p.c_str());
        std::fclose(out);
    }
    const double orx = bestOf(runs, [&] {
        // -d '\n' splits on newlines only, so paths with spaces stay whole; -n 1 starts one
        // process per file, so process start-up is part of each side's time.
        run("xargs -d '\\n' -n 1 " + quote(ORX_TOOL) + " info --json < " + quote(list.string()) + " > /dev/null");
    });
    const double ffprobe = bestOf(runs, [&] {
        run("xargs -d '\\n' -n 1 ffprobe -v error -show_format -show_streams < " + quote(list.string()) +
            " > /dev/null");
    });
    // The same open-and-read-times work without spawning processes; GetTimeRange's result is
    // ignored, as only the time is wanted.
    const double inProcess = bestOf(runs, [&] {
        for (const std::string &p : paths) {
            CQLAsfFile reader;
            int channels = 4;
            PlayTime start{}, end{};
            if (reader.Open(p.c_str(), &channels, nullptr)) reader.GetTimeRange(&start, &end, nullptr);
        }
    });
    std::printf("info on every file of a %zu-file demo disk, best of %d:\n", paths.size(), runs);
    std::printf("  orx info --json (one process a file)      %8.3f s  (%.2f ms a file)\n", orx,
                orx * 1000 / paths.size());
    std::printf("  ffprobe -show_format -show_streams        %8.3f s  (%.2f ms a file)\n", ffprobe,
                ffprobe * 1000 / paths.size());
    std::printf("  ratio orx / ffprobe                       %8.3f\n", orx / ffprobe);
    std::printf("  CQLAsfFile::Open + GetTimeRange in-process %7.3f s  (%.3f ms a file)\n", inProcess,
                inProcess * 1000 / paths.size());
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows as it happens, also in a log file
    int minutes = 60, files = 2000, runs = 3;
    // Arguments are read in pairs; a trailing flag with no value after it is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        // The value is checked before the flag name, so an unknown flag with a non-positive value
        // gets this message, and only one with a positive value reaches the usage line.
        if (v <= 0) {
            std::fprintf(stderr, "bench: %s needs a positive number\n", argv[i]);
            return 2;
        }
        if (!std::strcmp(argv[i], "--minutes")) minutes = v;
        else if (!std::strcmp(argv[i], "--files")) files = v;
        else if (!std::strcmp(argv[i], "--runs")) runs = v;
        else {
            std::fprintf(stderr, "usage: bench_recording [--minutes N] [--files N] [--runs N]\n");
            return 2;
        }
    }
    const fs::path data(ORX_BENCH_DATA);
    fs::create_directories(data);
    // The one-hour reading runs first, then the disk of small files.
    hourBenchmark(data, minutes, runs);
    diskBenchmark(data, files, runs);
    return 0;
}
