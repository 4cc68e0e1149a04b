// Building the main window's controls: the top bar with its menus and window
// buttons, the video area with its times, slider and transport below, and the
// panel on the right with the location, "go" and the file list.
#include "CClientDlg.h"

#include "AppIcon.h"
#include "PlayerTexts.h"

#include "orx/common/TextIds.h"

#include "orx/ui/CBitmapSlider.h"
#include "orx/ui/CButtonST.h"
#include "orx/ui/CMyMenu.h"
#include "orx/ui/CTButton.h"
#include "orx/ui/CTransParentButton.h"
#include "orx/ui/ControlId.h"
#include "orx/ui/ControlMessage.h"
#include "orx/ui/Palette.h"
#include "orx/ui/SkinSizes.h"
#include "orx/ui/SkinStyle.h"
#include "orx/ui/WidgetTranslation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orx::player {
namespace {

// Space around the grid and between its columns. The top and the other edges add the top bar and
// the border to it.
constexpr int kMargin = 10;
// The right panel has a fixed width, so the video column takes all remaining width.
constexpr int kRightPanelWidth = 330;
// Fixed height of the map placeholder in the right panel.
constexpr int kMapHeight = 250;

// Sets the control id and returns the same widget, so creation, id and assignment fit in one
// expression. The ids are what ToolTipText, FindControl and ControlId use.
template <typename T> T *WithId(T *widget, int id)
{
    orx::ui::SetControlId(widget, id);
    return widget;
}

// A fixed-pitch system font keeps every digit the same width, so times and the speed do not shift
// as they change.
QFont TabularFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

// BuildTopBar must run before BuildMenus, which connects the menu buttons it creates. ApplyTexts
// runs after BuildRightPanel, because it uses the vehicle panel created there.
void CClientDlg::BuildControls()
{
    // Falls back to a fixed title when the text table gives none.
    setWindowTitle(LoadText(text::kPlayerTitle).isEmpty() ? QStringLiteral("ORX_Player") : LoadText(text::kPlayerTitle));
    setMinimumSize(1000, 640);
    setWindowIcon(AppIcon());
    BuildTopBar();
    BuildMenus();

    auto *grid = new QGridLayout(this);
    // The top margin leaves room for the top bar, whose buttons are placed by hand outside the
    // grid. The right and bottom margins add the border width.
    grid->setContentsMargins(kMargin, TopBarHeight() + kMargin, kMargin + BorderWidth(), kMargin + BorderWidth());
    grid->setHorizontalSpacing(kMargin);
    grid->setVerticalSpacing(6);

    // The video windows are placed over this region by LayoutVideoWindows.
    m_videoRegion = new QWidget(this);
    m_videoRegion->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_videoRegion, 0, 0);
    for (int i = 0; i < 4; ++i) {
        // The video windows are children of the main window rather than of the region or the grid.
        // LayoutVideoWindows positions them itself.
        m_video[i] = new CDlgVideo(i, this);
        connect(m_video[i], &CDlgVideo::clicked, this,
                [this](int index) { orx::ui::PostControlMessage(this, kMsgVideoClicked, index, 0); });
        connect(m_video[i], &CDlgVideo::doubleClicked, this, &CClientDlg::ToggleFullScreen);
    }
    // Window 0 starts as the selected one.
    m_video[0]->SetSelected(true);

    auto *times = new QHBoxLayout;
    m_position = WithId(new QLabel(QStringLiteral("00:00:00"), this), 1250);
    m_duration = WithId(new QLabel(QStringLiteral("00:00:00"), this), 1249);
    for (QLabel *label : {m_position, m_duration}) {
        label->setFont(TabularFont(13));
        label->setObjectName(QStringLiteral("timeText"));
    }
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The duration label also matters to layout: LayoutVideoWindows measures the video area from
    // its geometry.
    m_duration->installEventFilter(this);
    times->addWidget(m_position);
    times->addStretch(1);
    times->addWidget(m_duration);
    grid->addLayout(times, 1, 0);

