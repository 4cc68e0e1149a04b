// orx-skingallery: a contact sheet of the skin for people to look at.
//
// Usage: orx-skingallery OUTPUT.png
// Shows every picture from the picture folder (its twice-size PNG and its BMP,
// on the surface it is used on, with its name) and, below, the skinned
// controls drawn with them: a framed window with its top bar, buttons, text
// buttons, sliders, lamps, a menu and the check-box list. Run it with
// QT_SCALE_FACTOR=2 to see the high-density pictures in the controls.
#include "SkinCatalog.h"

#include "orx/ui/CBitmapSlider.h"
#include "orx/ui/CButtonST.h"
#include "orx/ui/CMyMenu.h"
#include "orx/ui/CSkinFrame.h"
#include "orx/ui/CStaticEx.h"
#include "orx/ui/CTButton.h"
#include "orx/ui/CTransParentButton.h"
#include "orx/ui/CXListCtrl.h"
#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"
#include "orx/ui/SkinStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

using namespace orx::ui;

// Picks the background each picture is shown on. Menu pictures get the menu background, and window
// buttons get the top-bar colour. startsWith catches every variant, such as "Min1" or "Close4".
// Everything else gets the skin fill.
QColor SurfaceFor(const QString &name)
{
    static const QStringList menuOnly = {"Dir", "Folder", "File", "Exit", "googlemap", "baidumap"};
    if (menuOnly.contains(name)) return Color(palette::kMenuBackground);
    if (name.startsWith("Min") || name.startsWith("Restore") || name.startsWith("Close")) return Color(palette::kTopBar);
    return Color(palette::kSkinFill);
}

// With the ratio reset to 1, drawImage paints file pixels one to one. The 2x PNG then shows at
// twice the size of the BMP.
QImage LoadNative(const QString &path)
{
    QImage image(path);
    image.setDevicePixelRatio(1.0); // the reader takes "@2x" names as double density
    return image;
}

// Small pictures in a grid of cells, wide ones (the tree strip) in rows of
// their own below; each shows its twice-size PNG and its BMP at their own pixels.
QImage PictureSheet(int width)
{
    const auto &catalog = orx::skin::SkinCatalog();
    const int cellW = 150;
    const int cellH = 104;
    const int wideH = 96;
    // With the sheet width of 1200 passed from main, this gives 8 columns.
    const int columns = width / cellW;
    std::vector<const orx::skin::PictureRecipe *> small, wide;
    // A picture counts as wide when its logical width exceeds 2 × 150 / 3 = 100 pixels. Wide
    // pictures get full-width rows below the grid.
    for (const auto &recipe : catalog) (recipe.size.width() > 2 * cellW / 3 ? wide : small).push_back(&recipe);
    // Rounds up, so 17 small pictures in 8 columns take 3 rows.
    const int rows = (static_cast<int>(small.size()) + columns - 1) / columns;
    QImage sheet(width, rows * cellH + static_cast<int>(wide.size()) * wideH, QImage::Format_RGB32);
    sheet.fill(Color(Shade(palette::kSkinFill, 40)));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    // Opaque pictures are labelled in black because their cell is white. The label shows the name
    // and logical size at the bottom left. A red "missing" appears when either file failed to
    // load.
    auto label = [&](const orx::skin::PictureRecipe &recipe, const QRect &cell, bool missing) {
        painter.setPen(recipe.alpha ? Color(palette::kText) : QColor(Qt::black));
        painter.drawText(cell.adjusted(6, 0, -4, -4), Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("%1  %2x%3").arg(recipe.name).arg(recipe.size.width()).arg(recipe.size.height()));
        if (missing) {
            painter.setPen(Qt::red);
            painter.drawText(cell, Qt::AlignCenter, QStringLiteral("missing"));
        }
    };
    for (size_t i = 0; i < small.size(); ++i) {
        const auto &recipe = *small[i];
        // Each cell is 2 pixels smaller than its slot, leaving a gap that shows the sheet
        // background.
        const QRect cell(static_cast<int>(i % columns) * cellW, static_cast<int>(i / columns) * cellH, cellW - 2,
                         cellH - 2);
        painter.fillRect(cell, recipe.alpha ? SurfaceFor(recipe.name) : QColor(Qt::white));
        const QImage big = LoadNative(PicturePath2x(recipe.name));
        const QImage one = LoadNative(PicturePath(recipe.name));
        painter.drawImage(cell.left() + 10, cell.top() + 10, big);
        // The BMP sits 12 pixels right of the PNG. It is lowered by a quarter of the PNG's height,
        // which centres a 1x image of height h beside its 2x image: (2h − h) / 2 = 2h / 4.
        painter.drawImage(cell.left() + 10 + big.width() + 12, cell.top() + 10 + big.height() / 4, one);
        label(recipe, cell, big.isNull() || one.isNull());
    }
    // Wide rows start right below the last grid row.
    int y = rows * cellH;
    for (const auto *recipe : wide) {
        const QRect cell(0, y, width - 2, wideH - 2);
        painter.fillRect(cell, recipe->alpha ? SurfaceFor(recipe->name) : QColor(Qt::white));
        const QImage big = LoadNative(PicturePath2x(recipe->name));
        const QImage one = LoadNative(PicturePath(recipe->name));
        painter.drawImage(cell.left() + 10, cell.top() + 8, big);
        // The BMP's horizontal offset is capped at 820 + 16 pixels from the PNG's left edge,
        // however wide the PNG is.
        painter.drawImage(cell.left() + 10 + qMin(big.width(), 820) + 16, cell.top() + 8, one);
        label(*recipe, cell, big.isNull() || one.isNull());
        y += wideH;
    }
    return sheet;
}

