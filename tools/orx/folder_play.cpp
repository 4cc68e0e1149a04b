// orx play DIR --headless [--at "YYYY-MM-DD hh:mm:ss"] [--speed N] [--channels LIST]
//                         [--until SECONDS]
// Plays a recording folder or disk through a multi-file engine, up to four
// channels in step, into windows without a screen. One line per presented
// picture: milliseconds since the start of play, the frame's time in
// microseconds since 1970, the channel (1-4) and the frame's date and time; play
// information as lines starting with '#'. Ends at the end of the last recording
// or SECONDS after the start.
#include "args.h"
#include "commands.h"
#include "recording_input.h"

#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include "ql/window.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace orx {

namespace {

// Info message numbers registered with the engine for file and folder play; Post uses them to
// label its lines, and kFileMsg to spot the end of play.
constexpr uint32_t kFileMsg = 0x0400 + 0x102;
constexpr uint32_t kFolderMsg = 0x0400 + 0x103;

// State shared by FolderPlayCommand and the window callbacks: lock serialises output lines and
// done, engine is set only while playback runs, and start is reset just before StartPlay so times
// count from the start of play.
struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false; // guarded by lock
    std::atomic<CMulPlay *> engine{nullptr};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    int64_t ElapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }
};

class ChannelWindow {
public:
    ChannelWindow(Shared &shared, int slot) : m_shared(shared), m_slot(slot)
    {
        // One static table serves every window; the context passed with it is this, so each
        // callback finds its own slot.
        static const QL_WINDOW_OPS ops = {&ChannelWindow::Post, &ChannelWindow::Size, &ChannelWindow::Yuv,
                                          &ChannelWindow::Present};
        m_handle = ql_window_create(&ops, this);
    }
    ~ChannelWindow() { ql_window_destroy(m_handle); }
    QL_HWND Handle() const { return m_handle; }

private:
    static void Post(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam)
    {
        auto *self = static_cast<ChannelWindow *>(ctx);
        std::lock_guard<std::mutex> lock(self->m_shared.lock);
        std::printf("#\t%lld\t%s\t%lld\t%lld\n", static_cast<long long>(self->m_shared.ElapsedMs()),
                    msg == kFileMsg ? "file" : msg == kFolderMsg ? "folder" : "message", static_cast<long long>(wparam),
                    static_cast<long long>(lparam));
        std::fflush(stdout);
        // A file message with wparam and lparam both -1 marks the end of play and wakes the
        // waiting FolderPlayCommand.
        if (msg == kFileMsg && wparam == -1 && lparam == -1) {
            self->m_shared.done = true;
            self->m_shared.changed.notify_all();
        }
    }
    // Every window reports a fixed size of 704 x 576.
    static int Size(void *, int *w, int *h)
    {
        *w = 704;
        *h = 576;
        return 1;
    }
    static int Yuv(void *) { return 1; }
    static void Present(void *ctx, const QL_FRAME *, int, int, int, int)
    {
        auto *self = static_cast<ChannelWindow *>(ctx);
        // The engine pointer is null outside play, so pictures presented then print nothing; so
        // does a slot with no frame time yet (-1).
        const CMulPlay *engine = self->m_shared.engine;
        const int64_t frameUs = engine ? engine->LastFrameUs(self->m_slot) : -1;
        if (frameUs < 0)
            return;
        // The date shown drops the microseconds: 1000001500000 us gives 1000001 s.
        const PlayTime at = PlayTimeFromSeconds(frameUs / 1000000);
        std::lock_guard<std::mutex> lock(self->m_shared.lock);
        // Once done is set, late pictures print nothing, so output ends where the wait ended.
        if (self->m_shared.done)
            return;
        std::printf("%lld\t%lld\t%d\t%s\n", static_cast<long long>(self->m_shared.ElapsedMs()),
                    static_cast<long long>(frameUs), self->m_slot + 1, FormatPlayTime(at).c_str());
    }

    Shared &m_shared;
    const int m_slot;
    QL_HWND m_handle = nullptr;
};