    m_timeSlider = WithId(new orx::ui::CBitmapSlider(this), 1112);
    // An empty 0 to 0 range until a recording gives the slider a length.
    m_timeSlider->SetRange(0, 0);
    m_timeSlider->setToolTip(ToolTipText(1112, IsChinese()));
    grid->addWidget(m_timeSlider, 2, 0);
    grid->addWidget(BuildTransport(), 3, 0);
    // The right panel spans all four rows of column 1. Column 0 and row 0 take all stretch, so
    // extra space goes to the video region.
    grid->addWidget(BuildRightPanel(), 0, 1, 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    ApplyTexts();
    ApplyStyle();
    SetUpShortcuts();
    // Transport buttons and the date and time pickers start disabled.
    EnableTransport(false);
    EnablePickers(false);
}

void CClientDlg::BuildTopBar()
{
    // Menu buttons are 22 pixels high and centred vertically in the top bar; a bar 30 high gives y
    // = 4. They run left to right from x = 8, each 2 pixels after the previous one's width.
    const int y = (TopBarHeight() - 22) / 2;
    int x = 8;
    const int ids[3] = {1252, 1253, 1254};
    for (int i = 0; i < 3; ++i) {
        auto *button = WithId(new orx::ui::CTransParentButton(DefaultControlText(ids[i]), this), ids[i]);
        button->move(x, y);
        button->resize(button->sizeHint().width(), 22);
        button->setToolTip(ToolTipText(ids[i], IsChinese()));
        x += button->width() + 2;
        m_menuButtons[i] = button;
    }
    // The minimise, restore and close buttons are only created and sized here.
    // UpdateMaximiseButton moves them to the right edge.
    const struct {
        int id;
        const char *skin;
    } windowButtons[] = {{1156, "Min"}, {1155, "Restore"}, {1154, "Close"}};
    for (const auto &entry : windowButtons) {
        auto *button = WithId(new orx::ui::CButtonST(this), entry.id);
        button->SetSkin(QString::fromLatin1(entry.skin));
        button->resize(orx::ui::skin::kWindowButton.width, orx::ui::skin::kWindowButton.height);
        button->setToolTip(ToolTipText(entry.id, IsChinese()));
        button->setFocusPolicy(Qt::NoFocus);
        // Each id is wired to its own window action. The restore button is kept in m_maximise and
        // toggles between maximised and normal.
        if (entry.id == 1156) connect(button, &QAbstractButton::clicked, this, &QWidget::showMinimized);
        if (entry.id == 1155) {
            m_maximise = button;
            connect(button, &QAbstractButton::clicked, this,
                    [this] { isMaximized() ? showNormal() : showMaximized(); });
        }
        if (entry.id == 1154) connect(button, &QAbstractButton::clicked, this, &QWidget::close);
    }
}

void CClientDlg::UpdateMaximiseButton()
{
    const int w = orx::ui::skin::kWindowButton.width, h = orx::ui::skin::kWindowButton.height;
    const int y = (TopBarHeight() - h) / 2;
    // Buttons are placed right to left, starting at the right edge less the border and 6 pixels.
    // Each next one is a button width plus 4 further left. With width 1000, no border and 20-pixel
    // buttons, close lands at 974, restore at 950 and minimise at 926.
    int x = width() - BorderWidth() - 6 - w;
    for (int id : {1154, 1155, 1156}) {
        // A control id that is not found is skipped, but its slot is still left empty.
        if (QWidget *button = orx::ui::FindControl(this, id)) button->move(x, y);
        x -= w + 4;
    }
}

// The third text given to each item is passed to CMyMenu with the command id and its menu text.
void CClientDlg::BuildMenus()
{
    const bool zh = IsChinese();
    m_fileMenu = new orx::ui::CMyMenu(this);
    m_fileMenu->AppendItem(kCmdDir, MenuText(kCmdDir, zh), QStringLiteral("Dir"));
    m_fileMenu->AppendItem(kCmdFolder, MenuText(kCmdFolder, zh), QStringLiteral("Folder"));
    m_fileMenu->AppendItem(kCmdFile, MenuText(kCmdFile, zh), QStringLiteral("File"));
    m_fileMenu->AppendItem(kCmdExit, MenuText(kCmdExit, zh), QStringLiteral("Exit"));
    m_windowMenu = new orx::ui::CMyMenu(this);
    // Five window items, with commands kCmdWindow1 to kCmdWindow1 + 4.
    for (int i = 0; i < 5; ++i)
        m_windowMenu->AppendItem(kCmdWindow1 + i, MenuText(kCmdWindow1 + i, zh), QString::number(i + 1));
    m_toolMenu = new orx::ui::CMyMenu(this);
    m_toolMenu->AppendItem(kCmdVoro, MenuText(kCmdVoro, zh), QStringLiteral("Voro1"));
    m_toolMenu->AppendItem(kCmdCapture, MenuText(kCmdCapture, zh), QStringLiteral("capture1"));
    m_toolMenu->AppendItem(kCmdGoogleMap, MenuText(kCmdGoogleMap, zh), QStringLiteral("googlemap"));
    m_toolMenu->AppendItem(kCmdBaiduMap, MenuText(kCmdBaiduMap, zh), QStringLiteral("baidumap"));
    // The array's order pairs each menu with the top-bar button of the same index. The lambda
    // copies the array, so it stays valid after this function returns.
    orx::ui::CMyMenu *menus[3] = {m_fileMenu, m_windowMenu, m_toolMenu};
    for (int i = 0; i < 3; ++i) {
        connect(menus[i], &orx::ui::CMyMenu::command, this, &CClientDlg::OnMenuCommand);
        connect(static_cast<QAbstractButton *>(m_menuButtons[i]), &QAbstractButton::clicked, this,
                [this, i, menus] { DropDown(menus[i], m_menuButtons[i]); });
    }
}

// A menu drops down 4 pixels below its button's bottom-left corner.
void CClientDlg::DropDown(orx::ui::CMyMenu *menu, QWidget *button)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

QWidget *CClientDlg::BuildTransport()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(4);
    const bool zh = IsChinese();
    // Plain buttons join m_transport only when transport is true. Play, the layout buttons and the
    // editor button are left out of it.
    auto button = [&](int id, const QString &skin, bool transport) {
        auto *b = WithId(new orx::ui::CButtonST(bar), id);
        b->SetSkin(skin);
        b->setToolTip(ToolTipText(id, zh));
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        if (transport) m_transport.push_back(b);
        return b;
    };
    // Rewind, slow and fast forward carry a message instead of a click connection. They always
    // join both m_transport and m_seekButtons.
    auto pressButton = [&](int id, const QString &skin, uint32_t message) {
        auto *b = WithId(new orx::ui::CTButton(bar), id);
        b->SetSkin(skin);
        b->SetMessage(message);
        b->setToolTip(ToolTipText(id, zh));
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        m_transport.push_back(b);
        m_seekButtons.push_back(b);
        return b;
    };
    // A 10-pixel gap separates groups of buttons in the row.
    auto gap = [&] { row->addSpacing(10); };

