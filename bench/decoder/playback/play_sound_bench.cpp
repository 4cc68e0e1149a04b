// Sound over a long play: a generated recording (with its G.726 voice) is played
// through the single-file engine with sound on, into SDL's disk audio driver.
// Prints the length of the sound the device wrote against the recording's
// length (the reference, in the same run), the blocks the device found the ring
// dry after the first second, and the most sound the ring held.
//
// Goal: length within 0.1 % of the recording, no underrun after the first
// second, the ring's fill bounded.
//
// Usage: bench_play_sound [--seconds N] (default 600)
#include "LongRecording.h"

#include "audio/WaveOutDevice.h"
#include "playback/CAVFileProce.h"
#include "stream/CChDecoder.h"

#include "ql/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<bool> g_ended{false};

struct Surface {
    static void post(void *, uint32_t msg, intptr_t, intptr_t lparam)
    {
        if (msg == 0x0500 && lparam != 0)
            g_ended = true;
    }
    static int clientSize(void *, int *w, int *h)
    {
        *w = 352;
        *h = 288;
        return 1;
    }
    static int yuv(void *) { return 1; }
    static void present(void *, const QL_FRAME *, int, int, int, int) {}
};

} // namespace

int main(int argc, char **argv)
{
    const bench::LongRecording recording(argc, argv, "bench_play_sound");
    const double seconds = recording.Seconds();
    const std::string path = recording.Path();
    const std::string played = recording.File("played.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);

    static const QL_WINDOW_OPS ops = {&Surface::post, &Surface::clientSize, &Surface::yuv, &Surface::present};
    QL_HWND window = ql_window_create(&ops, nullptr);
    int64_t underrunsAfterStart = 0, blocks = 0, mostQueued = 0;
    int bytesPerSecond = 0;
    {
        CAVFileProce engine;
        int32_t channels = 1;
        if (engine.OpenEx(path.c_str(), &channels) != 1)
            return 1;
        engine.RegistPlayInfoMsg(window, 0x0500);
        engine.OpenSound();
        CChDecoder *d = engine.Decoder(0);
        engine.StartPlay(window);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int64_t underrunsAtStart = d->Wave().Underruns();
        while (!g_ended && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds + 30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            mostQueued = std::max<int64_t>(mostQueued, d->Audio().UsedBytes());
        }
        // The end is reported when the last picture is shown; the sound of the
        // last frames is still in the ring and the device.
        while (d->Audio().UsedBytes() > 0 && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds + 35))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        underrunsAfterStart = d->Wave().Underruns() - underrunsAtStart;
        blocks = d->Wave().OutputBlocks();
        const WaveOutDevice::WaveFormat *format = WaveOutDevice::Format(CChDecoder::WaveFormatOf(6, 12));
        bytesPerSecond = format ? format->samplesPerSec * format->channels * 2 : 16000;
        engine.StopPlay();
        engine.CloseSound();
        engine.Close();
    }
    ql_window_destroy(window);
    const double soundSeconds = double(std::filesystem::file_size(played)) / bytesPerSecond;
    std::printf("recording %9.3f s  sound written %9.3f s  (%+.3f %%)  blocks %lld  underruns after 1 s %lld  "
                "most queued %lld bytes (%.2f s)\n",
                seconds, soundSeconds, (soundSeconds / seconds - 1) * 100, static_cast<long long>(blocks),
                static_cast<long long>(underrunsAfterStart), static_cast<long long>(mostQueued),
                double(mostQueued) / bytesPerSecond);
    return 0;
}
