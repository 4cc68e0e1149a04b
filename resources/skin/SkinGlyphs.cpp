/*
 * Describes each glyph as up to three QPainterPaths on a 16 x 16 grid and draws them into any
 * rectangle. ShapeOf builds the paths for one glyph from small helpers: polylines, circles,
 * rounded rectangles and centred digit text. DrawGlyph maps the paths into the target box and
 * paints each part its own way: solid parts filled and stroked, outlines stroked, lettering only
 * filled. Shapes are rebuilt on every DrawGlyph call, and nothing is cached between calls.
 */
#include "SkinGlyphs.h"

#include <QFont>
#include <QPainter>
#include <QTransform>

#include <initializer_list>

namespace orx::skin {
namespace {

// The first point starts the subpath and each later point draws a line to it. When closed, the
// last point joins back to the first. An empty list gives an empty path.
QPainterPath Polygon(std::initializer_list<QPointF> points, bool closed = true)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed) path.closeSubpath();
    return path;
}

// An open two-point path, so it is only ever stroked and never filled.
QPainterPath Line(QPointF a, QPointF b) { return Polygon({a, b}, false); }

QPainterPath Circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath RoundRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // The same radius is used on both axes, in absolute grid units.
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A screen with a digit: the window layouts "1" to "4".
GlyphShape WindowDigit(int digit)
{
    GlyphShape shape;
    // The same screen frame rectangle as WindowsAll, so all five layout glyphs line up.
    shape.outline = RoundRect(QRectF(1.5, 2, 13, 12), 1.5);
    // Qt picks a substitute when this family is not installed, so the digit's exact outline
    // depends on the fonts present.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Ten pixels in grid units; the digit scales with the box like every other part.
    font.setPixelSize(10);
    font.setBold(true);
    QPainterPath text;
    // addText places the baseline at y = 0, so the raw text sits above the origin. The next steps
    // recentre it from its bounding box.
    text.addText(0, 0, font, QString::number(digit));
    const QRectF bounds = text.boundingRect();
    // Moves the centre of the text's bounds to the grid centre (8, 8).
    text.translate(8 - bounds.center().x(), 8 - bounds.center().y());
    // The digit goes into the fill-only part, so it is never stroked and its counters stay open.
    shape.filled = text;
    return shape;
}

} // namespace

