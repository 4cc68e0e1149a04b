// The player's main window: four video windows, the transport, the time and
// volume sliders, the pickers of "go", the location and the file list. It owns
// the play logic (PlaybackController) and is the window the library posts its
// play information to. Everything here runs on the GUI thread.
#pragma once

#include "CDlgVideo.h"
#include "MapView.h"
#include "PlaybackController.h"
#include "SpeakerVolume.h"
#include "WindowHandle.h"

#include "DatetimeFileListCtrl.h"
#include "FileListController.h"
#include "IndexLibrary.h"

#include "CVehiclePanel.h"

#include "orx/common/LanguageX.h"
#include "orx/common/Settings.h"
#include "orx/ui/CSkinFrame.h"

#include <QPointer>

#include <array>
#include <memory>

// Forward declarations keep Qt widget headers out of this header; the pointers are only
// dereferenced in the .cpp.
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;

namespace orx::ui {
class CBitmapSlider;
class CButtonST;
class CMyMenu;
class CTButton;
class CTransParentButton;
} // namespace orx::ui

namespace orx::player {

// Everything the window needs at start. It is moved into the window, which then owns its copy.
struct PlayerStart {
    std::string configFile;   // the user's ORX_Player.xml
    PlayerSettings settings;
    // Not owned and may be null. When null, IsChinese returns false and Text returns empty
    // strings. When set, it must outlive the window.
    const CLanguageX *language = nullptr;
    // Used to read a location, and its start time, when one was given on the command line.
    std::vector<std::string> arguments; // the command line, program first
};

// Doubles as a CSkinFrame and as the PlayerView through which PlaybackController drives the
// controls.
class CClientDlg : public orx::ui::CSkinFrame, public PlayerView {
    Q_OBJECT
public:
    explicit CClientDlg(PlayerStart start, QWidget *parent = nullptr);
    ~CClientDlg() override;

    // Dereferences m_controller, which is valid from construction until the destructor resets it.
    PlaybackController &Controller() { return *m_controller; }
    CDatetimeFileListCtrl &FileList() { return *m_fileList; }
    CFileListController &ListController() { return *m_listController; }
    CVehiclePanel &VehiclePanel() { return *m_vehicle; }
    // `index` must be 0 to 3; it is not checked.
    CDlgVideo &Video(int index) { return *m_video[index]; }
    bool IsSingleWindow() const { return m_singleWindow; }
    // -1 when no video is full screen, otherwise that video's index.
    int FullScreenIndex() const { return m_fullScreen; }
    bool IsChinese() const;
    QString LoadText(int number) const;

    // The actions of the buttons and menu commands (also for tests).
    void ChooseLocation(OpenMode mode);
    // Used by drops and by the screenshot tool to open a folder as a disk or a single recording.
    void OpenChosen(OpenMode mode, const QString &location);
    void ShowSingleWindow(int index);
    void ShowAllWindows();
    void ToggleFullScreen(int index);
    void Snapshot();
    void OpenEditor();
    void SetAlarmFilter(bool on);
    void SetNormalFilter(bool on);
    void ShowAllFilesMode();
    void ShowSelectableMode();
    void Backup();
    void Refresh();
    // Lays the video windows out for the current mode.
    void LayoutVideoWindows();
    // The map beside the video: the provider from the Tools menu, and one
    // position of the vehicle (message 5152 hands it here).
    MapView &Map() { return *m_map; }
    bool SwitchMap(int mapType);
    bool UpdateVehicle(double lon, double lat, const QString &speedText, int direction, MapPosition *shown = nullptr);

