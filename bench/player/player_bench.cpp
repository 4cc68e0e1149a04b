// The player playing a generated four-camera disk, against the decoder library
// playing the same disk into headless windows in the same run: time from the
// open to the first picture in all four windows, CPU in percent of one core
// over the measured seconds, and the process's peak memory. The ratio of the
// two CPU figures is what the player's windows cost on top of decoding.
//
// Usage: bench_player [--seconds N] (default 20)
#include "CClientDlg.h"
#include "PlayerStyle.h"

#include "ql/headless_window.h"

#include "QUOLAN_Decoder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

using namespace orx::player;

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Peak resident memory from the VmHWM line, in kB. For a line "VmHWM:   12345 kB", stol skips the
// spaces after the six-character tag and stops at " kB", giving 12345. Returns 0 when no such line
// is found.
long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Waits by running a nested Qt event loop rather than sleeping, so the player's timers, painting
// and queued signals keep being processed meanwhile.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double firstPictureMs = 0;
    double cpuPercent = 0;
};

// The library alone: the disk opened and played into four headless windows.
Figures PlayHeadless(const std::string &disk, int seconds)
{
    Figures f;
    std::vector<std::unique_ptr<ql::HeadlessWindow>> windows;
    QL_HWND handles[4];
    for (int i = 0; i < 4; ++i) {
        windows.push_back(std::make_unique<ql::HeadlessWindow>(640, 400, false));
        handles[i] = windows.back()->handle();
    }
    // The clock starts before the decoder is set up, so the first-picture time includes opening
    // the disk.
    const auto start = std::chrono::steady_clock::now();
    FolderSearchParameters search{};
    search.FindDirLevel = 1;
    QL_HDECODER h = QL_InitMulFileDecoder(disk.c_str(), "", 0, 1, 1, &search);
    QL_SetSelectIndexItem(h, 0, 1);
    if (!h || !QL_OpenMulFile(h) || !QL_MulFileStartPlay(h, handles, 4)) {
        std::fprintf(stderr, "the library could not play %s\n", disk.c_str());
        std::exit(1);
    }
    // Polls every 2 ms until each of the four windows has presented at least one picture.
    for (;;) {
        bool all = true;
        for (auto &w : windows) all &= w->present_count() > 0;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    f.firstPictureMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu0 = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // CPU seconds over measured seconds: 5 s of CPU in 20 s gives 25 %, counting every thread of
    // the process.
    f.cpuPercent = (CpuSeconds() - cpu0) / seconds * 100;
    QL_MulFileStopPlay(h);
    QL_CloseFileDecoder(h);
    return f;
}

// The player's main window opening the disk as "..." does and playing it.
Figures PlayInPlayer(const QString &disk, int seconds)
{
    Figures f;
    PlayerStart start;
    start.arguments = {"ORX_Player"};
    CClientDlg window(std::move(start));
    window.resize(1440, 900);
    window.show();
    // Lets the freshly shown window settle before timing begins.
    Wait(200);
    QElapsedTimer timer;
    timer.start();
    window.OpenChosen(OpenMode::Directory, disk);
    while (window.Controller().IsOpening()) Wait(1);
    window.Controller().Play();
    // Waits through the event loop rather than sleeping, since the windows only present while
    // events are processed.
    for (;;) {
        bool all = true;
        for (int i = 0; i < 4; ++i) all &= window.Video(i).Surface().PresentCount() > 0;
        if (all) break;
        Wait(1);
    }
    f.firstPictureMs = timer.nsecsElapsed() / 1e6;
    const double cpu0 = CpuSeconds();
    // Measured as Wait rather than sleep, so the player keeps drawing throughout the measured
    // seconds.
    Wait(seconds * 1000);
    f.cpuPercent = (CpuSeconds() - cpu0) / seconds * 100;
    window.Controller().Stop();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    int seconds = 20;
    // A "--seconds" flag consumes the next argument; a non-numeric value gives 0 from atoi and is
    // rejected below.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[++i]);
    if (seconds < 2) {
        std::fprintf(stderr, "usage: bench_player [--seconds N] (N >= 2)\n");
        return 2;
    }
    QApplication app(argc, argv);
    ApplyPlayerStyle(app);
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    // Recordings are one minute longer than whole minutes of the run: 20 s gives 1, 90 s gives 2,
    // so each always outlasts the measured seconds.
    const int minutes = seconds / 60 + 1;
    std::printf("writing a four-camera demo disk (%d minute periods)...\n", minutes);
    std::fflush(stdout);
    if (QProcess::execute(QStringLiteral(ORX_TOOL), {"demo", disk, "--days", "1", "--channels", "4", "--minutes",
                                                     QString::number(minutes)}) != 0)
        return 1;
    // Set before the player's window is built, pointing it at a config folder inside the temporary
    // directory.
    qputenv("ORX_CONFIG_DIR", dir.filePath("config").toUtf8());
    // The library is given the disk path with a trailing slash; the player gets it without one.
    const Figures library = PlayHeadless((disk + "/").toStdString(), seconds);
    const Figures player = PlayInPlayer(disk, seconds);
    std::printf("four channels, 704x576 and 352x288, 25 pictures a second, %d s measured\n", seconds);
    std::printf("library into headless windows: first picture in all four %.0f ms, CPU %.1f %% of one core\n",
                library.firstPictureMs, library.cpuPercent);
    std::printf("player main window:            first picture in all four %.0f ms, CPU %.1f %% of one core\n",
                player.firstPictureMs, player.cpuPercent);
    // Ratios above 1 mean the player costs more than the library alone. Peak RSS is read once at
    // the end and covers both runs in this process.
    std::printf("ratio player / library: first picture %.2f, CPU %.2f; peak RSS %.0f MB\n",
                player.firstPictureMs / library.firstPictureMs, player.cpuPercent / library.cpuPercent,
                PeakRssKb() / 1024.0);
    return 0;
}