// Every Glyph enumerator has a case. A value outside the enum falls through and returns an empty
// shape, which DrawGlyph draws as nothing. The window digits return straight away from
// WindowDigit.
GlyphShape ShapeOf(Glyph glyph)
{
    GlyphShape s;
    switch (glyph) {
    case Glyph::Play: s.solid = Polygon({{5, 3.5}, {13, 8}, {5, 12.5}}); break;
    case Glyph::Pause:
        s.solid = Polygon({{4, 4}, {5.5, 4}, {5.5, 12}, {4, 12}});
        // addPath adds the second bar as a separate subpath of the same solid part.
        s.solid.addPath(Polygon({{10.5, 4}, {12, 4}, {12, 12}, {10.5, 12}}));
        break;
    case Glyph::Stop: s.solid = Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}}); break;
    case Glyph::Rewind:
        // Two triangles whose tips sit at x = 8 and x = 8.5, so the strokes of the solid parts
        // merge into one double arrow.
        s.solid = Polygon({{8, 4}, {2, 8}, {8, 12}});
        s.solid.addPath(Polygon({{14, 4}, {8.5, 8}, {14, 12}}));
        break;
    case Glyph::Fast:
        s.solid = Polygon({{2, 4}, {8, 8}, {2, 12}});
        s.solid.addPath(Polygon({{7.5, 4}, {13.5, 8}, {7.5, 12}}));
        break;
    case Glyph::Slow:
        // Unlike Play, the triangle is only outlined, and a bar is added at its left.
        s.outline = Polygon({{5.5, 3.5}, {13, 8}, {5.5, 12.5}});
        s.outline.addPath(Line({2.5, 3.5}, {2.5, 12.5}));
        break;
    case Glyph::Go:
        s.outline = Line({2.5, 8}, {13, 8});
        // The arrowhead is an open chevron ending at the shaft's tip (13, 8).
        s.outline.addPath(Polygon({{9, 4}, {13, 8}, {9, 12}}, false));
        break;
    case Glyph::Next:
        // A solid triangle plus a stroked bar; a glyph may use both parts at once.
        s.solid = Polygon({{3.5, 3.5}, {10, 8}, {3.5, 12.5}});
        s.outline = Line({12.5, 3.5}, {12.5, 12.5});
        break;
    case Glyph::Prev:
        s.solid = Polygon({{12.5, 3.5}, {6, 8}, {12.5, 12.5}});
        s.outline = Line({3.5, 3.5}, {3.5, 12.5});
        break;
    case Glyph::Snapshot:
        s.outline = Polygon({{1.5, 5}, {4.5, 5}, {6, 3}, {10, 3}, {11.5, 5}, {14.5, 5}, {14.5, 13}, {1.5, 13}});
        s.outline.addPath(Circle({8, 8.75}, 2.5));
        break;
    case Glyph::Editor: // scissors
        s.outline = Circle({4.5, 11.5}, 2.25);
        s.outline.addPath(Circle({11.5, 11.5}, 2.25));
        s.outline.addPath(Line({6.2, 9.8}, {12, 2}));
        s.outline.addPath(Line({9.8, 9.8}, {4, 2}));
        break;
    case Glyph::Query:
        s.outline = Circle({7, 7}, 4.5);
        s.outline.addPath(Line({10.4, 10.4}, {14, 14}));
        break;
    case Glyph::Disk:
        s.outline = RoundRect(QRectF(1.5, 4.5, 13, 8), 1.5);
        s.outline.addPath(Line({4, 9.5}, {8, 9.5}));
        // A tiny solid dot; the round-capped stroke around it is what makes it visible at small
        // sizes.
        s.solid = Circle({11.5, 9.5}, 0.6);
        break;
    case Glyph::Folder:
        s.outline = Polygon({{1.5, 3.5}, {6, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13}, {1.5, 13}});
        break;
    case Glyph::FolderOpen:
        s.outline = Polygon({{1.5, 13}, {1.5, 3.5}, {6, 3.5}, {7.5, 5.5}, {12.5, 5.5}, {12.5, 7.5}});
        s.outline.addPath(Polygon({{1.5, 13}, {4, 7.5}, {15, 7.5}, {12.5, 13}}));
        break;
    case Glyph::File:
        s.outline = Polygon({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}});
        s.outline.addPath(Polygon({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}, false));
        break;
    case Glyph::Exit:
        s.outline = Polygon({{8, 2.5}, {2.5, 2.5}, {2.5, 13.5}, {8, 13.5}}, false);
        s.outline.addPath(Line({6.5, 8}, {14, 8}));
        s.outline.addPath(Polygon({{11, 5}, {14, 8}, {11, 11}}, false));
        break;
    case Glyph::Map:
        s.outline = Polygon({{1.5, 4}, {5.5, 2.5}, {10.5, 4}, {14.5, 2.5}, {14.5, 12}, {10.5, 13.5}, {5.5, 12}, {1.5, 13.5}});
        s.outline.addPath(Line({5.5, 2.5}, {5.5, 12}));
        s.outline.addPath(Line({10.5, 4}, {10.5, 13.5}));
        break;
    case Glyph::Window1: return WindowDigit(1);
    case Glyph::Window2: return WindowDigit(2);
    case Glyph::Window3: return WindowDigit(3);
    case Glyph::Window4: return WindowDigit(4);
    case Glyph::WindowsAll:
        s.outline = RoundRect(QRectF(1.5, 2, 13, 12), 1.5);
        s.outline.addPath(Line({8, 2}, {8, 14}));
        s.outline.addPath(Line({1.5, 8}, {14.5, 8}));
        break;
    case Glyph::Minimise: s.outline = Line({3.5, 11}, {12.5, 11}); break;
    case Glyph::Restore:
        s.outline = Polygon({{2.5, 5.5}, {10.5, 5.5}, {10.5, 13.5}, {2.5, 13.5}});
        s.outline.addPath(Polygon({{5.5, 5.5}, {5.5, 2.5}, {13.5, 2.5}, {13.5, 10.5}, {10.5, 10.5}}, false));
        break;
    case Glyph::Close:
        s.outline = Line({3.5, 3.5}, {12.5, 12.5});
        s.outline.addPath(Line({12.5, 3.5}, {3.5, 12.5}));
        break;
    case Glyph::Recorder:
        s.outline = RoundRect(QRectF(1.5, 4.5, 13, 7.5), 1.5);
        s.solid = Circle({4.5, 8.25}, 0.5);
        s.solid.addPath(Circle({7, 8.25}, 0.5));
        break;
    case Glyph::Recorders:
        s.outline = RoundRect(QRectF(1.5, 2, 13, 5), 1.5);
        s.outline.addPath(RoundRect(QRectF(1.5, 9, 13, 5), 1.5));
        s.solid = Circle({4.5, 4.5}, 0.5);
        s.solid.addPath(Circle({4.5, 11.5}, 0.5));
        break;
    case Glyph::Camera:
        s.outline = RoundRect(QRectF(1.5, 4.5, 9, 7), 1.5);
        s.outline.addPath(Polygon({{10.5, 7}, {14.5, 4.75}, {14.5, 11.25}, {10.5, 9}}));
        break;
    case Glyph::Film:
        s.outline = RoundRect(QRectF(2.5, 1.5, 11, 13), 1.5);
        s.outline.addPath(Line({5.5, 1.5}, {5.5, 14.5}));
        s.outline.addPath(Line({10.5, 1.5}, {10.5, 14.5}));
        s.outline.addPath(Line({5.5, 8}, {10.5, 8}));
        break;
    case Glyph::Speaker:
        s.solid = Polygon({{2, 6}, {4.5, 6}, {8, 3}, {8, 13}, {4.5, 10}, {2, 10}});
        {
            QPainterPath arc;
            // arcMoveTo jumps to the 45° point without drawing, so arcTo does not add a line from
            // the origin. The -90° sweep runs clockwise to -45°, giving the right-hand sound wave.
            arc.arcMoveTo(QRectF(6, 4, 8, 8), 45);
            arc.arcTo(QRectF(6, 4, 8, 8), 45, -90);
            s.outline = arc;
        }
        break;
    case Glyph::Microphone:
        s.outline = RoundRect(QRectF(5.5, 1.5, 5, 8), 2.5);
        {
            QPainterPath arc;
            // Qt counts angles anticlockwise with y pointing down. A 180° sweep starting at 180°
            // therefore passes through the bottom, drawing the lower half of the holder.
            arc.arcMoveTo(QRectF(3, 4, 10, 8), 180);
            arc.arcTo(QRectF(3, 4, 10, 8), 180, 180);
            s.outline.addPath(arc);
        }
        s.outline.addPath(Line({8, 12}, {8, 14.5}));
        break;
    case Glyph::Pin:
        // A teardrop drawn from the tip at the bottom: a curve up to the left side, the upper half
        // of a circle from 180° round to 0°, then a curve back down to the tip.
        s.outline.moveTo(8, 14.5);
        s.outline.cubicTo(4, 10, 3, 8.5, 3, 6.5);
        s.outline.arcTo(QRectF(3, 1.5, 10, 10), 180, -180);
        s.outline.cubicTo(13, 8.5, 12, 10, 8, 14.5);
        s.outline.closeSubpath();
        // The centre dot is the solid part, which ButtonArt::accent recolours.
        s.solid = Circle({8, 6.5}, 1.5);
        break;
    case Glyph::Settings:
        s.outline = Line({2, 4}, {14, 4});
        s.outline.addPath(Line({2, 8}, {14, 8}));
        s.outline.addPath(Line({2, 12}, {14, 12}));
        // One knob on each of the three lines, at different positions.
        s.solid = Circle({10, 4}, 1.25);
        s.solid.addPath(Circle({5, 8}, 1.25));
        s.solid.addPath(Circle({11, 12}, 1.25));
        break;
    case Glyph::Download:
        s.outline = Line({8, 1.5}, {8, 10});
        s.outline.addPath(Polygon({{4.5, 6.5}, {8, 10}, {11.5, 6.5}}, false));
        s.outline.addPath(Polygon({{2, 11}, {2, 14}, {14, 14}, {14, 11}}, false));
        break;
    case Glyph::Downloaded:
        s.outline = Polygon({{3.5, 6.5}, {6.5, 9.5}, {12.5, 3}}, false);
        s.outline.addPath(Polygon({{2, 11}, {2, 14}, {14, 14}, {14, 11}}, false));
        break;
    case Glyph::Warning:
        s.outline = Polygon({{8, 1.75}, {14.75, 13.75}, {1.25, 13.75}});
        s.outline.addPath(Line({8, 6}, {8, 9.25}));
        s.solid = Circle({8, 11.6}, 0.4);
        break;
    case Glyph::Error:
        s.outline = Circle({8, 8}, 6.5);
        s.outline.addPath(Line({5.5, 5.5}, {10.5, 10.5}));
        s.outline.addPath(Line({10.5, 5.5}, {5.5, 10.5}));
        break;
    case Glyph::Ok:
        s.outline = Circle({8, 8}, 6.5);
        s.outline.addPath(Polygon({{5, 8.25}, {7.25, 10.5}, {11, 6}}, false));
        break;
    }
    return s;
}

void DrawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color, qreal strokeWidth)
{
    const GlyphShape shape = ShapeOf(glyph);
    // QTransform applies the last-added operation first, so points are scaled to the box and then
    // moved. With a box at (5, 5) of side 14, grid (16, 16) maps to (19, 19).
    QTransform toBox;
    toBox.translate(box.left(), box.top());
    toBox.scale(box.width() / 16.0, box.height() / 16.0);
    // Paths are mapped before they are stroked, so the stroke width stays in painter units
    // whatever the box size.
    QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // save and restore keep the antialiasing hint from leaking into the caller's painter state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!shape.solid.isEmpty()) {
        const QPainterPath solid = toBox.map(shape.solid);
        painter.fillPath(solid, color);
        // Stroking the filled shape with the same pen grows it by half the stroke width and rounds
        // its corners, matching the outlined parts.
        painter.strokePath(solid, pen);
    }
    if (!shape.outline.isEmpty()) painter.strokePath(toBox.map(shape.outline), pen);
    // Lettering is painted last, so it sits above the outline.
    if (!shape.filled.isEmpty()) painter.fillPath(toBox.map(shape.filled), color);
    painter.restore();
}

} // namespace orx::skin