    // PlayerView
    void ShowMessage(const std::string &text, const std::string &caption) override;
    std::string Text(int number) const override;
    void SetPickers(const PlayTime &time) override;
    PlayTime PickedTime() const override;
    void EnablePickers(bool enable) override;
    void EnableTransport(bool enable) override;
    void EnablePlay(bool enable) override;
    void SetPlayActive(bool active) override;
    void SetIFrameBackChecked(bool checked) override;
    void EnableSeekControls(bool enable) override;
    void SetSpeedTexts(const std::string &speedText, const std::string &label) override;
    void SetDurationText(const std::string &text) override;
    void SetPositionText(const std::string &text) override;
    void SetSliderRange(int64_t maximum) override;
    int64_t SliderMaximum() const override;
    void SetSliderPosition(int64_t position) override;
    void ClearVehicleData(bool texts) override;
    void ClearList() override;
    void EnableListButtons(bool enable) override;
    void EnableFilters(bool enable) override;
    void SetListPlaying(bool playing) override;
    void SelectAllFiles() override;
    bool HandSelectionToLibrary(QL_HDECODER handle) override;
    void ReceiveIndexItem(QL_HDECODER handle, const uint8_t *item) override;
    void ListFilled() override;
    std::array<QL_HWND, 4> VideoWindows() const override;
    QL_HWND MessageWindow() const override;
    void Post(std::function<void()> task, int delayMs = 0) override;
    void SetBusy(bool busy) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildControls();
    void BuildTopBar();
    void BuildMenus();
    QWidget *BuildRightPanel();
    QWidget *BuildTransport();
    void ApplyTexts();
    void ApplyStyle();
    void SetUpShortcuts();
    void OnMessage(uint32_t message, intptr_t wparam, intptr_t lparam);
    void OnMenuCommand(int command);
    void OnVideoClicked(int index);
    void StoreLocation();
    void TakeOverCommandLine();
    void PlayAtCommandLineMoment();
    void DropDown(orx::ui::CMyMenu *menu, QWidget *button);
    void UpdateMaximiseButton();
    void PlaceMap();
    void CreateMap();

    PlayerStart m_start;
    // Declared before m_controller, so both libraries are constructed before it and destroyed
    // after it; the controller holds m_library by reference.
    QlPlayerLibrary m_library;
    QlIndexLibrary m_indexLibrary;
    std::unique_ptr<PlaybackController> m_controller;
    std::unique_ptr<CFileListController> m_listController;
    SpeakerVolume m_volume;
    bool m_singleWindow = false;
    // -1 means no video is full screen.
    int m_fullScreen = -1;
    QString m_captureFolder;
    // Mirrors whether an override cursor has been pushed by SetBusy.
    bool m_busyCursor = false;

    // Controls by their dialog ids.
    std::array<CDlgVideo *, 4> m_video{};
    // The numbers are the dialog ids. 1112 and 1113 are the wparam values OnMessage checks for
    // slider releases.
    QLabel *m_duration = nullptr;      // 1249
    QLabel *m_position = nullptr;      // 1250
    QLabel *m_speedLabel = nullptr;    // 1111
    orx::ui::CBitmapSlider *m_timeSlider = nullptr;   // 1112
    orx::ui::CBitmapSlider *m_volumeSlider = nullptr; // 1113
    QLineEdit *m_locationEdit = nullptr; // 1040
    QDateEdit *m_datePicker = nullptr;   // 1007
    QTimeEdit *m_timePicker = nullptr;   // 1006
    QCheckBox *m_iframeBack = nullptr;   // 1135
    QRadioButton *m_allFiles = nullptr;  // 1142
    QRadioButton *m_selectable = nullptr; // 1143
    QCheckBox *m_alarm = nullptr;        // 1224
    QCheckBox *m_normal = nullptr;       // 1225
    CDatetimeFileListCtrl *m_fileList = nullptr; // 10032
    CVehiclePanel *m_vehicle = nullptr;
    QWidget *m_videoRegion = nullptr;
    orx::ui::CButtonST *m_play = nullptr;
    orx::ui::CButtonST *m_maximise = nullptr;
    // Their enabled state is switched together by EnableTransport.
    std::vector<orx::ui::CButtonST *> m_transport;  // enabled while playing
    // Made inactive while I-frame back is checked.
    std::vector<orx::ui::CButtonST *> m_seekButtons; // inactive with I-frame back
    std::vector<QWidget *> m_listButtons;            // 1041-1045
    orx::ui::CMyMenu *m_fileMenu = nullptr;
    orx::ui::CMyMenu *m_windowMenu = nullptr;
    orx::ui::CMyMenu *m_toolMenu = nullptr;
    std::array<QWidget *, 3> m_menuButtons{};
    QWidget *m_goButton = nullptr;
    // The browser is placed over this widget, and eventFilter watches it and its parent.
    QWidget *m_mapPlaceholder = nullptr; // 1153
    std::unique_ptr<MapView> m_map;
    class VehicleOnMap;
    std::unique_ptr<VehicleMapHost> m_mapHost;

    // Last: destroyed first, so no library message reaches a dying window.
    std::unique_ptr<WindowHandle> m_messageWindow;
};

} // namespace orx::player