    connect(button(1009, "Stop", true), &QAbstractButton::clicked, this, [this] { m_controller->Stop(); });
    // Play is kept in m_play and is not added to m_transport.
    m_play = button(1011, "Play", false);
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_controller->Play(); });
    connect(button(1010, "Pause", true), &QAbstractButton::clicked, this, [this] { m_controller->Pause(); });
    gap();
    pressButton(1012, "Rew", kMsgRewind);
    pressButton(1019, "Slow", kMsgSlow);
    pressButton(1013, "FF", kMsgFastForward);
    gap();
    const struct {
        int id;
        const char *skin;
        bool next, alarm;
    } moves[] = {{1121, "Prev", false, false}, {1120, "Next", true, false}, {1122, "PrevAlarm", false, true},
                 {1123, "NextAlarm", true, true}};
    // Previous and next file, plain or alarm-only. These join both lists; next and alarm choose
    // the controller call.
    for (const auto &m : moves) {
        auto *b = button(m.id, QString::fromLatin1(m.skin), true);
        m_seekButtons.push_back(b);
        connect(b, &QAbstractButton::clicked, this, [this, m] {
            m.next ? m_controller->NextFile(m.alarm) : m_controller->PreviousFile(m.alarm);
        });
    }
    gap();
    // The layout buttons' pictures are "1".."5" themselves, "13", "14" pressed
    // and disabled.
    for (int i = 0; i < 5; ++i) {
        auto *b = button(1014 + i, QString(), false);
        const QString name = QString::number(i + 1);
        b->SetBitmaps(name, name + "3", name + "4");
        // The first four layout buttons show one window (index i); the fifth shows all of them.
        connect(b, &QAbstractButton::clicked, this, [this, i] { i < 4 ? ShowSingleWindow(i) : ShowAllWindows(); });
    }
    gap();
    connect(button(1226, "capture", true), &QAbstractButton::clicked, this, &CClientDlg::Snapshot);
    connect(button(1222, "Voro", false), &QAbstractButton::clicked, this, &CClientDlg::OpenEditor);
    gap();
    // The I-frame back check box passes its state straight to the controller.
    m_iframeBack = WithId(new QCheckBox(DefaultControlText(1135), bar), 1135);
    m_iframeBack->setToolTip(ToolTipText(1135, zh));
    connect(m_iframeBack, &QCheckBox::toggled, this, [this](bool on) { m_controller->SetIFrameBack(on); });
    row->addWidget(m_iframeBack);
    m_speedLabel = WithId(new QLabel(bar), 1111);
    m_speedLabel->setObjectName(QStringLiteral("speedLabel"));
    m_speedLabel->setFont(TabularFont(13));
    // The speed label starts hidden.
    m_speedLabel->hide();
    row->addWidget(m_speedLabel);
    row->addStretch(1);

    // Volume runs from 0 to 100. The slider is enabled only when m_volume is open.
    m_volumeSlider = WithId(new orx::ui::CBitmapSlider(bar), 1113);
    m_volumeSlider->SetRange(0, 100);
    m_volumeSlider->SetThumbBitmaps(QStringLiteral("Volume1"), QStringLiteral("Volume3"), QStringLiteral("Volume4"));
    m_volumeSlider->setFixedWidth(110);
    m_volumeSlider->setToolTip(ToolTipText(1113, zh));
    m_volumeSlider->Enable(m_volume.IsOpen());
    row->addWidget(m_volumeSlider);
    return bar;
}

