// orx play FILE --headless [--from SECONDS] [--until SECONDS]
// Plays a recording through the library's exports into a window without a
// screen. Prints one line per presented picture: milliseconds since the start
// of play, the frame's time stamp in microseconds, the channel, the frame's date
// and time (tab-separated); and each play-information message as a line
// starting with '#'.
#include "args.h"
#include "commands.h"
#include "file_player.h"
#include "recording_input.h"

#include "recording/PlayTime.h"

#include "ql/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace orx {

namespace {

constexpr uint32_t kPlayInfoMsg = 0x0400 + 0x101;

class PrintingWindow {
public:
    PrintingWindow(const FilePlayer &player, int channel, int64_t untilUs)
        : m_player(player), m_channel(channel), m_untilUs(untilUs), m_start(std::chrono::steady_clock::now())
    {
        static const QL_WINDOW_OPS ops = {&PrintingWindow::Post, &PrintingWindow::Size, &PrintingWindow::Yuv,
                                          &PrintingWindow::Present};
        m_handle = ql_window_create(&ops, this);
    }
    ~PrintingWindow() { ql_window_destroy(m_handle); }
    QL_HWND Handle() const { return m_handle; }

    // Until the end of the file was reported or the --until time was passed.
    void WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_done; });
    }

private:
    int64_t ElapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
            .count();
    }
    void Finish()
    {
        m_done = true;
        m_changed.notify_all();
    }
    static void Post(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam)
    {
        auto *self = static_cast<PrintingWindow *>(ctx);
        std::lock_guard<std::mutex> lock(self->m_lock);
        if (msg == kPlayInfoMsg && lparam != 0) {
            // The end of the file: the engine's end value and its end record.
            const auto *record = reinterpret_cast<const PlayTime *>(lparam);
            std::printf("#\t%lld\tend\t%lld\t%04d-%02d-%02d %02d:%02d:%02d\n",
                        static_cast<long long>(self->ElapsedMs()), static_cast<long long>(wparam), record->year,
                        record->month, record->day, record->hour, record->minute, record->second);
            self->Finish();
        } else {
            std::printf("#\t%lld\tmessage 0x%x\t%lld\t%lld\n", static_cast<long long>(self->ElapsedMs()), msg,
                        static_cast<long long>(wparam), static_cast<long long>(lparam));
        }
        std::fflush(stdout);
    }
    static int Size(void *, int *w, int *h)
    {
        *w = 704;
        *h = 576;
        return 1;
    }
    static int Yuv(void *) { return 1; }
    static void Present(void *ctx, const QL_FRAME *, int, int, int, int)
    {
        auto *self = static_cast<PrintingWindow *>(ctx);
        std::lock_guard<std::mutex> lock(self->m_lock);
        if (self->m_done)
            return;
        const int64_t stamp = self->m_player.LastFrameUs();
        if (self->m_untilUs >= 0 && stamp > self->m_untilUs) {
            self->Finish();
            return;
        }
        // The frame's date and time: the recording's start and the time stamp.
        const PlayTime at =
            PlayTimeFromSeconds(PlayTimeToSeconds(self->m_player.StartTime()) + (stamp > 0 ? stamp / 1000000 : 0));
        std::printf("%lld\t%lld\t%d\t%s\n", static_cast<long long>(self->ElapsedMs()), static_cast<long long>(stamp),
                    self->m_channel, FormatPlayTime(at).c_str());
    }

    const FilePlayer &m_player;
    const int m_channel;
    const int64_t m_untilUs;
    const std::chrono::steady_clock::time_point m_start;
    QL_HWND m_handle = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false; // guarded by m_lock
};

} // namespace

int PlayCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--headless"}, {"--from", "--until"});
    if (args.Positional().size() != 1)
        throw UsageError("play needs one FILE");
    if (!args.Has("--headless"))
        throw UsageError("play runs only --headless");
    const double from = args.Number("--from", 0, 0, 1e9);
    const double until = args.Number("--until", -1, 0, 1e9);
    if (args.Has("--until") && until < from)
        throw UsageError("--until lies before --from");

    FilePlayer player(args.Positional()[0]);
    if (from > player.LengthSeconds())
        throw UsageError("--from lies after the end of the recording");
    PrintingWindow window(player, 0, args.Has("--until") ? static_cast<int64_t>(until * 1e6) : -1);
    QL_RegistFilePlayInfoMsg(player.Handle(), window.Handle(), kPlayInfoMsg, 0);
    if (from > 0 && !player.Seek(from))
        throw std::runtime_error("cannot seek to the --from time");
    if (QL_FileStartPlay(player.Handle(), window.Handle()) != 1)
        throw std::runtime_error("playback does not start");
    window.WaitForEnd();
    QL_FileStopPlay(player.Handle());
    return 0;
}

} // namespace orx
