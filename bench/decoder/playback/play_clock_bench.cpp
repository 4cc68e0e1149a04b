// How exactly playback keeps the recording's time: a generated recording is
// played through the single-file engine at speeds 0, 1 (x2) and 2 (x4), and
// pushed live at 25 pictures a second into a type 6 channel decoder. For each,
// the drift of presentation time against recording time in parts per million:
//
//   drift = (wall time from first to last picture) / (recording time between
//            them / 2^speed) - 1
//
// The reference is the recording's own time line, read in the same run. Goal:
// under 1000 ppm at every speed.
//
// Usage: bench_play_clock [--seconds N] (default 600: ten minutes of recording)
#include "LongRecording.h"

#include "playback/CAVFileProce.h"
#include "recording/CQLAsfFile.h"
#include "recording/MediaFrame.h"
#include "recording/PlayTime.h"
#include "stream/CChDecoder.h"
#include "stream/StreamTags.h"

#include "QUOLAN_Decoder.h"
#include "ql/window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count(); }

// Presents: the wall time of each picture and the time stamp the frame
// callback gave just before it.
class Timeline {
public:
    Timeline()
    {
        static const QL_WINDOW_OPS ops = {nullptr, &Timeline::Size, &Timeline::Yuv, &Timeline::Present};
        m_window = ql_window_create(&ops, this);
    }
    ~Timeline() { ql_window_destroy(m_window); }
    QL_HWND Window() const { return m_window; }

    static void OnFrame(void *user, const void *info, const char *, uint32_t channelWord, uint32_t tagBase)
    {
        const uint32_t videoBases[] = {QL_TAG_VIDEO_KEY & 0xFFFFFF00u, QL_TAG_VIDEO & 0xFFFFFF00u};
        if (!info || (channelWord >> 24) != 1 || (tagBase != videoBases[0] && tagBase != videoBases[1]))
            return;
        const auto *t = static_cast<const PlayTime *>(info);
        static_cast<Timeline *>(user)->m_nStampUs = PlayTimeToSeconds(*t) * 1000000 + t->usec_low;
    }

    struct Point {
        int64_t wallUs, stampUs;
    };
    std::vector<Point> Points()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_points;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_points.size();
    }

private:
    static int Size(void *, int *w, int *h)
    {
        *w = 352;
        *h = 288;
        return 1;
    }
    static int Yuv(void *) { return 1; }
    static void Present(void *ctx, const QL_FRAME *, int, int, int, int)
    {
        auto *self = static_cast<Timeline *>(ctx);
        std::lock_guard<std::mutex> g(self->m_lock);
        self->m_points.push_back({NowUs(), self->m_nStampUs});
    }

    QL_HWND m_window = nullptr;
    std::atomic<int64_t> m_nStampUs{-1};
    std::mutex m_lock;
    std::vector<Point> m_points;
};

void Report(const char *what, std::vector<Timeline::Point> points, int speed)
{
    // Stopping shows the last picture again: the line ends where its time was first reached.
    while (points.size() > 2 && points[points.size() - 2].stampUs == points.back().stampUs)
        points.pop_back();
    if (points.size() < 2) {
        std::printf("%-22s no pictures\n", what);
        return;
    }
    if (std::getenv("ORX_BENCH_GAPS"))
        for (size_t i = 1; i < points.size() && i < 200; ++i)
            std::printf("%lld/%lld ", static_cast<long long>(points[i].wallUs - points[i - 1].wallUs),
                        static_cast<long long>(points[i].stampUs - points[i - 1].stampUs));
    const Timeline::Point &a = points.front(), &b = points.back();
    const double wall = double(b.wallUs - a.wallUs);
    const double recorded = double(b.stampUs - a.stampUs) / double(1 << speed);
    const double ppm = (wall / recorded - 1.0) * 1e6;
    std::printf("%-22s %6zu pictures  recording %9.3f s  wall %9.3f s  mean gap %6.2f ms  drift %+8.0f ppm\n", what,
                points.size(), recorded / 1e6, wall / 1e6, wall / 1e3 / double(points.size() - 1), ppm);
}

void PlayFile(const std::string &path, int speed, double seconds)
{
    Timeline timeline;
    CAVFileProce engine;
    int32_t channels = 1;
    if (engine.OpenEx(path.c_str(), &channels) != 1) {
        std::printf("cannot open %s\n", path.c_str());
        return;
    }
    DecoderParameterBlock params{0, 4}; // every picture at every speed
    engine.SetDecoderParameter(params);
    engine.SetFrameCallBack(&timeline, &Timeline::OnFrame);
    engine.SetSpeed(speed);
    engine.StartPlay(timeline.Window());
    const auto until = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6 / (1 << speed)));
    std::this_thread::sleep_until(until + std::chrono::milliseconds(500));
    engine.StopPlay();
    char what[64];
    std::snprintf(what, sizeof what, "file, speed %d (x%d)", speed, 1 << speed);
    Report(what, timeline.Points(), speed);
}

void PushLive(const std::string &path)
{
    CQLAsfFile reader;
    int channels = 1;
    if (!reader.Open(path.c_str(), &channels, nullptr))
        return;
    Timeline timeline;
    CChDecoder decoder(6, 12);
    if (!decoder.Init())
        return;
    decoder.SetNoCatchUp(true);
    decoder.SetWindow(timeline.Window());
    decoder.SetFrameCallBack(&timeline, &Timeline::OnFrame);
    decoder.StartThread();
    // The recorder's pace: every video frame pushed 40 ms after the one before,
    // with the frames between them (sound, side data).
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    const auto start = Clock::now();
    int64_t pictures = 0;
    for (;;) {
        int length = 0;
        const int r = reader.ReadFrame(buffer.data(), buffer.size(), &length);
        if (r == 0)
            break;
        MediaFrameHeader h;
        if (r != 1 || !ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h))
            continue;
        if (h.tag == kFrameVideoKey || h.tag == kFrameVideo)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * pictures++));
        const uint8_t *payload = buffer.data() + kMediaFrameHeaderSize;
        if (h.tag == kFrameAudio)
            decoder.InputAudio(payload, static_cast<int>(h.payloadSize()));
        else
            decoder.PutFrame(payload, static_cast<int>(h.payloadSize()), h.tag, static_cast<uint64_t>(h.timestampUs));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    decoder.StopThread();
    Report("live type 6, 25 fps", timeline.Points(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::LongRecording recording(argc, argv, "bench_play_clock");
    for (int speed = 0; speed <= 2; ++speed)
        PlayFile(recording.Path(), speed, recording.Seconds());
    PushLive(recording.Path());
    return 0;
}