QWidget *CClientDlg::BuildRightPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("rightPanel"));
    // The panel has a fixed width.
    panel->setFixedWidth(kRightPanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const bool zh = IsChinese();

    // The map browser is placed over this placeholder (a child of the window
    // itself, moved here on every layout).
    m_mapPlaceholder = WithId(new QWidget(panel), 1153);
    m_mapPlaceholder->setObjectName(QStringLiteral("mapPlaceholder"));
    m_mapPlaceholder->setFixedHeight(kMapHeight);
    m_mapPlaceholder->installEventFilter(this);
    panel->installEventFilter(this);
    column->addWidget(m_mapPlaceholder);

    // The location box is read-only. OpenChosen and Refresh set its text.
    m_locationEdit = WithId(new QLineEdit(QString::fromStdString(m_controller->Location()), panel), 1040);
    m_locationEdit->setReadOnly(true);
    m_locationEdit->setToolTip(ToolTipText(1040, zh));
    column->addWidget(m_locationEdit);

    // Text buttons share one row each with stretch 1, so they split the width evenly. All are
    // collected in m_listButtons.
    auto textButton = [&](int id, QHBoxLayout *row) {
        auto *b = WithId(new orx::ui::CButtonST(DefaultControlText(id), panel), id);
        b->SetSkin(QStringLiteral("empty"));
        b->setToolTip(ToolTipText(id, zh));
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b, 1);
        m_listButtons.push_back(b);
        return b;
    };
    auto *open = new QHBoxLayout;
    // Ids 1041, 1043 and 1042 open a directory, a folder and a file respectively. Their id order
    // differs from their order in the row.
    connect(textButton(1041, open), &QAbstractButton::clicked, this, [this] { ChooseLocation(OpenMode::Directory); });
    connect(textButton(1043, open), &QAbstractButton::clicked, this, [this] { ChooseLocation(OpenMode::Folder); });
    connect(textButton(1042, open), &QAbstractButton::clicked, this, [this] { ChooseLocation(OpenMode::File); });
    column->addLayout(open);
    auto *manage = new QHBoxLayout;
    connect(textButton(1044, manage), &QAbstractButton::clicked, this, &CClientDlg::Refresh);
    connect(textButton(1045, manage), &QAbstractButton::clicked, this, &CClientDlg::Backup);
    column->addLayout(manage);

    auto *go = new QHBoxLayout;
    m_datePicker = WithId(new QDateEdit(panel), 1007);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_datePicker->setCalendarPopup(true);
    m_timePicker = WithId(new QTimeEdit(panel), 1006);
    m_timePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QWidget *picker : {static_cast<QWidget *>(m_datePicker), static_cast<QWidget *>(m_timePicker)}) {
        picker->setFont(TabularFont(13));
        // Each picker's tooltip is looked up by its own control id.
        picker->setToolTip(ToolTipText(orx::ui::ControlId(picker), zh));
    }
    auto *goButton = WithId(new orx::ui::CButtonST(panel), 1008);
    goButton->SetSkin(QStringLiteral("go"));
    goButton->setToolTip(ToolTipText(1008, zh));
    goButton->setFocusPolicy(Qt::NoFocus);
    // The go button joins the transport and seek lists and is kept in m_goButton.
    connect(goButton, &QAbstractButton::clicked, this, [this] { m_controller->Go(); });
    m_goButton = goButton;
    m_transport.push_back(goButton);
    m_seekButtons.push_back(goButton);
    // Date and time share the row 3 to 2, with the go button at its natural size.
    go->addWidget(m_datePicker, 3);
    go->addWidget(m_timePicker, 2);
    go->addWidget(goButton);
    column->addLayout(go);

    auto *filters = new QGridLayout;
    m_allFiles = WithId(new QRadioButton(DefaultControlText(1142), panel), 1142);
    m_selectable = WithId(new QRadioButton(DefaultControlText(1143), panel), 1143);
    m_alarm = WithId(new QCheckBox(DefaultControlText(1224), panel), 1224);
    m_normal = WithId(new QCheckBox(DefaultControlText(1225), panel), 1225);
    // The group makes "all files" and "selectable" exclusive. The alarm and normal boxes are
    // independent, and both start checked.
    auto *modes = new QButtonGroup(panel);
    modes->addButton(m_allFiles);
    modes->addButton(m_selectable);
    m_allFiles->setChecked(true);
    m_alarm->setChecked(true);
    m_normal->setChecked(true);
    for (QAbstractButton *box : {static_cast<QAbstractButton *>(m_allFiles), static_cast<QAbstractButton *>(m_selectable),
                                 static_cast<QAbstractButton *>(m_alarm), static_cast<QAbstractButton *>(m_normal)})
        box->setToolTip(ToolTipText(orx::ui::ControlId(box), zh));
    // clicked, unlike toggled, comes only from the user. So the setChecked calls above do not run
    // these handlers.
    connect(m_allFiles, &QRadioButton::clicked, this, &CClientDlg::ShowAllFilesMode);
    connect(m_selectable, &QRadioButton::clicked, this, &CClientDlg::ShowSelectableMode);
    connect(m_alarm, &QCheckBox::clicked, this, &CClientDlg::SetAlarmFilter);
    connect(m_normal, &QCheckBox::clicked, this, &CClientDlg::SetNormalFilter);
    filters->addWidget(m_allFiles, 0, 0);
    filters->addWidget(m_selectable, 0, 1);
    filters->addWidget(m_alarm, 1, 0);
    filters->addWidget(m_normal, 1, 1);
    column->addLayout(filters);

    m_fileList = WithId(new CDatetimeFileListCtrl(panel), 10032);
    m_fileList->LoadHeadings(m_start.language);
    // The connection is queued, so the play message is posted after the list's own signal handling
    // returns.
    connect(m_fileList, &CDatetimeFileListCtrl::playRequested, this,
            [this] { orx::ui::PostControlMessage(this, kMsgPlayListItem, 0, 0); }, Qt::QueuedConnection);
    column->addWidget(m_fileList, 1);

    // The vehicle panel receives the speed unit from the settings.
    m_vehicle = new CVehiclePanel(this, m_start.settings.SpeedUnit, panel);
    column->addWidget(m_vehicle);
    return panel;
}

