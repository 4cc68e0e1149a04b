// The player's play logic against a recording library and window: the speed
// model, the play sequence, going to a moment, the play information, opening
// and refreshing a location, moving between recordings and snapshots.
#include "FakePlayer.h"
#include "PlayTimes.h"
#include "PlaybackController.h"

#include <QtTest>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace orx::player;
using orx::player::test::FakeLibrary;
using orx::player::test::FakeView;

namespace {

// Wires a controller to a fresh fake library, a fake view and default settings. Members initialise
// in declaration order, so the controller is built after the three objects it is given.
struct Rig {
    FakeLibrary library;
    FakeView view;
    orx::PlayerSettings settings;
    PlaybackController controller{library, view, settings};

    // A folder opened and playing.
    void PlayFolder()
    {
        // An hour-long range, 08:00 to 09:00, that GetFileTimeRange hands back.
        library.rangeStart = MakePlayTime(2024, 5, 12, 8, 0, 0);
        library.rangeEnd = MakePlayTime(2024, 5, 12, 9, 0, 0);
        controller.SetOpenMode(OpenMode::Folder);
        controller.SetLocation("/disk/2024-05-12/");
        // Opening finishes through tasks posted to the view, so the loop below runs the view's
        // queue the way the GUI thread would, until IsOpening turns false, before Play.
        controller.OpenLocation();
        while (controller.IsOpening()) view.RunPosted();
        controller.Play();
    }
};

} // namespace

class PlaybackControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Five presses go X2, X4, X8, X16 and then back to normal. At normal the library gets speed 0
    // and both texts are cleared.
    void fastForwardFiveTimesCyclesBackToNormal()
    {
        Rig rig;
        rig.PlayFolder();
        QStringList texts;
        for (int i = 0; i < 5; ++i) {
            rig.controller.FastForward();
            texts << QString::fromStdString(rig.view.speedText);
        }
        QCOMPARE(texts, QStringList({"FF X2", "FF X4", "FF X8", "FF X16", ""}));
        QCOMPARE(rig.library.Last("SetMulFileSpeed"), std::string("SetMulFileSpeed 0"));
        QCOMPARE(rig.view.label, std::string());
    }

    // Two slow presses reach step -2, shown as X4 and sent through SetPlayRate. Rewind pressed
    // after slow starts again at its first step (speed -1, X2), and slow or fast forward pressed
    // after rewind likewise restart at X2, with the label text changing between T107 and T106.
    void rewindAndSlowRestartFromEachOther()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.Slow();
        rig.controller.Slow();
        QCOMPARE(rig.view.speedText, std::string("SLOW X4"));
        QCOMPARE(rig.library.Last("SetPlayRate"), std::string("SetPlayRate -2"));
        rig.controller.Rewind();
        QCOMPARE(rig.view.speedText, std::string("REW X2"));
        QCOMPARE(rig.library.Last("SetMulFileSpeed"), std::string("SetMulFileSpeed -1"));
        QCOMPARE(rig.view.label, std::string("T107 X2"));
        rig.controller.Rewind();
        rig.controller.Slow();
        QCOMPARE(rig.view.speedText, std::string("SLOW X2"));
        rig.controller.FastForward();
        QCOMPARE(rig.view.speedText, std::string("FF X2"));
        QCOMPARE(rig.view.label, std::string("T106 X2"));
    }

    // With SetMulFileSpeed returning 0, the step stays at 0 and no speed text appears.
    void aRefusedSpeedIsNotKept()
    {
        Rig rig;
        rig.PlayFolder();
        rig.library.speedResult = 0;
        rig.controller.FastForward();
        QCOMPARE(rig.controller.Speed().Step(), 0);
        QCOMPARE(rig.view.speedText, std::string());
    }

    // The counts are taken before Play. Unchanged counts show that Play at a higher speed only
    // sets speed 0 and does not open or start again. The "OpenMulFile" count includes the decoder
    // lines too.
    void playWhileFastReturnsToNormalWithoutReopening()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.FastForward();
        rig.controller.FastForward();
        const int opens = rig.library.Count("OpenMulFile");
        const int starts = rig.library.Count("MulFileStartPlay");
        rig.controller.Play();
        QCOMPARE(rig.controller.Speed().Step(), 0);
        QCOMPARE(rig.library.Last("SetMulFileSpeed"), std::string("SetMulFileSpeed 0"));
        QCOMPARE(rig.library.Count("OpenMulFile"), opens);
        QCOMPARE(rig.library.Count("MulFileStartPlay"), starts);
        QVERIFY(rig.controller.IsPlaying());
        QCOMPARE(rig.view.speedText, std::string());
    }

    // Fast forward pressed while paused only resumes, so the step stays at 1. With I-frame back
    // on, the seek controls are disabled, and a second Pause while paused moves one frame forward.
    // A count of exactly 1 also rules out a backward step, because "FilePlayOneByOneBack" shares
    // the prefix.
    void pausedFastForwardResumesFirst()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.FastForward();
        rig.controller.Pause();
        QVERIFY(rig.view.playActive);
        rig.controller.FastForward(); // resumes, and the positive step stays
        QCOMPARE(rig.library.Last("PausePlay"), std::string("PausePlay 0"));
        QCOMPARE(rig.controller.Speed().Step(), 1);
        rig.controller.SetIFrameBack(true);
        QVERIFY(!rig.view.seekEnabled);
        rig.controller.Pause();
        rig.controller.Pause(); // paused with I-frame back: one frame further
        QCOMPARE(rig.library.Count("FilePlayOneByOne"), 1);
        QVERIFY(rig.controller.IsPaused());
    }

    // 10:00 lies past the range end at 09:00, which gives one message with texts T109 and T103.
    // The seek still goes out with from 1, and the graph is cleared once. The later pick at 08:30
    // lies inside the range and adds no message.
    void goOutsideTheRangeWarnsAndStillSeeks()
    {
        Rig rig;
        rig.PlayFolder();
        rig.view.picked = MakePlayTime(2024, 5, 12, 10, 0, 0);
        const int clears = rig.view.graphClears;
        rig.controller.Go();
        QCOMPARE(rig.view.messages.size(), size_t(1));
        QCOMPARE(rig.view.messages[0].first, std::string("T109"));
        QCOMPARE(rig.view.messages[0].second, std::string("T103"));
        QCOMPARE(rig.library.Last("SetFilePlayTimePos"), std::string("SetFilePlayTimePos 2024-05-12 10:00:00 1"));
        QCOMPARE(rig.view.graphClears, clears + 1);
        rig.view.picked = MakePlayTime(2024, 5, 12, 8, 30, 0);
        rig.controller.Go();
        QCOMPARE(rig.view.messages.size(), size_t(1));
    }

    // The file opens through OpenMulFileDecoder and Regist 5200, each once, and is playing without
    // running any posted task. Picking 08:59:59 seeks to 09:00:00.
    void singleFileMaterialGoesOneSecondLater()
    {
        Rig rig;
        rig.library.rangeStart = MakePlayTime(2024, 5, 12, 8, 0, 0);
        rig.library.rangeEnd = MakePlayTime(2024, 5, 12, 8, 59, 59);
        rig.controller.TakeChosenLocation(OpenMode::File, "/disk/2024-05-12/F08000000c100.asf");
        QVERIFY(rig.controller.IsPlaying());
        QCOMPARE(rig.library.Count("OpenMulFileDecoder /disk/2024-05-12/F08000000c100.asf"), 1);
        QCOMPARE(rig.library.Count("Regist 5200"), 1);
        rig.view.picked = MakePlayTime(2024, 5, 12, 8, 59, 59);
        rig.controller.Go();
        QCOMPARE(rig.library.Last("SetFilePlayTimePos"), std::string("SetFilePlayTimePos 2024-05-12 09:00:00 1"));
    }

    // "REC.ASF" is not opened through OpenMulFileDecoder. With no selection handed to the library,
    // play does not start and the last message is T104.
    void upperCaseAsfIsFolderMaterial()
    {
        Rig rig;
        rig.view.hasSelection = false;
        rig.controller.TakeChosenLocation(OpenMode::File, "/disk/REC.ASF");
        QCOMPARE(rig.library.Count("OpenMulFileDecoder"), 0);
        QVERIFY(!rig.controller.IsPlaying());
        QCOMPARE(rig.view.messages.back().first, std::string("T104"));
    }

    // Without a location, Play shows T102 and makes no library call at all.
    void playWithoutALocationAsksForOne()
    {
        Rig rig;
        rig.controller.Play();
        QCOMPARE(rig.view.messages.back().first, std::string("T102"));
        QCOMPARE(rig.library.calls.size(), size_t(0));
    }

    // A refused start leaves the player stopped with no message, the transport disabled and the
    // filters enabled.
    void failingStartStopsWithoutAMessage()
    {
        Rig rig;
        rig.library.startResult = false;
        rig.PlayFolder();
        QVERIFY(!rig.controller.IsPlaying());
        QVERIFY(rig.view.messages.empty());
        QVERIFY(!rig.view.transportEnabled);
        QVERIFY(rig.view.filtersEnabled);
    }

    // std::find compares whole lines, so it lands on the "OpenMulFile" entry and not on
    // "OpenMulFileDecoder". Everything from there on must be exactly this sequence, with nothing
    // after it. The pickers' hour of 8 comes from the range start.
    void playSequenceOfFolderMaterial()
    {
        Rig rig;
        rig.PlayFolder();
        const std::vector<std::string> expected = {"OpenMulFile", "SetPlayIFrame 0", "GetFileTimeRange",
                                                   "SetDecoderParameter", "MulFileStartPlay", "SetDrawCallBack",
                                                   "SetDrawWindowMode 1", "OpenFileSoundEx 0"};
        auto it = std::find(rig.library.calls.begin(), rig.library.calls.end(), "OpenMulFile");
        QVERIFY(it != rig.library.calls.end());
        QCOMPARE(std::vector<std::string>(it, rig.library.calls.end()), expected);
        QVERIFY(rig.view.pickersEnabled && rig.view.transportEnabled && !rig.view.filtersEnabled);
        QCOMPARE(rig.view.pickers.hour, 8);
    }

    // After I-frame back, a speed change and play information, Stop returns the texts, slider,
    // speed and range to zero. It keeps the handle and records no Close or CloseIndexFile line.
    void stopResetsEverythingAndKeepsTheHandle()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.SetIFrameBack(true);
        rig.controller.FastForward();
        rig.controller.OnPlayInfo(1715500800, -1);
        rig.controller.OnPlayInfo(600, -2);
        rig.controller.OnPlayInfo(0, 30);
        rig.controller.Stop();
        QVERIFY(rig.controller.Handle() != nullptr);
        QCOMPARE(rig.library.Count("Close"), 0);
        QVERIFY(!rig.controller.IsPlaying() && !rig.controller.IFrameBack() && !rig.view.iframeChecked);
        QCOMPARE(rig.controller.Speed().Step(), 0);
        QCOMPARE(rig.view.position, std::string("00:00:00"));
        QCOMPARE(rig.view.duration, std::string("00:00:00"));
        QCOMPARE(rig.view.sliderPos, int64_t(0));
        QVERIFY(!rig.view.pickersEnabled && !rig.view.transportEnabled && rig.view.filtersEnabled);
        QVERIFY(!orx::player::IsSet(rig.controller.RangeStart()));
    }

    // The second argument selects the meaning: -1 gives the base time, -2 the duration, -3 a
    // reset, a non-negative value a position in seconds, and (-1,-1) ends play. The current time
    // is base + position - 1, so 08:00:00 + 61 - 1 gives 08:01:00.
    void playInformationTable()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.OnPlayInfo(1715500800, -1); // 2024-05-12 08:00:00
        rig.controller.OnPlayInfo(3725, -2);
        QCOMPARE(rig.view.sliderMax, int64_t(3725));
        QCOMPARE(rig.view.duration, std::string("01:02:05"));
        rig.controller.OnPlayInfo(0, 61);
        QCOMPARE(rig.view.sliderPos, int64_t(61));
        QCOMPARE(rig.view.position, std::string("00:01:01"));
        QCOMPARE(rig.controller.CurrentTime().minute, 1); // base + 61 - 1
        QCOMPARE(rig.controller.CurrentTime().second, 0);
        // 4000 is past the duration of 3725, so the position text keeps 00:01:01.
        rig.controller.OnPlayInfo(0, 4000); // past the duration: slider only
        QCOMPARE(rig.view.position, std::string("00:01:01"));
        rig.controller.OnPlayInfo(-3, -3);
        QCOMPARE(rig.view.sliderPos, int64_t(0));
        QCOMPARE(rig.view.position, std::string("00:00:00"));
        // The reset posts a task with kFolderRangeWaitMs and leaves play running.
        QCOMPARE(rig.view.posted.back().second, kFolderRangeWaitMs);
        QVERIFY(rig.controller.IsPlaying());
        rig.controller.OnPlayInfo(-1, -1);
        QVERIFY(!rig.controller.IsPlaying());
    }

    // A slider value of 90 seeks to base + 90 s, which is 08:01:30, with from 0. A value of 600,
    // the maximum, seeks nothing. A base of 86400 is 1970-01-02, which brings the "Error time"
    // message, yet the seek still goes out and the count rises by one.
    void timeSliderSeeksAndWarnsBefore2000()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.OnPlayInfo(1715500800, -1);
        rig.controller.OnPlayInfo(600, -2);
        rig.controller.OnTimeSlider(90);
        QCOMPARE(rig.library.Last("SetFilePlayTimePos"), std::string("SetFilePlayTimePos 2024-05-12 08:01:30 0"));
        const int seeks = rig.library.Count("SetFilePlayTimePos");
        rig.controller.OnTimeSlider(600); // at the maximum: ignored
        QCOMPARE(rig.library.Count("SetFilePlayTimePos"), seeks);
        rig.controller.OnPlayInfo(86400, -1); // 1970-01-02
        rig.controller.OnTimeSlider(5);
        QCOMPARE(rig.view.messages.back().first, std::string("Error time Year:1970 Month:1 Day:2"));
        QCOMPARE(rig.library.Count("SetFilePlayTimePos"), seeks + 1);
    }

    void openingUsesTheIndexFileWhenPresent()
    {
        // The process id in the name gives each test process its own folder.
        const auto dir = std::filesystem::temp_directory_path() / ("orx-player-open-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string location = dir.string() + "/";
        Rig rig;
        rig.controller.SetOpenMode(OpenMode::Directory);
        rig.controller.SetLocation(location);
        rig.controller.OpenLocation();
        while (rig.controller.IsOpening()) rig.view.RunPosted();
        // Directory mode without an index file calls Init with an empty index path and mode 0.
        QCOMPARE(rig.library.calls.at(0), "Init " + location + "  0");
        QCOMPARE(rig.view.allFiles, 1);
        QVERIFY(rig.view.playEnabled && rig.view.listButtonsEnabled && !rig.view.busy);

        // Refresh in index mode: nothing without an index file; with one, it is
        // released, deleted and the location reopened.
        rig.controller.Refresh();
        QCOMPARE(rig.library.Count("Init"), 1);
        std::ofstream(dir / "index0.conf") << "x";
        rig.controller.Refresh();
        while (rig.controller.IsOpening()) rig.view.RunPosted();
        QCOMPARE(rig.library.Count("CloseIndexFile"), 1);
        QVERIFY(!std::filesystem::exists(dir / "index0.conf"));
        QCOMPARE(rig.library.Count("Init"), 2);

        // In Folder mode, each of the two refreshes opens again, the last one with the index
        // file's path and mode 1. That makes four Init lines in all, with SelectAllFiles called as
        // many times.
        std::ofstream(dir / "index0.conf") << "x";
        rig.controller.SetOpenMode(OpenMode::Folder);
        for (int i = 0; i < 2; ++i) {
            rig.controller.Refresh();
            while (rig.controller.IsOpening()) rig.view.RunPosted();
        }
        QCOMPARE(rig.library.Last("Init"), "Init " + location + " " + location + "index0.conf 1");
        QCOMPARE(rig.library.Count("Init"), 4);
        QCOMPARE(rig.view.allFiles, 4);
        std::filesystem::remove_all(dir);
    }

    // When opening is refused, the handle stays null, one message names the location, and Play
    // stays enabled.
    void aLocationThatDoesNotOpenIsReported()
    {
        Rig rig;
        rig.library.openResult = false;
        rig.controller.SetOpenMode(OpenMode::Folder);
        rig.controller.SetLocation("/nowhere/");
        rig.controller.OpenLocation();
        while (rig.controller.IsOpening()) rig.view.RunPosted();
        QVERIFY(rig.controller.Handle() == nullptr);
        QCOMPARE(rig.view.messages.size(), size_t(1));
        QVERIFY(rig.view.messages[0].first.find("/nowhere/") != std::string::npos);
        QVERIFY(rig.view.playEnabled);
    }

    // NextFile(false) sends 0 and PreviousFile(true) sends 2, each with 2000, and the two moves
    // together clear the graph once. In Folder mode the new range is read by a task posted with
    // kFolderRangeWaitMs, so the pickers show hour 9 only after that task runs.
    void nextAndPreviousRecordingsAndAlarms()
    {
        Rig rig;
        rig.PlayFolder();
        const int clears = rig.view.graphClears;
        rig.controller.NextFile(false);
        rig.controller.PreviousFile(true);
        QCOMPARE(rig.library.Last("NextFile"), std::string("NextFile 0 2000"));
        QCOMPARE(rig.library.Last("PreFile"), std::string("PreFile 2 2000"));
        QCOMPARE(rig.view.graphClears, clears + 1);
        // Folder mode reads the new range after the wait, without blocking.
        rig.view.posted.clear();
        rig.library.rangeStart = MakePlayTime(2024, 5, 12, 9, 0, 0);
        rig.controller.NextFile(false);
        QCOMPARE(rig.view.posted.size(), size_t(1));
        QCOMPARE(rig.view.posted.front().second, kFolderRangeWaitMs);
        rig.view.RunPosted();
        QCOMPARE(rig.view.pickers.hour, 9);
    }

    // The expected masks are 15 when the first argument is false, and a single bit when it is
    // true: window 3 gives 8 and window 0 gives 1. For the path, position 3726 is 3725 s after
    // 08:00:00, which is 09:02:05, hence F090205.
    void snapshotMaskAndName()
    {
        QCOMPARE(PlaybackController::SnapshotMask(false, 2), 15);
        QCOMPARE(PlaybackController::SnapshotMask(true, 3), 8);
        QCOMPARE(PlaybackController::SnapshotMask(true, 0), 1);
        Rig rig;
        rig.PlayFolder();
        rig.controller.OnPlayInfo(1715500800, -1);
        rig.controller.OnPlayInfo(0, 3726);
        QCOMPARE(rig.controller.SnapshotPath("/shots"), std::string("/shots/F090205N1P1.jpg"));
        // The quality of 80 comes from the controller, and the mask of 8 is passed through
        // unchanged.
        QVERIFY(rig.controller.Capture("/shots/a.jpg", 8));
        QCOMPARE(rig.library.Last("CaptureImage"), std::string("CaptureImage /shots/a.jpg 80 8"));
    }

    // Selecting the same window a second time switches on no sound again.
    void windowClickSwitchesTheSound()
    {
        Rig rig;
        rig.PlayFolder();
        rig.controller.SelectWindow(2);
        rig.controller.SelectWindow(2);
        QCOMPARE(rig.library.Count("OpenFileSoundEx 2"), 1);
        QCOMPARE(rig.controller.SelectedWindow(), 2);
    }

    // Window 2's full path is expected, passing over "short" and the empty entry. In Directory
    // mode the result is empty.
    void editorAsksTheOtherWindowsForAFullPath()
    {
        Rig rig;
        rig.PlayFolder();
        rig.library.pathsByWindow = {"short", "", "/disk/2024-05-12/F08000000c300.asf", "/d/x"};
        QCOMPARE(rig.controller.PlayingRecordingPath(), std::string("/disk/2024-05-12/F08000000c300.asf"));
        rig.controller.SetOpenMode(OpenMode::Directory);
        QCOMPARE(rig.controller.PlayingRecordingPath(), std::string());
    }
};

QTEST_GUILESS_MAIN(PlaybackControllerTest)
#include "playback_controller_test.moc"
