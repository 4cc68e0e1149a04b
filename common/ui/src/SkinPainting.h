// Drawing shared by the controls when a picture is missing or for parts that
// have no picture (faces, text on the skin).
#ifndef ORX_UI_SKINPAINTING_H
#define ORX_UI_SKINPAINTING_H

#include <QColor>
#include <QRect>

class QPainter;

namespace orx::ui {

enum class FaceState { Normal, Pressed, Disabled };

// A rounded button face in the skin colours.
void PaintPlainFace(QPainter &painter, const QRectF &rect, FaceState state);
// Text colour on a face or on the skin.
QColor TextColor(bool enabled);

} // namespace orx::ui

#endif