void CClientDlg::ApplyTexts()
{
    // With no language loaded, only the unit text is cleared, and the built-in texts remain.
    if (!m_start.language) {
        m_vehicle->ApplyUnitText(QString());
        return;
    }
    orx::ui::WidgetTranslation window(this);
    // Translates the window's controls using dialog 102 of the language table.
    const_cast<CLanguageX *>(m_start.language)->TranslateDialog(window, 102);
    m_vehicle->ApplyUnitText(LoadText(text::kSpeedUnitAlternative));
    setWindowTitle(LoadText(text::kPlayerTitle).isEmpty() ? QStringLiteral("ORX_Player") : LoadText(text::kPlayerTitle));
    // Menu buttons are resized to their translated text, then laid out again from x = 8 with
    // 2-pixel gaps, as in BuildTopBar.
    for (QWidget *button : m_menuButtons) button->resize(button->sizeHint().width(), button->height());
    int x = 8;
    for (QWidget *button : m_menuButtons) {
        button->move(x, button->y());
        x += button->width() + 2;
    }
}

void CClientDlg::ApplyStyle()
{
    using namespace orx::ui::palette;
    const QString accent = orx::ui::Color(kAccent).name();
    // The application's palette colours the controls, the skin's style sheet
    // shapes them; the speed text stands out.
    setStyleSheet(orx::ui::SkinStyleSheet());
    // The speed text uses the palette's accent colour, in bold, with 6 pixels of side padding.
    m_speedLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; padding: 0 6px;").arg(accent));
}

} // namespace orx::player
