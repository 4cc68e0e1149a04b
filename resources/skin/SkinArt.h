// The drawings of the skin pictures, in logical pixels (the caller scales the
// painter for the twice-size pictures).
#ifndef ORX_SKIN_SKINART_H
#define ORX_SKIN_SKINART_H

#include "SkinGlyphs.h"

#include <QColor>
#include <QSizeF>

class QPainter;

namespace orx::skin {

enum class Variant { Normal, Pressed, Disabled }; // pictures "1", "3", "4"

struct ButtonArt {
    Glyph glyph = Glyph::Play;
    bool hasGlyph = true;
    qreal glyphBox = 14;    // side of the glyph's square, logical pixels
    qreal stroke = 2;       // glyph stroke width
    bool alarmMark = false; // small amber mark at the top right
    QColor accent;          // colour of the glyph's solid part instead of the glyph colour (map pins)
};

// A rounded face with its glyph.
void PaintButton(QPainter &painter, const QSizeF &size, const ButtonArt &art, Variant variant);

enum class Lamp { Left, Right, Brake };
void PaintLamp(QPainter &painter, const QSizeF &size, Lamp lamp, bool lit);

// The slider thumb.
void PaintThumb(QPainter &painter, const QSizeF &size, Variant variant);

// A small filled arrow pointing up or down (spin boxes, drop-downs).
void PaintArrow(QPainter &painter, const QSizeF &size, bool up);

// Frame pieces by resource number 144 to 149.
void PaintFramePiece(QPainter &painter, const QSizeF &size, int piece);

// The device tree's image list (on white, the mask colour).
void PaintTreeStrip(QPainter &painter, const QSizeF &imageSize, int count);

} // namespace orx::skin

#endif
