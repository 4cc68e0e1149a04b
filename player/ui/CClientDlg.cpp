/*
 * Implements the main window. The constructor wires together the playback controller, the
 * file-list controller, the map, the volume and the side-data handler. The window then serves as
 * the PlayerView through which PlaybackController sets pickers, sliders, buttons and texts and
 * posts tasks back to the GUI thread. Library messages arrive as ControlMessageEvent objects in
 * event() and are routed by OnMessage to the controller, the vehicle panel or the volume. The
 * remaining overrides handle frame resizing, full screen, keys and drag-and-drop, and store the
 * current location into the config file.
 */
#include "CClientDlg.h"

#include "CommandLine.h"
#include "FrameHitTest.h"
#include "PlayTimes.h"


#include "ORX_Common_Function.h"

#include "orx/common/ConfigPaths.h"
#include "orx/common/TextIds.h"
#include "orx/ui/CBitmapSlider.h"
#include "orx/ui/CButtonST.h"
#include "orx/ui/ControlId.h"
#include "orx/ui/ControlMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

namespace orx::player {

CClientDlg::CClientDlg(PlayerStart start, QWidget *parent) : orx::ui::CSkinFrame(parent), m_start(std::move(start))
{
    // Created first, so MessageWindow() already has a handle when the controller is constructed
    // from `*this`.
    m_messageWindow = std::make_unique<WindowHandle>(this, nullptr);
    // Created before the controls, because PlayerView methods such as EnableTransport and
    // EnableSeekControls dereference m_controller.
    m_controller = std::make_unique<PlaybackController>(m_library, *this, m_start.settings);

    // A remembered location that is gone falls back to the Documents folder.
    std::string location = m_start.settings.Path;
    // Either an empty setting or a path that no longer exists selects the user's Documents folder,
    // with a trailing "/" appended.
    if (location.empty() || !QFileInfo::exists(QString::fromStdString(location)))
        location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() + "/";
    m_controller->SetLocation(location);

    BuildControls();
    CreateMap();
    // Needs m_fileList, so it can only be made after BuildControls.
    m_listController =
        std::make_unique<CFileListController>(m_indexLibrary, m_fileList->Model(), m_start.language);
    m_volumeSlider->SetPos(m_volume.SliderValue());
    m_controller->SetSideDataHandler(&CVehiclePanel::SideDataCallback, m_vehicle->CallbackUser());
    // Its result is not needed: without the table positions stay as recorded.
    QLE_Common_Function_Initialize((orx::DataDir() + "map/gmap/CommonData.gft").c_str());
    setAcceptDrops(true);
    // Runs last because it writes into m_locationEdit, which BuildControls creates.
    TakeOverCommandLine();
}

CClientDlg::~CClientDlg()
{
    // Playback presents into the video windows and posts here: stopped first.
    m_controller.reset();
    StoreLocation();
    // The map type is written only when a config file was given.
    if (!m_start.configFile.empty()) WriteMapType(m_start.configFile, m_start.settings.MapType);
}

bool CClientDlg::IsChinese() const
{
    // False when no language was passed in.
    return m_start.language && m_start.language->IsChineseUi();
}

QString CClientDlg::LoadText(int number) const
{
    return QString::fromStdString(Text(number));
}

std::string CClientDlg::Text(int number) const
{
    // Stays empty when there is no language or the text number is unknown to it.
    std::string text;
    if (m_start.language) m_start.language->LoadText(number, text);
    return text;
}

void CClientDlg::StoreLocation()
{
    if (!m_start.configFile.empty()) WritePath(m_start.configFile, m_controller ? m_controller->Location() : "");
}

// The location given on the command line becomes the current one; a
// recording named by its start time plays from that moment.
void CClientDlg::TakeOverCommandLine()
{
    const std::string location = LocationArgument(m_start.arguments);
    // Without a location argument, nothing is changed and nothing is written.
    if (location.empty()) return;
    m_controller->SetLocation(location);
    m_start.settings.Path = location;
    m_locationEdit->setText(QString::fromStdString(location));
    if (!m_start.configFile.empty()) WritePath(m_start.configFile, location);
    // A zero delay still defers the call until the event loop runs, after the constructor has
    // returned and the window is complete.
    QTimer::singleShot(0, this, &CClientDlg::PlayAtCommandLineMoment);
}

void CClientDlg::PlayAtCommandLineMoment()
{
    const PlayTime moment = TimeFromLocation(LocationArgument(m_start.arguments));
    // A year of 0 means the location name carried no start time, so nothing plays.
    if (moment.year == 0) return;
    m_controller->Play();
    m_controller->GoTo(moment, 1);
    SetPickers(moment);
}

// ---------------------------------------------------------------- PlayerView

void CClientDlg::ShowMessage(const std::string &text, const std::string &caption)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    // Modal: the call returns only once the box is closed.
    box.exec();
}

void CClientDlg::SetPickers(const PlayTime &time)
{
    // An unset time leaves both pickers as they are.
    if (!IsSet(time)) return;
    m_datePicker->setDate(QDate(time.year, time.month, time.day));
    m_timePicker->setTime(QTime(time.hour, time.minute, time.second));
}

