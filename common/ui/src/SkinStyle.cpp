/*
 * Builds one style sheet for common Qt controls from palette colours: label and check text, group
 * boxes, edit fields, spin and drop-down buttons, and tooltips. The arrow image rules come from
 * skin pictures and are appended only when both twice-size arrow files exist; otherwise no arrow
 * rules are added.
 */
#include "orx/ui/SkinStyle.h"

#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"

#include <QFileInfo>

namespace orx::ui {
namespace {
QString Hex(QRgb rgb) { return Color(rgb).name(QColor::HexRgb); }

// The spin and drop-down arrows are skin pictures; the twice-size file is named
// so the style sheet draws it at its logical size, sharp at any density.
QString ArrowRules()
{
    const QString up = PicturePath2x(QStringLiteral("SpinUp"));
    const QString down = PicturePath2x(QStringLiteral("SpinDown"));
    // Both files must exist, so the up and down arrows are never styled one without the other.
    if (!QFileInfo::exists(up) || !QFileInfo::exists(down)) return {};
    // .arg(up, down) fills %1 and %2. Each later single arg fills the lowest number left, %3 then
    // %4, and both rules reuse them. The logical width and height make the 2x file draw at half
    // its pixel size.
    return QStringLiteral(
               "QAbstractSpinBox::up-arrow { image: url(\"%1\"); width: %3px; height: %4px; }"
               "QAbstractSpinBox::down-arrow, QComboBox::down-arrow, QDateTimeEdit::down-arrow {"
               "  image: url(\"%2\"); width: %3px; height: %4px; }")
        .arg(up, down)
        .arg(skin::kSpinArrow.width)
        .arg(skin::kSpinArrow.height);
}
} // namespace

QString SkinStyleSheet()
{
    using namespace palette;
    // The field background is the skin fill passed through Shade with 62.
    const QString field = Hex(Shade(kSkinFill, 62));
    // The first arg call fills %1 to %7. The second fills %8 with the button face and %9 with the
    // pressed face, the lowest numbers left.
    return QStringLiteral(
               "QLabel, QCheckBox, QRadioButton { color: %1; }"
               "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled { color: %2; }"
               "QGroupBox { color: %1; border: 1px solid %3; border-radius: 4px; margin-top: 9px; padding-top: 4px; }"
               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0px 3px; }"
               "QLineEdit, QDateTimeEdit, QComboBox, QSpinBox { color: %1; background: %4; border: 1px solid %3;"
               "  border-radius: 3px; padding: 1px 4px; selection-background-color: %5; selection-color: %1; }"
               "QLineEdit:disabled, QDateTimeEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: %2; }"
               "QLineEdit:focus, QDateTimeEdit:focus, QComboBox:focus, QSpinBox:focus { border-color: %6; }"
               "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 16px;"
               "  background: %8; border-left: 1px solid %3; }"
               "QAbstractSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 3px; }"
               "QAbstractSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 3px; }"
               "QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed { background: %9; }"
               "QComboBox::drop-down, QDateTimeEdit::drop-down { width: 18px; background: %8; border-left: 1px solid %3;"
               "  border-top-right-radius: 3px; border-bottom-right-radius: 3px; }"
               "QToolTip { color: %1; background: %7; border: 1px solid %3; padding: 3px; }")
        .arg(Hex(kText), Hex(kGlyphDisabled), Hex(kFaceBorder), field, Hex(kListSelectedFocus), Hex(kAccent),
             Hex(kTopBar))
        .arg(Hex(kFace), Hex(kFacePressed)) +
           ArrowRules();
}

} // namespace orx::ui
