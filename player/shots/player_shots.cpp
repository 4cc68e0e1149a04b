// Takes the player's screenshots: the main window playing a recorder disk in
// four windows, one window, fast forward, one camera full screen, the
// alarm-type dialog; in the language asked for. Run it under a display (the
// screenshot script starts one with Xvfb).
//
// Usage: orx-player-shots DISK OUTDIR [--chinese]
#include "CClientDlg.h"

#include "FileAlarmTypeSet.h"
#include "PlayerStyle.h"

#include "orx/common/ConfigPaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace orx::player;

namespace {

// Spins a local event loop for `ms` milliseconds, so timers, repaints and queued posts keep
// running while the script waits; a plain sleep would freeze the window being photographed.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Renders the widget into a pixmap and saves it, with the image format taken from the file suffix.
// It prints the outcome and returns false on failure, so main can turn any failed shot into exit
// code 1.
bool Save(QWidget *widget, const QString &path)
{
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

// Exits with 2 on a usage error, 1 if any shot could not be written, and 0 otherwise.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: orx-player-shots DISK OUTDIR [--chinese]\n");
        return 2;
    }
    // The flag counts only as the third argument, spelled exactly "--chinese".
    const bool chinese = argc > 3 && std::strcmp(argv[3], "--chinese") == 0;
    QApplication app(argc, argv);
    ApplyPlayerStyle(app);
    const QString disk = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The result of mkpath is not checked; a folder that cannot be created shows up as failed
    // saves.
    QDir().mkpath(out);
    const QString suffix = chinese ? QStringLiteral("-zh") : QString();

    // The window holds only a pointer to `language`. Declaring `language` before `window` makes it
    // outlive the window at the end of main.
    orx::CLanguageX language;
    language.LoadLanguage(orx::LanguageDir() + (chinese ? orx::kChinesePackName : orx::kEnglishPackName));
    language.SetChineseUi(chinese);
    PlayerStart start;
    start.language = &language;
    // Holds just the program name; the disk is opened below through OpenChosen.
    start.arguments = {"ORX_Player"};
    CClientDlg window(std::move(start));
    window.resize(1440, 900);
    window.show();
    Wait(300);

    window.OpenChosen(OpenMode::Directory, disk);
    QElapsedTimer opening;
    opening.start();
    while (window.Controller().IsOpening() && opening.elapsed() < 60000) Wait(50);
    window.Controller().Play();
    Wait(4000);
    // `ok` collects every result with &=, so each later shot is still taken after a failure.
    bool ok = Save(&window, out + "/player-four" + suffix + ".png");
    // The smallest screen the window is made for.
    window.resize(1280, 800);
    Wait(1500);
    ok &= Save(&window, out + "/player-1280x800" + suffix + ".png");
    window.resize(1440, 900);
    Wait(300);
    // Two fast-forward steps are requested before the shot.
    window.Controller().FastForward();
    window.Controller().FastForward();
    Wait(1500);
    ok &= Save(&window, out + "/player-fast" + suffix + ".png");
    window.Controller().Play();
    window.ShowSingleWindow(1);
    // Six waits of 500 ms, three seconds in all. With ORX_SHOTS_DEBUG set, each round prints the
    // four surfaces' present counts and window 1's size, showing whether frames are arriving.
    for (int i = 0; i < 6; ++i) {
        Wait(500);
        if (std::getenv("ORX_SHOTS_DEBUG"))
            std::printf("presents %llu %llu %llu %llu size %dx%d\n", (unsigned long long)window.Video(0).Surface().PresentCount(),
                        (unsigned long long)window.Video(1).Surface().PresentCount(), (unsigned long long)window.Video(2).Surface().PresentCount(),
                        (unsigned long long)window.Video(3).Surface().PresentCount(), window.Video(1).width(), window.Video(1).height());
    }
    ok &= Save(&window, out + "/player-single" + suffix + ".png");
    window.ShowAllWindows();

    window.ToggleFullScreen(0);
    Wait(1500);
    // Only video 0 is grabbed, since it is the one shown full screen. The second toggle returns it
    // to the window.
    ok &= Save(&window.Video(0), out + "/player-fullscreen" + suffix + ".png");
    window.ToggleFullScreen(0);
    Wait(300);

    AlarmTypeSet types;
    CFileAlarmTypeSet dialog(types, &language, &window);
    dialog.show();
    Wait(500);
    ok &= Save(&dialog, out + "/alarm-types" + suffix + ".png");
    dialog.hide();
    // Playback stops before the window goes out of scope.
    window.Controller().Stop();
    return ok ? 0 : 1;
}
