// orx convert FILE -o OUT.avi [--no-audio] [--rate N]
// Converts a recording to AVI through the library's exports, one file per channel
// (the first under OUT, channel n > 1 under OUT_n.avi), with a progress bar when
// standard error is a terminal. Ctrl-C stops the conversion; nothing is left.
#include "args.h"
#include "commands.h"

#include "QUOLAN_Decoder.h"
#include "convert/AviConversion.h"
#include "convert/CAviFile.h"

#include "ql/headless_window.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace orx {

namespace {

namespace fs = std::filesystem;

// Message number under which the library posts progress to the headless window; the loop in
// ConvertCommand skips every other message.
constexpr uint32_t kProgressMessage = QL_WM_USER + 1;
constexpr int kBarWidth = 40;

// Set by the signal handler and polled by the conversion loop; an atomic store is all the handler
// does.
std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted = true; }

// Until destroyed, SIGINT and SIGTERM ask the conversion to stop instead of
// ending the process with its output half written.
class InterruptGuard {
public:
    InterruptGuard()
    {
        struct sigaction sa{};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        // The previous actions are saved so the destructor can put them back once the conversion
        // returns or throws.
        sigaction(SIGINT, &sa, &m_oldInt);
        sigaction(SIGTERM, &sa, &m_oldTerm);
    }
    ~InterruptGuard()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }

private:
    struct sigaction m_oldInt{}, m_oldTerm{};
};

// Redraws one line in place with a carriage return, and only when the percentage changes; 50%
// draws 20 '#' and 20 '.'.
class ProgressBar {
public:
    explicit ProgressBar(bool shown) : m_bShown(shown) {}
    ~ProgressBar() { Done(); }
    void Show(int percent)
    {
        if (!m_bShown || percent == m_nLast) return;
        m_nLast = percent;
        const int filled = percent * kBarWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(kBarWidth - filled), '.').c_str(), percent);
        std::fflush(stderr);
    }
    void Done()
    {
        // Ends the line only if something was drawn, then resets, so the destructor's second call
        // prints nothing.
        if (m_bShown && m_nLast >= 0) std::fputc('\n', stderr);
        m_nLast = -1;
    }

private:
    bool m_bShown;
    int m_nLast = -1;
};

// Closes the library handle when ConvertCommand returns or throws.
struct AviHandle {
    QL_HAVI h = QL_OpenAviHandle();
    ~AviHandle() { QL_CloseAviHandle(h); }
};

// Checks the request before the library starts: the source exists, is not a folder and has a type
// CAviFile::ForSource accepts; the output's folder exists, and the output is neither a folder nor
// the source itself.
void CheckRequest(const std::string &source, const std::string &output)
{
    std::error_code ec;
    const fs::file_status status = fs::status(source, ec);
    if (ec || !fs::exists(status)) throw std::runtime_error("cannot convert " + source + ": no such file");
    if (fs::is_directory(status)) throw std::runtime_error("cannot convert " + source + ": it is a folder");
    if (!ql::CAviFile::ForSource(source))
        throw std::runtime_error("cannot convert " + source +
                                 ": only .asf, .sgf, .stm, .atm, .mad, .car and .m65 recordings convert");
    const fs::path parent = fs::path(output).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        throw std::runtime_error("cannot write " + output + ": the folder " + parent.string() + " does not exist");
    if (fs::is_directory(output, ec)) throw std::runtime_error("cannot write " + output + ": it is a folder");
    // Only an output that already exists can be the same file as the source.
    if (fs::exists(output, ec) && fs::equivalent(source, output, ec))
        throw std::runtime_error("cannot write " + output + ": it is the recording being converted");
}

} // namespace

int ConvertCommand(const std::vector<std::string> &words)
{
    std::vector<std::string> normalised;
    // Args knows only options starting with --, so -o is rewritten to --output first.
    for (const std::string &w : words) normalised.push_back(w == "-o" ? "--output" : w);
    const Args args(normalised, {"--no-audio"}, {"--output", "--rate"});
    if (args.Positional().size() != 1) throw UsageError("convert needs one FILE");
    if (!args.Has("--output")) throw UsageError("convert needs -o OUT.avi");
    const std::string source = args.Positional()[0];
    const std::string output = args.Text("--output");
    if (output.empty()) throw UsageError("convert needs -o OUT.avi");
    // Without --rate the fallback 0 is passed on, although 0 lies outside 1 to 30.
    const long rate = args.Integer("--rate", 0, 1, 30);
    CheckRequest(source, output);

    AviHandle avi;
    if (!avi.h) throw std::runtime_error("the decoder library cannot start a conversion");
    ql::HeadlessWindow window;
    // From here until return or throw, SIGINT and SIGTERM only set g_interrupted.
    InterruptGuard interrupts;
    int32_t channels = 0;
    // The library reports success as 1 and fills channels, which bounds the listing of outputs
    // below.
    if (QL_StartChangeAviEx(avi.h, source.c_str(), &channels, output.c_str(), window.handle(), kProgressMessage,
                            static_cast<int32_t>(rate), 0, args.Has("--no-audio") ? 0 : 1, 0) != 1)
        throw std::runtime_error("cannot convert " + source + ": not a readable recording");

    ProgressBar bar(::isatty(STDERR_FILENO) == 1);
    size_t seen = 0;
    bool failed = false, finished = false;
    while (!finished) {
        if (g_interrupted) {
            QL_StopChangeAvi(avi.h);
            bar.Done();
            throw std::runtime_error("conversion stopped; nothing was written");
        }
        // Waits up to 100 ms for a message beyond those already seen, so an interrupt is noticed
        // within about that time; messages() returns every message so far, and seen keeps each
        // from being handled twice.
        window.wait_for_messages(seen + 1, 100);
        const std::vector<ql::PostedMessage> messages = window.messages();
        for (; seen < messages.size(); ++seen) {
            const ql::PostedMessage &m = messages[seen];
            if (m.msg != kProgressMessage) continue;
            // wparam -1 marks a failure and lparam is the percentage; 100 or more ends the loop
            // once the rest of this batch is read.
            failed = failed || m.wparam == -1;
            finished = finished || m.lparam >= 100;
            bar.Show(static_cast<int>(m.lparam));
        }
    }
    bar.Done();
    if (failed)
        throw std::runtime_error("cannot convert " + source +
                                 ": the recording could not be read to its end, or an output could not be written");
    // Prints only the per-channel outputs that exist, named by ChannelOutputPath.
    for (int i = 0; i < channels; ++i) {
        const std::string path = ql::AviConversion::ChannelOutputPath(output, i);
        std::error_code ec;
        if (fs::exists(path, ec)) std::printf("%s\n", path.c_str());
    }
    return 0;
}

} // namespace orx
