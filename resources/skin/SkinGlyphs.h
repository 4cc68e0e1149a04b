// The glyphs of the skin: one drawing per idea, designed on a 16 x 16 grid and
// drawn into any box with one stroke width (round ends and joins). A glyph is
// an outline part (stroked), a solid part (filled and stroked with the same
// pen, so solid and outlined shapes share their rounded corners) and lettering
// (filled only).
#ifndef ORX_SKIN_SKINGLYPHS_H
#define ORX_SKIN_SKINGLYPHS_H

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace orx::skin {

enum class Glyph {
    Play, Pause, Stop, Rewind, Fast, Slow, Go, Next, Prev,
    Snapshot, Editor, Query, Disk, Folder, FolderOpen, File, Exit, Map,
    Window1, Window2, Window3, Window4, WindowsAll,
    Minimise, Restore, Close,
    Recorder, Recorders, Camera, Film, Speaker, Microphone, Pin, Settings,
    Download, Downloaded, Warning, Error, Ok,
};

struct GlyphShape {
    QPainterPath outline;
    QPainterPath solid;
    QPainterPath filled; // filled only (lettering)
};

// The glyph on its 16 x 16 grid.
GlyphShape ShapeOf(Glyph glyph);

// Draws `glyph` scaled from its grid into `box`, in `color`, strokes `strokeWidth`
// wide (in the painter's units).
void DrawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color, qreal strokeWidth);

} // namespace orx::skin

#endif
