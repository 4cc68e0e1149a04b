// orx snapshot FILE --at SECONDS -o OUT.jpg|OUT.bmp [--channel N]
// Opens a recording through the library's exports, moves to the frame shown at
// that moment and writes it (QL_CaptureVideoImage): a BMP through
// QL_Save2BMPFile, a JPEG at quality 90 like the snapshots of folders.
#include "args.h"
#include "commands.h"
#include "file_player.h"

#include "video/capture/JpegSnapshot.h"

#include "ql/headless_window.h"

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orx {

namespace {
// The frames of one second at the highest rate recorders use, and some.
constexpr int kMaxSteps = 400;
constexpr int kMaxSide = 4096;
// The reader stamps the first frame of a recording at 1 ms.
constexpr int64_t kFirstStampUs = 1000;
constexpr int kJpegQuality = 90;

bool endsWith(const std::string &s, const char *suffix)
{
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
} // namespace

int SnapshotCommand(const std::vector<std::string> &words)
{
    std::vector<std::string> normalised;
    for (const std::string &w : words)
        normalised.push_back(w == "-o" ? "--output" : w);
    const Args args(normalised, {}, {"--at", "--output", "--channel"});
    if (args.Positional().size() != 1)
        throw UsageError("snapshot needs one FILE");
    if (!args.Has("--at") || !args.Has("--output"))
        throw UsageError("snapshot needs --at SECONDS and -o OUT.jpg or OUT.bmp");
    const double at = args.Number("--at", 0, 0, 1e9);
    const long channel = args.Integer("--channel", 0, 0, 3);
    const std::string out = args.Text("--output");
    const bool jpeg = endsWith(out, ".jpg") || endsWith(out, ".jpeg");
    if (!jpeg && !endsWith(out, ".bmp"))
        throw UsageError("-o takes a .jpg or a .bmp file");

    FilePlayer player(args.Positional()[0]);
    if (at > player.LengthSeconds())
        throw UsageError("--at lies after the end of the recording");
    ql::HeadlessWindow window;
    if (QL_FileStartPlay(player.Handle(), window.handle()) != 1)
        throw std::runtime_error("playback does not start");
    QL_PausePlay(player.Handle(), 1);
    if (!player.Seek(at))
        throw std::runtime_error("cannot seek to the --at time");
    // The seek shows the key frame before the moment; step on past it, and back
    // to the last frame that begins at or before it.
    const int64_t wantedUs = static_cast<int64_t>(at * 1e6) + kFirstStampUs;
    for (int i = 0; i < kMaxSteps && player.LastFrameUs() <= wantedUs; ++i) {
        const int64_t before = player.LastFrameUs();
        if (QL_FilePlayOneByOne(player.Handle()) != 1 || player.LastFrameUs() == before)
            break;
    }
    int64_t shownUs = player.LastFrameUs();
    if (shownUs > wantedUs && QL_FilePlayOneByOneBack(player.Handle()) == 1)
        shownUs = -1; // the frame before; its time is not reported by stepping back
    std::vector<uint8_t> pixels(static_cast<size_t>(kMaxSide) * kMaxSide * 3);
    int32_t size = static_cast<int32_t>(pixels.size());
    int32_t width = 0, height = 0;
    // Rows bottom-up for a BMP, top-down for a JPEG.
    if (QL_CaptureVideoImage(player.Handle(), static_cast<int32_t>(channel), pixels.data(), &size, &width, &height,
                             jpeg ? 0 : 1) != 1 ||
        width <= 0 || height <= 0)
        throw std::runtime_error("no picture at that moment");
    if (jpeg) {
        // The capture holds blue, green, red; the JPEG writer takes red first.
        for (size_t i = 0; i + 2 < static_cast<size_t>(width) * static_cast<size_t>(height) * 3; i += 3)
            std::swap(pixels[i], pixels[i + 2]);
        if (!ql::writeJpegRgb(out, pixels.data(), width, height, kJpegQuality))
            throw std::runtime_error("cannot write \"" + out + "\"");
    } else if (QL_Save2BMPFile(out.c_str(), pixels.data(), 0, width, height) != 1) {
        throw std::runtime_error("cannot write \"" + out + "\"");
    }
    std::printf("%s\t%dx%d\n", out.c_str(), width, height);
    return 0;
}

} // namespace orx
