// The main window's commands: choosing a location, the window layouts and
// full screen, snapshot, the clip editor, the list's filters, refresh and
// backup, menus and keyboard shortcuts.
#include "CClientDlg.h"

#include "PlayTimes.h"
#include "PlayerTexts.h"
#include "VideoLayout.h"

#include "FileAlarmTypeSet.h"
#include "FileBackup.h"
#include "QtBackupUi.h"

#include "orx/common/TextIds.h"
#include "orx/ui/ControlMessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>

namespace orx::player {
namespace {

// Delay before ToggleFullScreen's single-shot timer repaints the main window and every video
// window after a full-screen change.
constexpr int kFullScreenSettleMs = 100;

// Keeps left and top and adds one to Qt's right() and bottom(), which name the last pixel inside.
// A QRect at (10, 20) sized 100x50 has right 109 and bottom 69, so it becomes {10, 20, 110, 70}.
Rect ToRect(const QRect &r)
{
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Appends '/' unless the folder already ends in either kind of slash. So "C:/rec" becomes
// "C:/rec/", and "C:\rec\" is left as it is.
QString WithSeparator(QString folder)
{
    if (!folder.endsWith('/') && !folder.endsWith('\\')) folder += '/';
    return folder;
}

} // namespace

// The dialog starts at the controller's current location, or at the Documents folder when that is
// empty. File mode asks for one file; Directory and Folder ask for a folder. A cancelled dialog
// yields an empty string, which OpenChosen ignores.
void CClientDlg::ChooseLocation(OpenMode mode)
{
    QString start = QString::fromStdString(m_controller->Location());
    if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString chosen;
    if (mode == OpenMode::File)
        chosen = QFileDialog::getOpenFileName(this, QString(), start, QStringLiteral("All Files(*.*) (*)"));
    else
        chosen = QFileDialog::getExistingDirectory(this, LoadText(text::kChooseFolder), start,
                                                   QFileDialog::ShowDirsOnly);
    OpenChosen(mode, chosen);
}

void CClientDlg::OpenChosen(OpenMode mode, const QString &location)
{
    // An empty location means the dialog was cancelled, so the settings, the edit box and the
    // controller stay unchanged.
    if (location.isEmpty()) return;
    const QString chosen = mode == OpenMode::File ? location : WithSeparator(location);
    // The choice is stored in the settings and, when a config file is named, written to it before
    // the controller opens the location.
    m_start.settings.Path = chosen.toStdString();
    if (!m_start.configFile.empty()) WritePath(m_start.configFile, m_start.settings.Path);
    m_locationEdit->setText(chosen);
    m_controller->TakeChosenLocation(mode, chosen.toStdString());
}

// Returns until the duration label and the video windows exist. Every window except the
// full-screen one is hidden first, so a window the placement leaves empty stays hidden.
void CClientDlg::LayoutVideoWindows()
{
    if (!m_duration || !m_video[0]) return;
    for (CDlgVideo *video : m_video)
        if (video->Index() != m_fullScreen) video->hide();
    // The video area is measured from the top bar's height and the duration label's geometry. If
    // the area is empty, all windows stay hidden.
    const Rect area = VideoArea(TopBarHeight(), ToRect(m_duration->geometry()));
    if (area.IsEmpty()) return;
    const int selected = m_controller->SelectedWindow();
    const VideoPlacement placement = PlaceVideoWindows(area, m_start.settings.LayoutValue(), m_singleWindow, selected);
    for (int i = 0; i < 4; ++i) {
        CDlgVideo *video = m_video[i];
        video->SetSelected(i == selected);
        // m_fullScreen is -1 when no window is full screen, so frames are drawn only in that case.
        video->SetFrameShown(m_fullScreen < 0);
        // The full-screen window is a top-level window, so its geometry is left alone here.
        if (i == m_fullScreen || placement.windows[i].IsEmpty()) continue;
        const Rect &r = placement.windows[i];
        video->setGeometry(r.left, r.top, r.Width(), r.Height());
        video->show();
        // Keeps each shown video window stacked above the main window's other children.
        video->raise();
    }
}

void CClientDlg::ShowSingleWindow(int index)
{
    m_singleWindow = true;
    // Selecting goes through the same path as a click on the window. m_singleWindow must be set
    // first, because PlaceVideoWindows reads it.
    OnVideoClicked(index);
    LayoutVideoWindows();
}

void CClientDlg::ShowAllWindows()
{
    // Nothing to do when every window is already shown.
    if (!m_singleWindow) return;
    m_singleWindow = false;
    LayoutVideoWindows();
}

// A video window becomes a top-level window of the whole screen; a second
// double click (or Escape) puts it back.
void CClientDlg::ToggleFullScreen(int index)
{
    CDlgVideo *video = m_video[index];
    if (m_fullScreen < 0) {
        m_fullScreen = index;
        // Without a parent the widget becomes its own top-level window, which can then cover the
        // whole screen.
        video->setParent(nullptr);
        video->setWindowFlag(Qt::FramelessWindowHint);
        video->showFullScreen();
    } else if (m_fullScreen == index) {
        m_fullScreen = -1;
        // Reparenting hides the widget. The LayoutVideoWindows call below gives it its geometry
        // again and shows it.
        video->setParent(this);
        video->showNormal();
        LayoutVideoWindows();
    } else {
        // A double click on another window while one is full screen is ignored, and no repaint is
        // queued.
        return;
    }
    for (CDlgVideo *v : m_video) v->SetFrameShown(m_fullScreen < 0);
    // The repaint waits kFullScreenSettleMs, so it happens after the reparenting and resize rather
    // than during them.
    QTimer::singleShot(kFullScreenSettleMs, this, [this] {
        update();
        for (CDlgVideo *v : m_video) v->update();
    });
}

void CClientDlg::Snapshot()
{
    // A snapshot is taken only while something is playing.
    if (!m_controller->IsPlaying()) return;
    // On first use the capture folder starts at the playback location. After that it is the last
    // folder chosen (set below).
    if (m_captureFolder.isEmpty()) m_captureFolder = QString::fromStdString(m_controller->Location());
    // pausedHere is true only when playback was running. The dialog is then shown with playback
    // paused.
    const bool pausedHere = !m_controller->IsPaused();
    if (pausedHere) m_controller->Pause();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("select path"), m_captureFolder);
    auto resume = [&] {
        // Calls Pause() again only when this function did the pausing and the controller is still
        // paused. This leaves a pause the user made untouched.
        if (pausedHere && m_controller->IsPaused()) m_controller->Pause();
    };
    if (chosen.isEmpty()) {
        resume();
        return;
    }
    // A path that is not an existing directory gets a notice, and playback continues.
    if (!QFileInfo(chosen).isDir()) {
        ShowMessage("invalid path.", Text(text::kNoticeCaption));
        resume();
        return;
    }
    m_captureFolder = chosen;
    const std::string path = m_controller->SnapshotPath(chosen.toStdString());
    // The mask depends on the single-window mode and the selected window.
    const int mask = PlaybackController::SnapshotMask(m_singleWindow, m_controller->SelectedWindow());
    const bool ok = m_controller->Capture(path, mask);
    // The result is reported whether or not the capture succeeded.
    ShowMessage(SnapshotResultText(ok).toStdString(), Text(text::kNoticeCaption));
    resume();
}

// The clip editor ("Voro" beside the player) opens at the moment playing; the
// player hides until it ends.
void CClientDlg::OpenEditor()
{
    // Playback is paused before the editor opens.
    if (m_controller->IsPlaying() && !m_controller->IsPaused()) m_controller->Pause();
    const std::string recording = m_controller->PlayingRecordingPath();
    // The recording being played becomes the stored location, in the settings and the config file.
    if (!recording.empty()) {
        m_start.settings.Path = recording;
        if (!m_start.configFile.empty()) WritePath(m_start.configFile, recording);
    }
    // The editor is looked for beside the player's own executable. If it is not executable, a
    // notice is shown and the player stays visible.
    const QString editor = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Voro"));
    if (!QFileInfo(editor).isExecutable()) {
        ShowMessage(EditorMissingText(IsChinese()).toStdString(), Text(text::kNoticeCaption));
        return;
    }
    auto *process = new QProcess(this);
    // Both handlers bring the player back and free the process later, since it is deleted outside
    // its own signal.
    connect(process, &QProcess::finished, this, [this, process] {
        show();
        process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failure to start is handled here. A process that did start comes back through
        // finished.
        if (error != QProcess::FailedToStart) return;
        show();
        process->deleteLater();
    });
    // The window is hidden before start(); if starting fails, errorOccurred shows it again.
    hide();
    // The editor gets one argument, the current playback time formatted by FormatEditorTime.
    process->start(editor, {QString::fromStdString(FormatEditorTime(m_controller->CurrentTime()))});
}

void CClientDlg::SetAlarmFilter(bool on)
{
    // Turning the alarm filter on first opens the alarm-type editor. The filter is then set and an
    // open-location message is posted to this window.
    if (on) CFileAlarmTypeSet::EditAlarmTypes(*m_listController, m_start.language, this);
    m_listController->SetAlarm(on);
    orx::ui::PostControlMessage(this, kMsgOpenLocation, 0, 0);
}

void CClientDlg::SetNormalFilter(bool on)
{
    m_listController->SetNormal(on);
    orx::ui::PostControlMessage(this, kMsgOpenLocation, 0, 0);
}

void CClientDlg::ShowAllFilesMode()
{
    // The list control is laid out again after the mode changes.
    m_listController->ShowAllFiles(m_controller->Handle());
    m_fileList->Relayout();
}

void CClientDlg::ShowSelectableMode()
{
    m_listController->ShowSelectable(m_controller->Handle());
    m_fileList->Relayout();
}

void CClientDlg::Refresh()
{
    // The edit box is reset to the controller's location before the refresh.
    m_locationEdit->setText(QString::fromStdString(m_controller->Location()));
    m_controller->Refresh();
}

void CClientDlg::Backup()
{
    // The folder chooser, message sink and work runner live on this stack frame. They last as long
    // as backup.Run, which borrows them.
    QtFolderChooser chooser(this);
    QtMessageSink messages(this, LoadText(text::kNoticeCaption));
    // The copy runs on its own thread behind a busy indicator; the window paints on.
    QtWorkRunner runner(this, LoadText(text::kNoticeCaption));
    CFileBackup backup(*m_listController, m_indexLibrary, chooser, messages, &runner);
    BackupTarget target;
    // The open mode is passed as its integer value.
    target.openMode = static_cast<int>(m_controller->GetOpenMode());
    target.location = m_controller->Location();
    target.handle = m_controller->Handle();
    backup.Run(target, m_start.settings.BackupPath, m_start.configFile);
}

void CClientDlg::OnMenuCommand(int command)
{
    switch (command) {
    case kCmdDir: ChooseLocation(OpenMode::Directory); break;
    case kCmdFolder: ChooseLocation(OpenMode::Folder); break;
    case kCmdFile: ChooseLocation(OpenMode::File); break;
    case kCmdExit: close(); break;
    case kCmdWindow1:
    case kCmdWindow2:
    case kCmdWindow3:
    // The window index is the command's offset from kCmdWindow1, so kCmdWindow1 to kCmdWindow4
    // must be consecutive to give indexes 0 to 3.
    case kCmdWindow4: ShowSingleWindow(command - kCmdWindow1); break;
    case kCmdWindowAll: ShowAllWindows(); break;
    case kCmdVoro: OpenEditor(); break;
    case kCmdCapture: Snapshot(); break;
    case kCmdGoogleMap: SwitchMap(kMapGoogle); break;
    case kCmdBaiduMap: SwitchMap(kMapBaidu); break;
    default: break;
    }
}

void CClientDlg::SetUpShortcuts()
{
    // Each shortcut is owned by the main window, and its activation runs the given action.
    auto add = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    // Space toggles: a playing controller is paused, anything else is told to play.
    add(Qt::Key_Space, [this] { m_controller->IsPlaying() ? m_controller->Pause() : m_controller->Play(); });
    add(Qt::Key_Period, [this] { m_controller->StepForward(); });
    add(Qt::Key_Comma, [this] { m_controller->StepBackward(); });
    add(Qt::Key_Plus, [this] { m_controller->FastForward(); });
    // Equal is bound as well as Plus, so fast forward works with the unshifted key that carries +
    // on common layouts.
    add(Qt::Key_Equal, [this] { m_controller->FastForward(); });
    add(Qt::Key_Minus, [this] { m_controller->Slow(); });
    add(QKeySequence::Open, [this] { ChooseLocation(OpenMode::Directory); });
    // F11 leaves full screen if a window is full screen; otherwise it makes the selected window
    // full screen.
    add(Qt::Key_F11, [this] { ToggleFullScreen(m_fullScreen >= 0 ? m_fullScreen : m_controller->SelectedWindow()); });
}

} // namespace orx::player