CButtonST *Button(QWidget *parent, const QString &skin, QPoint at, const QString &text = QString())
{
    auto *button = new CButtonST(text, parent);
    // The layout pictures have no "1" suffix on the normal picture, so their three names are
    // passed one by one. Every other name goes through SetSkin.
    if (skin == "1" || skin == "2" || skin == "3" || skin == "4" || skin == "5")
        button->SetBitmaps(skin, skin + "3", skin + "4");
    else
        button->SetSkin(skin);
    button->move(at);
    button->resize(button->sizeHint());
    return button;
}

QWidget *ControlsWindow()
{
    auto *frame = new CSkinFrame;
    frame->setWindowTitle(QStringLiteral("ORX Player"));
    frame->resize(800, 330);
    const int top = frame->TopBarHeight();
    int x = 8;
    for (const char *text : {"File", "Window", "Tool"}) {
        auto *menuButton = new CTransParentButton(QString::fromLatin1(text), frame);
        // Centres each menu button vertically in the top bar, and places the buttons side by side
        // at their hinted widths.
        menuButton->move(x, (top - menuButton->sizeHint().height()) / 2);
        menuButton->resize(menuButton->sizeHint());
        x += menuButton->width();
    }
    // Right-aligns the three window buttons with an 8-pixel margin and 2 pixels between them: 800
    // − 8 − 3 × (width + 2).
    x = frame->width() - 8 - 3 * (skin::kWindowButton.width + 2);
    for (const char *name : {"Min", "Restore", "Close"}) {
        Button(frame, QString::fromLatin1(name), QPoint(x, (top - skin::kWindowButton.height) / 2));
        x += skin::kWindowButton.width + 2;
    }
    x = 16;
    const int row1 = top + 16;
    for (const char *name : {"Stop", "Play", "Pause", "Rew", "Slow", "FF"}) {
        CButtonST *b = Button(frame, QString::fromLatin1(name), QPoint(x, row1));
        // Play is held down so the sheet shows a pressed picture.
        if (QLatin1String(name) == QLatin1String("Play")) b->setDown(true);
        x += 36;
    }
    // A second Pause, disabled, shows the disabled picture.
    Button(frame, "Pause", QPoint(x, row1))->EnableButton(false);
    x += 44;
    // The small buttons sit 4 pixels lower than the transport row, 28 pixels apart.
    for (const char *name : {"1", "2", "3", "4", "5", "Prev", "Next", "PrevAlarm", "NextAlarm", "go", "capture", "Voro", "RecordQuery"}) {
        Button(frame, QString::fromLatin1(name), QPoint(x, row1 + 4));
        x += 28;
    }
    const int row2 = row1 + 46;
    x = 16;
    for (const char *text : {"...", "File...", "Fold.", "Refresh", "Backup"}) {
        CButtonST *b = Button(frame, "empty", QPoint(x, row2), QString::fromLatin1(text));
        // Text buttons take their width from the size hint, so each one moves x by its own width
        // plus 6.
        x += b->width() + 6;
    }
    CButtonST *off = Button(frame, "empty", QPoint(x, row2), QStringLiteral("Disabled"));
    off->EnableButton(false);
    // This slider gets no thumb pictures, unlike the two that follow.
    auto *time = new CBitmapSlider(frame);
    time->SetRange(0, 600);
    time->SetPos(220);
    time->setGeometry(16, row2 + 40, 420, 20);
    auto *volume = new CBitmapSlider(frame);
    volume->SetThumbBitmaps("Volume1", "Volume3", "Volume4");
    volume->SetRange(0, 100);
    volume->SetPos(70);
    volume->setGeometry(450, row2 + 40, 140, 20);
    auto *offSlider = new CBitmapSlider(frame);
    offSlider->SetThumbBitmaps("Volume1", "Volume3", "Volume4");
    offSlider->SetPos(30);
    offSlider->Enable(false);
    offSlider->setGeometry(600, row2 + 40, 140, 20);
    x = 16;
    // Six lamps, each lit one followed by its unlit one, 30 pixels apart.
    for (const char *name : {"Left", "Right", "Brake"}) {
        for (bool lit : {true, false}) {
            auto *lamp = new CStaticEx(frame);
            lamp->SetBitmaps(QString::fromLatin1(name) + "_light", QString::fromLatin1(name) + "_Unlight");
            lamp->SetState(lit);
            lamp->setGeometry(x, row2 + 76, skin::kLamp.width, skin::kLamp.height);
            x += 30;
        }
    }
    // A style sheet set on the frame cascades to its children, including the stock Qt widgets
    // created below.
    frame->setStyleSheet(SkinStyleSheet());
    auto *check = new QCheckBox(QStringLiteral("IFrame Back"), frame);
    check->move(x + 10, row2 + 80);
    auto *group = new QGroupBox(QStringLiteral("GPS"), frame);
    group->setGeometry(16, row2 + 110, 300, 64);
    auto *speed = new QLabel(QStringLiteral("Speed: 63 km/h"), group);
    speed->move(10, 22);
    auto *date = new QDateTimeEdit(QDateTime(QDate(2026, 3, 14), QTime(8, 30, 0)), frame);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setGeometry(330, row2 + 118, 110, 22);
    auto *path = new QLineEdit(QStringLiteral("/media/disk/2026-03-14"), frame);
    path->setGeometry(330, row2 + 148, 190, 22);
    auto *picker = new QDateTimeEdit(QDateTime(QDate(2026, 3, 14), QTime(8, 30, 0)), frame);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    picker->setCalendarPopup(true);
    picker->setGeometry(450, row2 + 118, 74, 22);
    auto *list = new CXListCtrl(frame);
    list->InsertColumn(0, QStringLiteral("Alarm"), 120);
    list->InsertColumn(1, QStringLiteral("Type"), 80);
    for (int i = 0; i < 3; ++i) {
        list->InsertItem(i, QStringLiteral("Input %1").arg(i + 1));
        list->SetItemText(i, 1, i == 1 ? QStringLiteral("Motion") : QStringLiteral("Sensor"));
        // Items 0 and 2 start checked and item 1 ("Motion") unchecked, so the list shows both
        // check states.
        list->SetCheck(i, i != 1);
    }
    // Right-aligned with a 16-pixel margin.
    list->setGeometry(frame->width() - 230, row2 + 40 + 30, 214, 100);
    return frame;
}

