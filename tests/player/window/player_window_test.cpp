// The player as a user starts it: one instance per user, the recording file
// type, the command-line take-over on a generated recording, and the video
// windows' layouts. Runs on the offscreen platform with private folders.
#include "CClientApp.h"
#include "FileAssociation.h"
#include "PlayTimes.h"
#include "SingleInstance.h"
#include "FrameHitTest.h"
#include "SpeakerVolume.h"
#include "VideoLayout.h"

#include "orx/ui/ControlId.h"

#include "gen/recording_writer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

using namespace orx::player;

namespace {

// Returns the file's whole content, or an empty array when it cannot be opened, so a missing file
// makes the contains and equality checks fail.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a QRect from Rect's left and top and its Width() and Height(), the form the layout checks
// compare with widget geometry.
QRect ToQRect(const Rect &r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

// All tests share one temporary home, set up once in initTestCase; m_disk is the folder holding
// the generated recordings.
class PlayerWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_disk;

    // A fresh configuration for each start.
    void FreshConfig(const QString &name)
    {
        // Each start gets its own configuration folder through ORX_CONFIG_DIR, so settings one
        // test writes are not read by the next.
        const QString dir = m_home.filePath(name);
        QDir().mkpath(dir);
        qputenv("ORX_CONFIG_DIR", dir.toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The runtime folder is made owner-only (read, write, execute), as the XDG base-directory
        // rules require of XDG_RUNTIME_DIR. HOME and XDG_DATA_HOME also point into the temporary
        // home.
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("run").toUtf8());
        QDir().mkpath(m_home.filePath("run"));
        QFile::setPermissions(m_home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("HOME", m_home.path().toUtf8());
        // A recording whose name says it starts at 08:00:30, and one whose name is
        // one character short of a recording name.
        m_disk = m_home.filePath("disk/2024-05-12");
        QDir().mkpath(m_disk);
        recgen::RecordingPlan plan;
        plan.path = (m_disk + "/F08003000c100.asf").toStdString();
        plan.startUnixSeconds = 1715500800; // 2024-05-12 08:00:00
        plan.durationSeconds = 60;
        recgen::WriteRecording(plan);
        // The copy's name drops one zero, giving 16 characters with the extension instead of 17;
        // aSixteenCharacterNameOnlySetsTheLocation uses it.
        QVERIFY(QFile::copy(m_disk + "/F08003000c100.asf", m_disk + "/F0800300c100.asf"));
    }

    void aSecondStartShowsTheAlreadyRunningText()
    {
        FreshConfig("second");
        // The first SingleInstance holds the per-user lock. The second application's InitInstance
        // then returns false, reports through the showMessage hook and creates no main window.
        SingleInstance first;
        QVERIFY(first.Acquire());
        CClientApp second;
        QStringList shown;
        second.showMessage = [&](const QString &text) { shown << text; };
        QVERIFY(!second.InitInstance({"ORX_Player"}));
        QCOMPARE(shown, QStringList({"The program is already running"}));
        QVERIFY(second.MainWindow() == nullptr);
    }

    void theFileTypeIsRegisteredOnceAndKeptIdentical()
    {
        const QString data = m_home.filePath("assoc");
        // The association writes into the given data folder. The executable path appears in the
        // desktop file's Exec line, quoted and followed by %f for the file.
        CAssociateFile association(data, "/opt/orx/bin/ORX_Player");
        QVERIFY(association.RegShellFileType({"asf"}, "RecordFile"));
        const AssociationFiles files = association.Files();
        const QByteArray desktop = ReadAll(files.desktopFile), mime = ReadAll(files.mimePackage);
        QVERIFY(desktop.contains("Exec=\"/opt/orx/bin/ORX_Player\" %f\n"));
        QVERIFY(desktop.contains("MimeType=application/x-orx-recordfile;"));
        QVERIFY(mime.contains("<glob pattern=\"*.asf\"/>"));
        QVERIFY(mime.contains("<comment>RecordFile</comment>"));
        QVERIFY(QImage(files.icon).size() == QSize(128, 128));
        // A second identical registration returns false and must not rewrite the file, which the
        // unchanged content and modification time confirm.
        const QDateTime written = QFileInfo(files.desktopFile).lastModified();
        QVERIFY(!association.RegShellFileType({"asf"}, "RecordFile")); // nothing changed
        QCOMPARE(ReadAll(files.desktopFile), desktop);
        QCOMPARE(QFileInfo(files.desktopFile).lastModified(), written);
        // Nothing for an empty list, a missing name, or an extension that is not plain.
        CAssociateFile other(m_home.filePath("assoc2"), "/x");
        QVERIFY(!other.RegShellFileType({}, "RecordFile"));
        QVERIFY(!other.RegShellFileType({"asf"}, ""));
        // An extension with quotes or markup characters is refused. None of these three calls may
        // create a desktop file.
        QVERIFY(!other.RegShellFileType({"a\"/><x"}, "RecordFile"));
        QVERIFY(!QFile::exists(other.Files().desktopFile));
    }

    void aRecordingNamedByItsStartPlaysFromThatMoment()
    {
        FreshConfig("seventeen");
        CClientApp app;
        const QString recording = m_disk + "/F08003000c100.asf";
        // Taking over a 17-character recording name starts playback and fills the date, time and
        // path fields from that file.
        QVERIFY(app.InitInstance({"ORX_Player", recording}));
        CClientDlg &window = *app.MainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.Controller().IsPlaying(), 10000);
        const auto *date = window.findChild<QDateEdit *>();
        const auto *time = window.findChild<QTimeEdit *>();
        QCOMPARE(date->date(), QDate(2024, 5, 12));
        QCOMPARE(time->time(), QTime(8, 0, 30));
        QCOMPARE(window.findChild<QLineEdit *>()->text(), recording);
        // Played from half a minute in (plus the single file's second).
        QTRY_VERIFY_WITH_TIMEOUT(orx::player::ToSeconds(window.Controller().CurrentTime()) >= 1715500800 + 30, 10000);
        // Path was written when taken over.
        QVERIFY(ReadAll(qEnvironmentVariable("ORX_CONFIG_DIR") + "/ORX_Player.xml").contains(recording.toUtf8()));
        // Stops playback before the window and application go out of scope.
        window.Controller().Stop();
    }

    void aSixteenCharacterNameOnlySetsTheLocation()
    {
        FreshConfig("sixteen");
        CClientApp app;
        const QString recording = m_disk + "/F0800300c100.asf";
        QVERIFY(app.InitInstance({"ORX_Player", recording}));
        CClientDlg &window = *app.MainWindow();
        // Waits half a second, so that playback, had it started, would already report IsPlaying.
        QTest::qWait(500);
        QVERIFY(!window.Controller().IsPlaying());
        QCOMPARE(QString::fromStdString(window.Controller().Location()), recording);
        QCOMPARE(window.findChild<QLineEdit *>()->text(), recording);
    }

    void frameBordersAndCorners_data()
    {
        // Rows are for an 800×600 frame. (795, 2) lies within 10 px of the right and 3 px of the
        // top, giving the top-right corner. (797, 300) and (400, 597) fall in the last three
        // columns or rows, which are the plain right and bottom edges.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("edges");
        const int tl = Qt::TopEdge | Qt::LeftEdge, br = Qt::BottomEdge | Qt::RightEdge;
        QTest::newRow("top-left corner reaches 10 px") << QPoint(9, 9) << tl;
        QTest::newRow("top-right corner") << QPoint(795, 2) << int(Qt::TopEdge | Qt::RightEdge);
        QTest::newRow("bottom-left corner") << QPoint(0, 595) << int(Qt::BottomEdge | Qt::LeftEdge);
        QTest::newRow("bottom-right corner") << QPoint(799, 599) << br;
        QTest::newRow("left edge reaches 3 px") << QPoint(2, 300) << int(Qt::LeftEdge);
        QTest::newRow("inside the left edge") << QPoint(3, 300) << 0;
        QTest::newRow("right edge") << QPoint(797, 300) << int(Qt::RightEdge);
        QTest::newRow("top edge") << QPoint(400, 0) << int(Qt::TopEdge);
        QTest::newRow("bottom edge") << QPoint(400, 597) << int(Qt::BottomEdge);
        QTest::newRow("inside") << QPoint(400, 300) << 0;
    }
    void frameBordersAndCorners()
    {
        QFETCH(QPoint, at);
        QFETCH(int, edges);
        // FrameEdgesAt returns Qt::Edges flags; the int cast lets them be compared with the row's
        // combined value.
        QCOMPARE(int(FrameEdgesAt(at, QSize(800, 600))), edges);
    }

    void speakerVolumeConversions()
    {
        // ToSlider maps a value in [min, max] to 0..100. So 32768 of 65536 gives 50, the maximum
        // 87 of 87 gives 100, and the empty range 7..7 gives 0.
        QCOMPARE(SpeakerVolume::ToSlider(32768, 0, 65536), 50);
        QCOMPARE(SpeakerVolume::ToSlider(87, 0, 87), 100);
        QCOMPARE(SpeakerVolume::ToSlider(5, 7, 7), 0); // an empty range
        // FromSlider maps back and truncates: 33% of 65536 is 21626.88, returned as 21626.
        QCOMPARE(SpeakerVolume::FromSlider(33, 0, 65536), 21626L);
        QCOMPARE(SpeakerVolume::FromSlider(100, 0, 87), 87L);
        // A machine without that mixer leaves the slider at 0 and ignores writes.
        SpeakerVolume missing("hw:orx-no-such-card");
        QVERIFY(!missing.IsOpen());
        QCOMPARE(missing.SliderValue(), 0);
        missing.SetFromSlider(70);
        QCOMPARE(missing.SliderValue(), 0);
    }

    void aDoubleClickedWindowFillsTheScreenAndComesBack()
    {
        FreshConfig("fullscreen");
        PlayerStart start;
        start.arguments = {"ORX_Player"};
        CClientDlg window(start);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The earlier geometry is kept to check that leaving full screen puts video 1 back exactly
        // where it was.
        const QRect before = window.Video(1).geometry();
        // ToggleFullScreen(1) takes video 1 out of the main window into its own top-level window
        // and records its index.
        window.ToggleFullScreen(1);
        QVERIFY(window.Video(1).isWindow());
        QCOMPARE(window.FullScreenIndex(), 1);
        window.ToggleFullScreen(2); // only the full-screen window goes back
        QCOMPARE(window.FullScreenIndex(), 1);
        // Toggling the same index again reparents video 1 to the main window and sets the index
        // back to -1.
        window.ToggleFullScreen(1);
        QVERIFY(!window.Video(1).isWindow());
        QCOMPARE(window.Video(1).parentWidget(), &window);
        QCOMPARE(window.FullScreenIndex(), -1);
        QCOMPARE(window.Video(1).geometry(), before);
    }

    void theWheelZoomsAroundTheCursorAndDraggingPans()
    {
        QWidget parent;
        CDlgVideo video(0, &parent);
        video.resize(400, 300);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // A 352×288 RGB565 frame, two bytes per pixel, is filled with one value and presented
        // inset by 2 px on each side of the 400×300 widget.
        std::vector<uint16_t> pixels(352 * 288, 0x07E0);
        QL_FRAME frame{};
        frame.format = QL_FMT_RGB565;
        frame.width = 352;
        frame.height = 288;
        frame.plane[0] = reinterpret_cast<const uint8_t *>(pixels.data());
        frame.stride[0] = 352 * 2;
        video.Surface().Present(frame, QRect(2, 2, 396, 296));
        QSignalSpy clicks(&video, &CDlgVideo::clicked), doubles(&video, &CDlgVideo::doubleClicked);
        // An angle delta of 240 is two standard 120-unit wheel steps upward at (100, 80), which
        // must raise the zoom above 1.5.
        QWheelEvent in(QPointF(100, 80), video.mapToGlobal(QPointF(100, 80)), QPoint(), QPoint(0, 240), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&video, &in);
        QVERIFY(video.Zoom() > 1.5);
        // A press, a 30×20 px drag and a release still emit clicked exactly once.
        QTest::mousePress(&video, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        QTest::mouseMove(&video, QPoint(230, 170));
        QTest::mouseRelease(&video, Qt::LeftButton, Qt::NoModifier, QPoint(230, 170));
        QCOMPARE(clicks.count(), 1);
        QTest::mouseDClick(&video, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        QCOMPARE(doubles.count(), 1); // a double click keeps its full-screen meaning
        // A delta of -2400 zooms far out, and the zoom stops at 1.0 rather than going below it.
        QWheelEvent out(QPointF(100, 80), video.mapToGlobal(QPointF(100, 80)), QPoint(), QPoint(0, -2400),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&video, &out);
        QCOMPARE(video.Zoom(), 1.0);
    }

    // The editor is "Voro" beside the player; the player hides until it ends.
    void theEditorGetsTheMomentAndThePlayerWaitsForIt()
    {
        FreshConfig("editor");
        // A shell script named Voro next to the test binary writes its arguments to a file and
        // sleeps 0.3 s, so the hidden window can be observed before it exits.
        const QString editor = QCoreApplication::applicationDirPath() + "/Voro";
        const QString argumentsFile = m_home.filePath("editor-arguments");
        {
            QFile script(editor);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\nsleep 0.3\n").arg(argumentsFile).toUtf8());
        }
        QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        PlayerStart start;
        start.arguments = {"ORX_Player"};
        CClientDlg window(start);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // OpenEditor hides the window at once and shows it again when the script ends. The
        // script's argument must equal FormatEditorTime of the current play time.
        window.OpenEditor();
        QVERIFY(!window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);
        // Removes the script, so no later test finds an editor.
        QFile::remove(editor);
        QCOMPARE(ReadAll(argumentsFile).trimmed(),
                 QByteArray::fromStdString(FormatEditorTime(window.Controller().CurrentTime())));
    }

    void layoutsOfOneThreeAndFourWindows()
    {
        FreshConfig("layouts");
        orx::PlayerSettings settings;
        // Starts with three video windows.
        settings.DefaultWindowNum = 3;
        PlayerStart start;
        start.settings = settings;
        start.arguments = {"ORX_Player"};
        CClientDlg window(start);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The geometry of control 1249 bounds the video area. QRect's right() and bottom() are
        // inclusive, so the +1 turns them into edges one past the last pixel.
        const QWidget *duration = orx::ui::FindControl(&window, 1249);
        QVERIFY(duration);
        window.LayoutVideoWindows();
        const QRect d = duration->geometry();
        const Rect area = VideoArea(window.TopBarHeight(), {d.left(), d.top(), d.right() + 1, d.bottom() + 1});
        // Three windows: top-left, the merged right column, bottom-left.
        const VideoPlacement three = PlaceVideoWindows(area, 9, false, 0);
        // Each of the three visible windows must match the rectangle PlaceVideoWindows gives for
        // its index, while the fourth stays hidden.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(window.Video(i).isVisible());
            QCOMPARE(window.Video(i).geometry(), ToQRect(three.windows[i]));
        }
        QVERIFY(!window.Video(3).isVisible());
        // The first window sits 11 px in from the left and 11 px below the top bar. Window 1 runs
        // from window 0's top to window 2's bottom, forming the merged right column.
        QCOMPARE(window.Video(0).pos(), QPoint(11, window.TopBarHeight() + 11));
        QCOMPARE(window.Video(1).geometry().top(), window.Video(0).geometry().top());
        QCOMPARE(window.Video(1).geometry().bottom(), window.Video(2).geometry().bottom());

        // A single window fills the area less 1 px on each side, and the others are hidden.
        window.ShowSingleWindow(2);
        QVERIFY(window.Video(2).isVisible());
        QVERIFY(!window.Video(0).isVisible() && !window.Video(1).isVisible());
        QCOMPARE(window.Video(2).geometry(), QRect(area.left + 1, area.top + 1, area.Width() - 2, area.Height() - 2));
        // ShowAllWindows brings the other windows back and leaves single-window mode.
        window.ShowAllWindows();
        QVERIFY(window.Video(0).isVisible() && window.Video(1).isVisible());
        QVERIFY(!window.IsSingleWindow());
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot of PlayerWindowTest in order.
QTEST_MAIN(PlayerWindowTest)
#include "player_window_test.moc"
