// orx snapshot DIR --at "YYYY-MM-DD hh:mm:ss" -o OUT.jpg|OUT.bmp [--channel N]
// Opens a recording folder or disk through a multi-file engine, moves to that
// moment and writes the picture a channel (1-4, default 1) shows then: a JPEG
// through the engine's capture, a BMP from the channel's picture.
#include "args.h"
#include "commands.h"

#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include "ql/headless_window.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orx {

namespace {
// Upper bound on single-frame steps taken after the seek; at 25 pictures a second, 400 steps cover
// 16 s of recording.
constexpr int kMaxSteps = 400;
// Largest width and height the BMP buffer allows: 4096 × 4096 × 3 bytes is 50,331,648 bytes.
constexpr int kMaxSide = 4096;
constexpr int kJpegQuality = 90;

// Compares case-sensitively, so "OUT.JPG" matches neither ".jpg" nor ".jpeg" and is rejected
// below.
bool endsWith(const std::string &s, const char *suffix)
{
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
} // namespace

int FolderSnapshotCommand(const std::vector<std::string> &words)
{
    // Every "-o" word becomes "--output", so Args only has to know the long option.
    std::vector<std::string> normalised;
    for (const std::string &w : words)
        normalised.push_back(w == "-o" ? "--output" : w);
    const Args args(normalised, {}, {"--at", "--output", "--channel"});
    if (args.Positional().size() != 1 || !args.Has("--at") || !args.Has("--output"))
        throw UsageError("snapshot needs DIR, --at \"YYYY-MM-DD hh:mm:ss\" and -o OUT.jpg or OUT.bmp");
    // The 1-based channel becomes a zero-based slot: --channel 3 gives slot 2.
    const int slot = static_cast<int>(args.Integer("--channel", 1, 1, 4)) - 1;
    const std::string out = args.Text("--output");
    const bool jpeg = endsWith(out, ".jpg") || endsWith(out, ".jpeg");
    if (!jpeg && !endsWith(out, ".bmp"))
        throw UsageError("-o takes a .jpg or a .bmp file");
    PlayTime at{};
    char tail = 0;
    // The trailing %c catches anything after the seconds. A clean time fills six fields, while
    // "hh:mm:ssX" fills seven and is rejected.
    if (std::sscanf(args.Text("--at").c_str(), "%d-%d-%d %d:%d:%d%c", &at.year, &at.month, &at.day, &at.hour,
                    &at.minute, &at.second, &tail) != 6)
        throw UsageError("--at takes \"YYYY-MM-DD hh:mm:ss\"");

    CMulPlay engine;
    // Init takes the folder, and OpenMulFile must follow it before any play call. Either failing
    // means the folder holds nothing playable.
    if (!engine.Init(args.Positional()[0].c_str(), nullptr, 0, 0, nullptr) || !engine.OpenMulFile())
        throw std::runtime_error("no recordings in " + args.Positional()[0]);
    // The engine takes one window handle per channel. The vector owns the four headless windows
    // and keeps them alive past StopPlay.
    std::vector<std::unique_ptr<ql::HeadlessWindow>> windows;
    QL_HWND handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        windows.push_back(std::make_unique<ql::HeadlessWindow>());
        handles[i] = windows.back()->handle();
    }
    // Play is paused at once so that pictures advance only through PlayOneByOne below.
    if (!engine.StartPlay(handles) || !engine.Pause(1))
        throw std::runtime_error("playback does not start");
    if (!engine.SetFilePlayTimePos(at, 0))
        throw std::runtime_error("no recording at the --at time");
    // Wanted time in microseconds, on the same scale as LastFrameUs; the loop compares the two.
    const int64_t wantedUs = PlayTimeToSeconds(at) * 1000000;
    const int master = engine.MasterChannel();
    // Steps until the master channel's last picture reaches the wanted moment, the step limit runs
    // out, or a step fails.
    for (int i = 0; i < kMaxSteps && engine.LastFrameUs(master) < wantedUs; ++i)
        if (!engine.PlayOneByOne())
            break;
    // A negative time means the chosen slot has decoded no picture yet.
    if (engine.LastFrameUs(slot) < 0)
        throw std::runtime_error("channel " + std::to_string(slot + 1) + " shows no picture at that moment");
    if (jpeg) {
        if (engine.CaptureImage(slot, out.c_str(), kJpegQuality, 0, 0) != 1)
            throw std::runtime_error("cannot write \"" + out + "\"");
    } else {
        std::vector<uint8_t> pixels(static_cast<size_t>(kMaxSide) * kMaxSide * 3);
        // size goes in as the buffer's capacity; width and height come back filled.
        int32_t size = static_cast<int32_t>(pixels.size()), width = 0, height = 0;
        if (engine.CaptureVideoImage(slot, pixels.data(), &size, &width, &height, 1) != 1)
            throw std::runtime_error("no picture at that moment");
        if (QL_Save2BMPFile(out.c_str(), pixels.data(), 0, width, height) != 1)
            throw std::runtime_error("cannot write \"" + out + "\"");
    }
    // The printed time is the slot's last picture, cut to whole seconds. It can differ from --at
    // when the stepping stopped early.
    const PlayTime shown = PlayTimeFromSeconds(engine.LastFrameUs(slot) / 1000000);
    std::printf("%s\t%04d-%02d-%02d %02d:%02d:%02d\n", out.c_str(), shown.year, shown.month, shown.day, shown.hour,
                shown.minute, shown.second);
    engine.StopPlay();
    return 0;
}

} // namespace orx
