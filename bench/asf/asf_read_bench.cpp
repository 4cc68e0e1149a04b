// Reading every frame of a one-hour recording through libasf, against
// `ffprobe -show_packets` on the same file, as a ratio of times in one run.
//
// Usage: bench_asf_read [FILE]
// Without FILE, a one-hour 352x288 file is made in a temporary folder: a
// 10-second clip encoded by the ffmpeg program, written again end to end by
// our writer with shifted times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "asf/asf.h"

namespace {

// Converts a steady-clock duration to seconds.
double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A frame copied out of the reader, so the clip can be written many times after the reader is
// gone.
struct Frame {
    int stream;
    bool key;
    int64_t time;
    std::vector<uint8_t> data;
};

// Encodes a 10-second clip with the ffmpeg program, reads its frames once, then writes them in 360
// rounds shifted by 10 s each, one hour in all. Returns false when encoding, opening or the end of
// writing fails.
bool makeHour(const std::string &dir, const std::string &out)
{
    const std::string clip = dir + "/clip.asf";
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i "
                            "sine=frequency=440:sample_rate=8000 -t 10 -c:v libx264 -preset veryfast -g 25 -bf 0 "
                            "-b:v 512k -pix_fmt yuv420p -c:a g726 -ar 8000 -ac 1 -b:a 16k '" + clip + "'";
    // A nonzero shell status, a missing program included, stops here.
    if (std::system(cmd.c_str()) != 0) return false;
    ASF_READER r = nullptr;
    if (ASF_CreateReader(&r, clip.c_str()) != ASF_OK) return false;
    ASF_FILE_INFO info;
    ASF_ReadFileInfo(r, &info);
    std::vector<Frame> frames;
    ASF_FRAME f;
    while (ASF_ReadFrame(r, &f) == ASF_OK) {
        // The data is copied before ASF_FreeFrame is called on the frame.
        frames.push_back({f.stream_number, f.key_frame == 1, f.time_ms, {f.data, f.data + f.size}});
        ASF_FreeFrame(r, &f);
    }
    ASF_DestroyReader(r);

    ASF_WRITER w = nullptr;
    int video = 0, audio = 0, side = 0;
    if (ASF_CreateWriter(&w, out.c_str()) != ASF_OK) return false;
    // The writer returns stream numbers in video, audio and side; frames are routed by comparing
    // with info.video_stream.
    ASF_SetVideoStreamParams(w, &video, &info.video);
    ASF_SetAudioStreamParams(w, &audio, &info.audio);
    ASF_SetBinaryStreamParams(w, &side, nullptr, 0);
    ASF_BeginWriting(w);
    const uint8_t record[64] = {};
    for (int64_t round = 0; round < 360; ++round)
        for (const Frame &fr : frames) {
            // E.g. a frame at 4200 ms in round 3 is written at 34200 ms.
            const int64_t t = round * 10000 + fr.time;
            // Each video key frame is preceded by a zeroed 64-byte side-data record at the same
            // time.
            if (fr.stream == info.video_stream && fr.key) ASF_WriteFrame(w, side, record, sizeof record, t, 1);
            ASF_WriteFrame(w, fr.stream == info.video_stream ? video : audio, fr.data.data(),
                           static_cast<uint32_t>(fr.data.size()), t, fr.key);
        }
    const int rc = ASF_EndWriting(w);
    ASF_DestroyWriter(w);
    return rc == ASF_OK;
}

} // namespace

int main(int argc, char **argv)
{
    std::string path;
    std::string dir;
    if (argc > 1) {
        path = argv[1];
    } else {
        // mkdtemp rewrites the X's in place, hence the writable buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "asfbench.XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        path = dir + "/hour.asf";
        std::printf("making a one-hour file...\n");
        if (!makeHour(dir, path)) {
            std::fprintf(stderr, "cannot make the file (is ffmpeg installed?)\n");
            return 1;
        }
    }
    std::printf("file: %s, %.1f MB\n", path.c_str(), std::filesystem::file_size(path) / 1e6);
    // Sampled before any reading so the later value shows what the reads added to peak memory.
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);

    // One untimed pass of each to warm the page cache alike.
    const std::string probe = "ffprobe -v error -show_packets -of compact '" + path + "' > /dev/null";
    uint64_t frames = 0, bytes = 0;
    double ours = 1e9, theirs = 1e9;
    // Pass 0 warms both readers; the shorter time of passes 1 and 2 is kept for each.
    for (int pass = 0; pass < 3; ++pass) {
        auto t0 = std::chrono::steady_clock::now();
        ASF_READER r = nullptr;
        if (ASF_CreateReader(&r, path.c_str()) != ASF_OK) return 1;
        ASF_FRAME f;
        frames = bytes = 0;
        while (ASF_ReadFrame(r, &f) == ASF_OK) {
            ++frames;
            bytes += f.size;
            ASF_FreeFrame(r, &f);
        }
        ASF_DestroyReader(r);
        // Opening the reader counts in the timed span.
        if (pass > 0) ours = std::min(ours, seconds(std::chrono::steady_clock::now() - t0));
        t0 = std::chrono::steady_clock::now();
        // Output goes to /dev/null so only the probe's own work is timed; a failure ends with
        // status 1.
        if (std::system(probe.c_str()) != 0) return 1;
        if (pass > 0) theirs = std::min(theirs, seconds(std::chrono::steady_clock::now() - t0));
    }
    std::printf("frames: %llu, payload %.1f MB\n", static_cast<unsigned long long>(frames), bytes / 1e6);
    std::printf("libasf read all frames:   %.3f s\n", ours);
    std::printf("ffprobe -show_packets:    %.3f s\n", theirs);
    // Above 1 means the library read faster than ffprobe.
    std::printf("ratio ffprobe / libasf:   %.1f\n", theirs / ours);
    // The reader streams the file: its memory does not grow with the file.
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("peak RSS before / after reading: %ld / %ld KiB\n", before.ru_maxrss, after.ru_maxrss);
    // Only a folder made here is removed; a file named on the command line stays.
    if (!dir.empty()) std::filesystem::remove_all(dir);
    return 0;
}
