/*
 * Styles a QMenu with a palette-built style sheet and a fixed bold 14-pixel font, and tags each
 * appended item with an integer command id held in a dynamic property. When any action is
 * triggered, the id is read back and re-emitted through the command signal, so callers work with
 * ids rather than with QAction pointers. Item icons come from skin pictures at ratios 1 and 2,
 * pre-scaled to the menu item size. Actions added without AppendItem carry no id and are not
 * reported through command.
 */
#include "orx/ui/CMyMenu.h"

#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"

#include <QIcon>

namespace orx::ui {
namespace {

// AppendItem writes the id under this property name and CommandOf reads it back, so both must use
// this same key.
constexpr const char kCommandProperty[] = "orxCommandId";

QString Hex(QRgb rgb) { return Color(rgb).name(QColor::HexRgb); }

// Placeholders %1 to %7 are filled in argument order. The border is the background passed through
// Shade with 60, and disabled text is Mix of background and text with 45.
QString MenuStyleSheet()
{
    return QStringLiteral(
               "QMenu { background: %1; border: 1px solid %2; padding: 4px 0px; font-weight: bold; }"
               "QMenu::item { color: %3; background: transparent; padding: 5px 28px 5px 10px; margin: 0px 4px;"
               "  border-radius: 3px; }"
               "QMenu::item:selected { background: %4; color: %5; }"
               "QMenu::item:disabled { color: %6; }"
               "QMenu::icon { padding-left: 8px; }"
               "QMenu::separator { height: 1px; background: %7; margin: 4px 10px; }")
        .arg(Hex(palette::kMenuBackground), Hex(Shade(palette::kMenuBackground, 60)), Hex(palette::kText),
             Hex(palette::kMenuSelected), Hex(palette::kAccent), Hex(Mix(palette::kMenuBackground, palette::kText, 45)),
             Hex(palette::kMenuSeparator));
}

} // namespace

CMyMenu::CMyMenu(QWidget *parent) : QMenu(parent) { Init(); }

CMyMenu::CMyMenu(const QString &title, QWidget *parent) : QMenu(title, parent) { Init(); }

void CMyMenu::Init()
{
    setFont(MenuFont());
    setStyleSheet(MenuStyleSheet());
    // Connected once per menu from both constructors. Actions with no stored id come back as -1
    // and are dropped. A negative id passed to AppendItem is stored but is never emitted.
    connect(this, &QMenu::triggered, this, [this](QAction *action) {
        const int id = CommandOf(action);
        if (id >= 0) emit command(id);
    });
}

QFont CMyMenu::MenuFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("华文细黑"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

// An empty name, or a picture missing at both ratios, gives a null icon.
QIcon CMyMenu::PictureIcon(const QString &pictureName)
{
    QIcon icon;
    if (pictureName.isEmpty()) return icon;
    const QSize size(skin::kMenuItem.width, skin::kMenuItem.height);
    // Menus show every picture at the menu item size; bigger button pictures
    // are scaled down once here rather than on every paint.
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap picture = LoadPicture(pictureName, ratio);
        if (picture.isNull()) continue;
        // At ratio 2 the target is twice the item size in pixels. When no @2x file exists,
        // LoadPicture returns the 1x picture, which is scaled up here and then marked as ratio 2.
        // KeepAspectRatio can leave a non-square picture smaller than the target on one axis.
        const QSize pixels = size * ratio;
        if (picture.size() != pixels)
            picture = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        icon.addPixmap(picture);
    }
    return icon;
}

QAction *CMyMenu::AppendItem(int commandId, const QString &text, const QString &pictureName)
{
    QAction *action = addAction(text);
    action->setProperty(kCommandProperty, commandId);
    if (!pictureName.isEmpty()) action->setIcon(PictureIcon(pictureName));
    // Forces the icon to show even if the application hides icons in menus by default.
    action->setIconVisibleInMenu(true);
    return action;
}

QAction *CMyMenu::AppendSeparator() { return addSeparator(); }

// Position indexes all of actions(), separators included, not only AppendItem items.
bool CMyMenu::SetItemPicture(int position, const QString &pictureName)
{
    const QList<QAction *> items = actions();
    if (position < 0 || position >= items.size()) return false;
    items[position]->setIcon(PictureIcon(pictureName));
    return true;
}

// Linear scan in menu order. If ids are duplicated, the first match wins; nullptr is returned when
// none matches.
QAction *CMyMenu::ItemByCommand(int commandId) const
{
    for (QAction *action : actions())
        if (CommandOf(action) == commandId) return action;
    return nullptr;
}

int CMyMenu::CommandOf(const QAction *action)
{
    if (!action) return -1;
    bool ok = false;
    // toInt fails when the property is absent, giving -1, the same value returned for a null
    // action.
    const int id = action->property(kCommandProperty).toInt(&ok);
    return ok ? id : -1;
}

} // namespace orx::ui