PlayTime CClientDlg::PickedTime() const
{
    const QDate date = m_datePicker->date();
    const QTime time = m_timePicker->time();
    return MakePlayTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

void CClientDlg::EnablePickers(bool enable)
{
    m_datePicker->setEnabled(enable);
    m_timePicker->setEnabled(enable);
}

void CClientDlg::EnableTransport(bool enable)
{
    for (orx::ui::CButtonST *button : m_transport) button->EnableButton(enable);
    // When enabling, the seek controls follow I-frame back. With IFrameBack() true,
    // EnableSeekControls(false) makes the seek buttons inactive.
    if (enable) EnableSeekControls(!m_controller->IFrameBack());
}

void CClientDlg::EnablePlay(bool enable)
{
    m_play->EnableButton(enable);
}

void CClientDlg::SetPlayActive(bool active)
{
    m_play->SetInactive(!active);
}

void CClientDlg::SetIFrameBackChecked(bool checked)
{
    // Blocks signals so this programmatic change emits no toggled signal and its handler does not
    // run again.
    const QSignalBlocker blocker(m_iframeBack);
    m_iframeBack->setChecked(checked);
}

void CClientDlg::EnableSeekControls(bool enable)
{
    for (orx::ui::CButtonST *button : m_seekButtons) button->SetInactive(!enable);
    // Go needs both the enable flag and an active playback.
    m_goButton->setEnabled(enable && m_controller->IsPlaying());
}

void CClientDlg::SetSpeedTexts(const std::string &speedText, const std::string &label)
{
    m_speedLabel->setText(QString::fromStdString(label));
    m_speedLabel->setToolTip(QString::fromStdString(speedText));
    // An empty label hides the speed text entirely.
    m_speedLabel->setVisible(!label.empty());
}

void CClientDlg::SetDurationText(const std::string &text)
{
    m_duration->setText(QString::fromStdString(text));
}

void CClientDlg::SetPositionText(const std::string &text)
{
    m_position->setText(QString::fromStdString(text));
}

void CClientDlg::SetSliderRange(int64_t maximum)
{
    // The slider takes an int, so a larger maximum is cut down; 5,000,000,000 becomes
    // 2,147,483,647.
    m_timeSlider->SetRange(0, static_cast<int>(std::min<int64_t>(maximum, INT32_MAX)));
}

int64_t CClientDlg::SliderMaximum() const
{
    return m_timeSlider->GetRangeMax();
}

void CClientDlg::SetSliderPosition(int64_t position)
{
    // Positions are clamped into 0 to INT32_MAX, matching the range set above.
    m_timeSlider->SetPos(static_cast<int>(std::clamp<int64_t>(position, 0, INT32_MAX)));
}

// Stop (with the texts) also takes the track and the car off the map.
void CClientDlg::ClearVehicleData(bool texts)
{
    m_vehicle->Clear(texts);
    // Only a clear that includes the texts (stop) touches the map, and only if a map exists.
    if (texts && m_map) m_map->OnStopped();
}

void CClientDlg::ClearList()
{
    m_fileList->Clear(true);
}

void CClientDlg::EnableListButtons(bool enable)
{
    for (QWidget *button : m_listButtons) button->setEnabled(enable);
}

void CClientDlg::EnableFilters(bool enable)
{
    for (QWidget *box : {static_cast<QWidget *>(m_allFiles), static_cast<QWidget *>(m_selectable),
                         static_cast<QWidget *>(m_alarm), static_cast<QWidget *>(m_normal)})
        box->setEnabled(enable);
}

// Intentionally does nothing.
void CClientDlg::SetListPlaying(bool) {}

void CClientDlg::SelectAllFiles()
{
    {
        // The radio toggles are muted so their handlers don't fire. ShowAllFilesMode is then run
        // exactly once after the blockers go out of scope.
        const QSignalBlocker a(m_allFiles), s(m_selectable);
        m_allFiles->setChecked(true);
        m_selectable->setChecked(false);
    }
    ShowAllFilesMode();
}

bool CClientDlg::HandSelectionToLibrary(QL_HDECODER handle)
{
    return m_listController->HandSelectionToLibrary(handle);
}

void CClientDlg::ReceiveIndexItem(QL_HDECODER handle, const uint8_t *bytes)
{
    m_listController->ReceiveIndexItem(handle, bytes);
}

void CClientDlg::ListFilled()
{
    m_fileList->Relayout();
}

std::array<QL_HWND, 4> CClientDlg::VideoWindows() const
{
    return {m_video[0]->Handle(), m_video[1]->Handle(), m_video[2]->Handle(), m_video[3]->Handle()};
}

QL_HWND CClientDlg::MessageWindow() const
{
    return m_messageWindow->Get();
}

void CClientDlg::Post(std::function<void()> task, int delayMs)
{
    // With a delay, singleShot uses `this` as context, so the task is dropped if the window is
    // destroyed first. Without one, the task is queued for the next event-loop turn and never runs
    // inside the caller.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, std::move(task));
    else
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CClientDlg::SetBusy(bool busy)
{
    // Override cursors stack, so only real transitions push or pop. This keeps exactly one pop for
    // each push.
    if (busy == m_busyCursor) return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- messages

bool CClientDlg::event(QEvent *event)
{
    // Library messages come as a custom event type; every other event goes to the frame.
    if (event->type() == orx::ui::ControlMessageEvent::Type()) {
        const auto *message = static_cast<orx::ui::ControlMessageEvent *>(event);
        OnMessage(message->Message(), message->WParam(), message->LParam());
        return true;
    }
    return orx::ui::CSkinFrame::event(event);
}

void CClientDlg::OnMessage(uint32_t message, intptr_t wparam, intptr_t lparam)
{
    switch (message) {
    case kMsgPlayInfo: m_controller->OnPlayInfo(wparam, lparam); break;
    case kMsgFastForward: m_controller->FastForward(); break;
    case kMsgRewind: m_controller->Rewind(); break;
    case kMsgSlow: m_controller->Slow(); break;
    case kMsgVideoClicked: OnVideoClicked(static_cast<int>(wparam)); break;
    case kMsgOpenLocation: m_controller->OpenLocation(); break;
    case kMsgVehicleData: m_vehicle->OnPositionMessage(wparam); break;
    case kMsgSignalData: m_vehicle->OnSignalsMessage(wparam); break;
    case kMsgSliderReleased:
        // The wparam is the dialog id of the slider released: 1112 is the time slider and 1113 the
        // volume slider, as the header's field comments list.
        if (wparam == 1112)
            m_controller->OnTimeSlider(lparam);
        else if (wparam == 1113)
            m_volume.SetFromSlider(static_cast<int>(lparam));
        break;
    case kMsgPlayListItem:
        // A recording chosen while another plays replaces it.
        if (m_controller->IsPlaying()) m_controller->Stop();
        // Selects an index item through the library before Play starts it.
        m_indexLibrary.SetSelectIndexItem(m_controller->Handle(), 0, 0);
        m_controller->Play();
        break;
    default: break;
    }
}

void CClientDlg::OnVideoClicked(int index)
{
    // Only indexes 0 to 3 of the four video windows are accepted.
    if (index < 0 || index > 3) return;
    for (CDlgVideo *video : m_video) video->SetSelected(video->Index() == index);
    m_controller->SelectWindow(index);
}

bool CClientDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The video area hangs on the duration text: placed again when it moves.
    if (watched == m_duration && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        LayoutVideoWindows();
    // The map follows its placeholder, so a move, resize or show of either the placeholder or its
    // parent places the browser again.
    if ((watched == m_mapPlaceholder || (m_mapPlaceholder && watched == m_mapPlaceholder->parentWidget())) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceMap();
    return orx::ui::CSkinFrame::eventFilter(watched, event);
}

void CClientDlg::resizeEvent(QResizeEvent *event)
{
    orx::ui::CSkinFrame::resizeEvent(event);
    LayoutVideoWindows();
    UpdateMaximiseButton();
    PlaceMap();
}

void CClientDlg::mousePressEvent(QMouseEvent *event)
{
    QWindow *window = windowHandle();
    // Edge resizing applies only to left presses on a window that is not maximized. If
    // startSystemResize is unsupported and returns false, the press falls through to the frame.
    if (window && event->button() == Qt::LeftButton && !isMaximized()) {
        const Qt::Edges edges = FrameEdgesAt(event->position().toPoint(), size());
        if (edges && window->startSystemResize(edges)) return;
    }
    orx::ui::CSkinFrame::mousePressEvent(event);
}

void CClientDlg::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        isMaximized() ? showNormal() : showMaximized();
        return;
    }
    orx::ui::CSkinFrame::mouseDoubleClickEvent(event);
}

void CClientDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter and Escape never close the player.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // Escape additionally leaves full screen when a video is full screen (m_fullScreen >= 0).
        if (event->key() == Qt::Key_Escape && m_fullScreen >= 0) ToggleFullScreen(m_fullScreen);
        event->accept();
        return;
    }
    orx::ui::CSkinFrame::keyPressEvent(event);
}

void CClientDlg::closeEvent(QCloseEvent *event)
{
    // Full screen is left and the videos are hidden before playback stops. The location is stored
    // while the controller still exists.
    if (m_fullScreen >= 0) ToggleFullScreen(m_fullScreen);
    for (CDlgVideo *video : m_video) video->hide();
    m_controller->Stop();
    StoreLocation();
    event->accept();
}

void CClientDlg::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file or folder is accepted.
    if (urls.size() == 1 && urls.first().isLocalFile()) event->acceptProposedAction();
}

// A dropped folder opens as a disk, a dropped recording plays.
void CClientDlg::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return;
    const QString path = urls.first().toLocalFile();
    event->acceptProposedAction();
    // A folder opens as a directory, anything else as a file.
    OpenChosen(QFileInfo(path).isDir() ? OpenMode::Directory : OpenMode::File, path);
}

} // namespace orx::player