// The menu is grabbed without ever being shown. ensurePolished and adjustSize settle its style and
// size before the grab.
QImage MenuImage()
{
    auto *menu = new CMyMenu;
    menu->AppendItem(32811, QStringLiteral("Windows 1"), "1");
    menu->AppendItem(32815, QStringLiteral("Windows 1,2,3,4"), "5");
    menu->AppendSeparator();
    menu->AppendItem(32802, QStringLiteral("目录 Dir"), "Dir");
    menu->AppendItem(32803, QStringLiteral("Folder"), "Folder");
    menu->AppendItem(32804, QStringLiteral("File"), "File");
    menu->AppendItem(32842, QStringLiteral("Voro"), "Voro1");
    menu->AppendItem(32843, QStringLiteral("Capture"), "capture1");
    menu->AppendItem(32847, QStringLiteral("google map"), "googlemap");
    menu->AppendItem(32848, QStringLiteral("baidu map"), "baidumap");
    menu->AppendItem(32810, QStringLiteral("Exit"), "Exit");
    menu->ensurePolished();
    menu->adjustSize();
    // Highlights the entry at index 4 of actions() so the hover look appears in the image.
    menu->setActiveAction(menu->actions().at(4));
    return menu->grab().toImage();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // QApplication is created only after the argument check, and before any widget or picture
    // lookup.
    QApplication app(argc, argv);
    if (PictureFolder().isEmpty()) {
        std::fprintf(stderr, "orx-skingallery: no data folder (set ORX_DATA_DIR)\n");
        return 1;
    }
    QWidget *window = ControlsWindow();
    window->show();
    // Lets the shown window lay out and polish before it is grabbed.
    app.processEvents();
    const QImage controls = window->grab().toImage();
    const QImage menu = MenuImage();
    const int width = 1200;
    const QImage pictures = PictureSheet(width);
    // The grab's device pixel ratio follows QT_SCALE_FACTOR, for example 2. The sheet is allocated
    // in device pixels with that ratio, so the drawing below uses logical coordinates.
    const qreal ratio = controls.devicePixelRatio();
    const int controlsH = qRound(controls.height() / ratio);
    const int menuH = qRound(menu.height() / menu.devicePixelRatio());
    // The height is the picture sheet plus the taller of the controls and the menu, plus 24 pixels
    // of margin.
    QImage sheet(QSize(width, pictures.height() + qMax(controlsH, menuH) + 24) * ratio, QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Color(Shade(palette::kSkinFill, 40)));
    QPainter painter(&sheet);
    painter.drawImage(QPoint(12, 12), controls);
    painter.drawImage(QPoint(12 + qRound(controls.width() / ratio) + 20, 12), menu);
    // The picture sheet is drawn into a logical rectangle, so at ratio 2 its 1200-pixel width
    // covers 2400 device pixels and is scaled up.
    painter.drawImage(QRect(0, qMax(controlsH, menuH) + 24, width, pictures.height()), pictures);
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "orx-skingallery: cannot write %s\n", argv[1]);
        return 1;
    }
    delete window;
    return 0;
}
