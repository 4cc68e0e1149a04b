/*
 * Provides fallback drawing for the controls: a rounded face filled and outlined in palette
 * colours for each state, and the text colour for enabled or disabled controls.
 */
#include "SkinPainting.h"

#include "orx/ui/Palette.h"
#include "orx/ui/SkinSizes.h"

#include <QPainter>

namespace orx::ui {

void PaintPlainFace(QPainter &painter, const QRectF &rect, FaceState state)
{
    QRgb face = palette::kFace;
    QRgb border = palette::kFaceBorder;
    if (state == FaceState::Pressed) face = palette::kFacePressed;
    if (state == FaceState::Disabled) {
        face = palette::kFaceDisabled;
        // The disabled border is Mix of skin fill and face border with 40, which weakens the
        // outline.
        border = Mix(palette::kSkinFill, palette::kFaceBorder, 40);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Color(border), 1.0));
    painter.setBrush(Color(face));
    // The half-pixel inset puts the 1-pixel antialiased pen on pixel centres, keeping the outline
    // sharp and inside rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), skin::kFaceRadius, skin::kFaceRadius);
    painter.restore();
}

QColor TextColor(bool enabled) { return Color(enabled ? palette::kText : palette::kGlyphDisabled); }

} // namespace orx::ui