bool parseDateTime(const std::string &text, PlayTime *out)
{
    PlayTime t{};
    char tail = 0;
    // The %c catches any text after the seconds, which makes the count 7 and rejects the text.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &tail) != 6)
        return false;
    // Checks each field's range only, so day 31 passes in any month.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59)
        return false;
    *out = t;
    return true;
}

} // namespace

bool NamesFolder(const std::vector<std::string> &words)
{
    // The first word not starting with -- decides whether play goes to the folder engine.
    for (const std::string &w : words)
        if (w.rfind("--", 0) != 0)
            return std::filesystem::is_directory(w);
    return false;
}

int FolderPlayCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--headless"}, {"--at", "--speed", "--channels", "--until"});
    if (args.Positional().size() != 1)
        throw UsageError("play needs one FILE or DIR");
    if (!args.Has("--headless"))
        throw UsageError("play runs only --headless");
    // The default 0 leaves the engine's speed as it is; SetSpeed is called only for the other
    // values from -4 to 4.
    const long speed = args.Integer("--speed", 0, -4, 4);
    // The fallback -1 lies outside the range and means no time limit in the wait below.
    const double until = args.Number("--until", -1, 0, 1e9);
    // Bit i selects channel i + 1, so "1,3" gives 0b0101; a list with no digits leaves the mask at
    // 0.
    int channelMask = 0xF;
    if (args.Has("--channels")) {
        channelMask = 0;
        for (char c : args.Text("--channels")) {
            if (c >= '1' && c <= '4')
                channelMask |= 1 << (c - '1');
            else if (c != ',')
                throw UsageError("--channels takes a list of channels 1-4, as 1,3");
        }
    }
    PlayTime at{};
    if (args.Has("--at") && !parseDateTime(args.Text("--at"), &at))
        throw UsageError("--at takes \"YYYY-MM-DD hh:mm:ss\"");

    CMulPlay engine;
    if (!engine.Init(args.Positional()[0].c_str(), nullptr, 0, 0, nullptr))
        throw std::runtime_error("no recordings in " + args.Positional()[0]);
    Shared shared;
    // All four windows exist, but only selected channels get a handle; the others are passed as
    // null.
    std::array<std::unique_ptr<ChannelWindow>, 4> windows;
    QL_HWND handles[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        windows[static_cast<size_t>(i)] = std::make_unique<ChannelWindow>(shared, i);
        if (channelMask & (1 << i))
            handles[i] = windows[static_cast<size_t>(i)]->Handle();
    }
    // A separate window, at slot 0, takes the engine's play information messages.
    ChannelWindow target(shared, 0);
    engine.RegistFilePlayInfoMsg(target.Handle(), kFileMsg, 0);
    engine.RegistFolderPlayInfoMsg(target.Handle(), kFolderMsg, 0);
    if (!engine.OpenMulFile())
        throw std::runtime_error("cannot open the first recordings of " + args.Positional()[0]);
    if (args.Has("--at") && !engine.SetFilePlayTimePos(at, 0))
        throw std::runtime_error("no recording at or after the --at time");
    if (speed != 0)
        engine.SetSpeed(static_cast<int32_t>(speed));
    // Published just before StartPlay so that Present can read frame times.
    shared.engine = &engine;
    shared.start = std::chrono::steady_clock::now();
    if (!engine.StartPlay(handles))
        throw std::runtime_error("playback does not start");
    {
        std::unique_lock<std::mutex> lock(shared.lock);
        // SECONDS becomes milliseconds, 2.5 giving 2500; the predicate ends the wait early when
        // play ends and guards against spurious wakeups.
        if (until >= 0)
            shared.changed.wait_for(lock, std::chrono::milliseconds(static_cast<int64_t>(until * 1000)),
                                    [&] { return shared.done; });
        else
            shared.changed.wait(lock, [&] { return shared.done; });
        // Set under the lock so that pictures presented while stopping print nothing.
        shared.done = true;
    }
    engine.StopPlay();
    // Cleared only after StopPlay returns and before Close, so Present sees either a playing
    // engine or none.
    shared.engine = nullptr;
    engine.Close();
    return 0;
}

} // namespace orx
