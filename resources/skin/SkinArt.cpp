/*
 * Paints the skin's art with QPainter from palette colours: button faces with glyphs in normal,
 * pressed and disabled variants, brake and turn lamps, slider thumbs, arrows, frame pieces chosen
 * by number, and a strip of tree icons. Each public painter saves and restores the painter state
 * and works in the size the caller gives. All but the frame pieces turn on antialiasing.
 */
#include "SkinArt.h"

#include "orx/ui/Palette.h"
#include "orx/ui/SkinSizes.h"

#include <QPainter>
#include <QRadialGradient>
#include <QLinearGradient>

namespace orx::skin {
namespace {

using namespace orx::ui::palette;
using orx::ui::Color;
using orx::ui::Mix;
using orx::ui::Shade;

constexpr qreal kRadius = orx::ui::skin::kFaceRadius;

void PaintFace(QPainter &painter, const QSizeF &size, Variant variant, qreal radius)
{
    // The half-pixel inset puts the 1-pixel outline on pixel centres, inside the given size.
    const QRectF outer(0.5, 0.5, size.width() - 1, size.height() - 1);
    QRgb face = kFace;
    QRgb border = kFaceBorder;
    if (variant == Variant::Pressed) face = kFacePressed;
    if (variant == Variant::Disabled) {
        face = kFaceDisabled;
        border = Mix(kSkinFill, kFaceBorder, 40);
    }
    painter.setPen(QPen(Color(border), 1.0));
    painter.setBrush(Color(face));
    painter.drawRoundedRect(outer, radius, radius);
    // Only the Normal face gets the highlight; pressed and disabled faces stay flat.
    if (variant == Variant::Normal) {
        // A hairline of light along the top edge, inside the outline.
        QPainterPath top;
        // The arcs use a radius one smaller than the outline's and start 1.5 in, so the line
        // follows the rounded top one pixel inside it: the left corner from 180 to 90 degrees, the
        // straight top, then the right corner from 90 to 0.
        const qreal r = radius - 1;
        top.moveTo(1.5, 1.5 + r);
        top.arcTo(QRectF(1.5, 1.5, 2 * r, 2 * r), 180, -90);
        top.lineTo(size.width() - 1.5 - r, 1.5);
        top.arcTo(QRectF(size.width() - 1.5 - 2 * r, 1.5, 2 * r, 2 * r), 90, -90);
        painter.setPen(QPen(Color(kFaceHighlight), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(top);
    }
}

QColor GlyphColor(Variant variant) { return Color(variant == Variant::Disabled ? kGlyphDisabled : kGlyph); }

// The same face choice as PaintFace, used so a pin's eye and the alarm dot's ring match the button
// behind them.
QRgb FaceColor(Variant variant)
{
    return variant == Variant::Pressed ? kFacePressed : variant == Variant::Disabled ? kFaceDisabled : kFace;
}

// A glyph whose body is filled with the accent colour (the map providers' pins)
// and whose solid part (the pin's eye) shows the face.
void PaintAccentGlyph(QPainter &painter, const ButtonArt &art, const QRectF &box, Variant variant)
{
    const GlyphShape shape = ShapeOf(art.glyph);
    QTransform toBox;
    toBox.translate(box.left(), box.top());
    // Glyph shapes are drawn in a 16 by 16 unit square; this maps that square onto box.
    toBox.scale(box.width() / 16.0, box.height() / 16.0);
    QColor accent = art.accent;
    // A disabled accent is blended with the disabled face colour.
    if (variant == Variant::Disabled) accent = Color(Mix(FaceColor(variant), art.accent.rgba(), 40));
    const QPainterPath body = toBox.map(shape.outline);
    painter.fillPath(body, accent);
    // The round-joined stroke widens the filled body by half the stroke on every side.
    painter.strokePath(body, QPen(accent, art.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Painted last, in the face colour, so the solid part reads as a hole through the accent.
    painter.fillPath(toBox.map(shape.solid), Color(FaceColor(variant)));
}

} // namespace

void PaintButton(QPainter &painter, const QSizeF &size, const ButtonArt &art, Variant variant)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The corner radius is capped at a quarter of the shorter side: a 12 by 12 button gets at most
    // 3.
    const qreal radius = qMin<qreal>(kRadius, qMin(size.width(), size.height()) / 4.0);
    PaintFace(painter, size, variant, radius);
    if (art.hasGlyph) {
        // Pressing moves the glyph and the alarm dot 1 pixel right and down while the face stays
        // put.
        const qreal offset = variant == Variant::Pressed ? 1.0 : 0.0;
        QPointF centre(size.width() / 2 + offset, size.height() / 2 + offset);
        // With an alarm mark the glyph moves 1 pixel left and down to make room for the dot at top
        // right.
        if (art.alarmMark) centre += QPointF(-1, 1);
        const QRectF box(centre.x() - art.glyphBox / 2, centre.y() - art.glyphBox / 2, art.glyphBox, art.glyphBox);
        const QColor color = GlyphColor(variant);
        if (art.accent.isValid())
            PaintAccentGlyph(painter, art, box, variant);
        else
            DrawGlyph(painter, art.glyph, box, color, art.stroke);
        if (art.alarmMark) {
            const QRgb mark = variant == Variant::Disabled ? Mix(kFaceDisabled, kLampAmber, 40) : kLampAmber;
            const QRgb ring = FaceColor(variant);
            // The dot's centre sits 6.5 pixels in from the top-right corner; its 1.5-pixel ring in
            // the face colour cuts it off from the glyph.
            const QPointF dot(size.width() - 6.5 + offset, 6.5 + offset);
            painter.setPen(QPen(Color(ring), 1.5));
            painter.setBrush(Color(mark));
            painter.drawEllipse(dot, 2.75, 2.75);
        }
    }
    painter.restore();
}

void PaintLamp(QPainter &painter, const QSizeF &size, Lamp lamp, bool lit)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Lamps are drawn in a 24 by 24 unit square; a non-square size stretches them.
    painter.scale(size.width() / 24.0, size.height() / 24.0);
    const QRgb color = lamp == Lamp::Brake ? kLampRed : kLampAmber;
    if (lit) {
        // The glow fades from alpha 120 at the centre to 45 at 0.55 of the radius and 0 at the
        // rim, and is drawn only when lit.
        QRadialGradient glow(QPointF(12, 12), 12);
        QColor inner = Color(color);
        inner.setAlpha(120);
        QColor middle = Color(color);
        middle.setAlpha(45);
        QColor outer = Color(color);
        outer.setAlpha(0);
        glow.setColorAt(0.0, inner);
        glow.setColorAt(0.55, middle);
        glow.setColorAt(1.0, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(QPointF(12, 12), 12, 12);
    }
    const QColor stroke = lit ? Color(color) : Color(kLampUnlit);
    // Lit, the fill is the lamp colour mixed with white; unlit, it is a blend of the skin fill and
    // the unlit colour.
    const QColor fill = lit ? Color(Mix(color, 0xFFFFFFFFu, 18)) : Color(Mix(kSkinFill, kLampUnlit, 55));
    QPen pen(stroke, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (lamp == Lamp::Brake) {
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawEllipse(QPointF(12, 12), 5.5, 5.5);
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: two 90-degree arcs, on the left from 135 and on
        // the right from -45, bracket the circle.
        painter.drawArc(QRectF(2.5, 2.5, 19, 19), 135 * 16, 90 * 16);
        painter.drawArc(QRectF(2.5, 2.5, 19, 19), -45 * 16, 90 * 16);
        const QColor mark = lit ? Color(0xFF5A0E08u) : Color(Shade(kSkinFill, 60));
        painter.setPen(QPen(mark, 2.0, Qt::SolidLine, Qt::RoundCap));
        // An exclamation mark inside the circle: a short bar with a dot below it.
        painter.drawLine(QPointF(12, 9), QPointF(12, 12.25));
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(QPointF(12, 14.75), 1.1, 1.1);
    } else {
        // The arrow points left with its tip at x 2.5; the right lamp mirrors each point about the
        // centre line x = 12.
        QPolygonF arrow({{2.5, 12}, {10.5, 4.5}, {10.5, 8.75}, {21, 8.75}, {21, 15.25}, {10.5, 15.25}, {10.5, 19.5}});
        if (lamp == Lamp::Right)
            for (QPointF &p : arrow) p.setX(24 - p.x());
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawPolygon(arrow);
    }
    painter.restore();
}

void PaintThumb(QPainter &painter, const QSizeF &size, Variant variant)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF knob(0.5, 0.5, size.width() - 1, size.height() - 1);
    // A pressed thumb fills with the accent colour; the face-coloured centre dot stays for every
    // variant.
    QRgb fill = variant == Variant::Pressed ? kAccent : kGlyph;
    QRgb border = kFaceBorder;
    if (variant == Variant::Disabled) {
        fill = kGlyphDisabled;
        border = Mix(kSkinFill, kFaceBorder, 40);
    }
    painter.setPen(QPen(Color(border), 1.0));
    painter.setBrush(Color(fill));
    painter.drawEllipse(knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color(variant == Variant::Disabled ? kFaceDisabled : kFace));
    // The dot's radii are a seventh of the size, so it spans two sevenths of it.
    painter.drawEllipse(knob.center(), size.width() / 7.0, size.height() / 7.0);
    painter.restore();
}

void PaintArrow(QPainter &painter, const QSizeF &size, bool up)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = size.width();
    const qreal h = size.height();
    // The triangle fills the size inset by half a pixel, with its apex at the top for up and at
    // the bottom for down.
    QPolygonF arrow = up ? QPolygonF({{0.5, h - 0.5}, {w / 2, 0.5}, {w - 0.5, h - 0.5}})
                         : QPolygonF({{0.5, 0.5}, {w / 2, h - 0.5}, {w - 0.5, 0.5}});
    painter.setPen(QPen(Color(kGlyph), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Color(kGlyph));
    painter.drawPolygon(arrow);
    painter.restore();
}

void PaintFramePiece(QPainter &painter, const QSizeF &size, int piece)
{
    painter.save();
    const qreal w = size.width();
    const qreal h = size.height();
    const QColor line = Color(kFrameLine);
    // Pieces are chosen by number, 144 to 149; any other number draws nothing.
    switch (piece) {
    case 147: { // top bar: a soft vertical shade, light hairline on top, dark line below
        QLinearGradient shade(0, 0, 0, h);
        shade.setColorAt(0, Color(Mix(kTopBar, kSkinFill, 35)));
        shade.setColorAt(1, Color(kTopBar));
        painter.fillRect(QRectF(0, 0, w, h), shade);
        painter.fillRect(QRectF(0, 0, w, 1), line);
        // A lighter hairline just under the dark top line, one pixel in from each side.
        painter.fillRect(QRectF(1, 1, w - 2, 1), Color(Mix(kTopBar, 0xFFFFFFFFu, 14)));
        painter.fillRect(QRectF(0, 0, 1, h), line);
        painter.fillRect(QRectF(w - 1, 0, 1, h), line);
        painter.fillRect(QRectF(0, h - 1, w, 1), line);
        break;
    }
    case 148: // left edge
        painter.fillRect(QRectF(0, 0, w, h), Color(kFrameEdge));
        painter.fillRect(QRectF(0, 0, 1, h), line);
        // The inner side gets a one-pixel shade of the skin fill.
        painter.fillRect(QRectF(w - 1, 0, 1, h), Color(Shade(kSkinFill, 80)));
        break;
    case 149: // right edge
        painter.fillRect(QRectF(0, 0, w, h), Color(kFrameEdge));
        painter.fillRect(QRectF(w - 1, 0, 1, h), line);
        painter.fillRect(QRectF(0, 0, 1, h), Color(Shade(kSkinFill, 80)));
        break;
    case 144: // bottom edge
        painter.fillRect(QRectF(0, 0, w, h), Color(kFrameEdge));
        painter.fillRect(QRectF(0, h - 1, w, 1), line);
        painter.fillRect(QRectF(0, 0, w, 1), Color(Shade(kSkinFill, 80)));
        break;
    case 145: // bottom-left corner
        painter.fillRect(QRectF(0, 0, w, h), Color(kFrameEdge));
        painter.fillRect(QRectF(0, 0, 1, h), line);
        painter.fillRect(QRectF(0, h - 1, w, 1), line);
        break;
    case 146: // bottom-right corner
        painter.fillRect(QRectF(0, 0, w, h), Color(kFrameEdge));
        painter.fillRect(QRectF(w - 1, 0, 1, h), line);
        painter.fillRect(QRectF(0, h - 1, w, 1), line);
        break;
    default: break;
    }
    painter.restore();
}

void PaintTreeStrip(QPainter &painter, const QSizeF &imageSize, int count)
{
    namespace sk = orx::ui::skin;
    struct Entry {
        Glyph glyph;
        QRgb color;
        QRgb badge; // 0: none
    };
    const QRgb ink = 0xFF3A4256u;
    const QRgb grey = 0xFF9AA0AEu;
    const QRgb green = 0xFF2FA84Fu;
    const QRgb red = 0xFFD83A2Eu;
    const QRgb amber = 0xFFE8900Cu;
    const QRgb blue = 0xFF2F6FD8u;
    const Entry entries[sk::kTreeImageCount] = {
        {Glyph::Recorders, ink, 0},      // root
        {Glyph::Recorder, grey, 0},      // offline
        {Glyph::Recorder, ink, green},   // online
        {Glyph::Recorder, ink, amber},   // alarm 1
        {Glyph::Recorder, ink, red},     // alarm 2
        {Glyph::Camera, ink, 0},         // channel idle
        {Glyph::Camera, ink, green},     // previewing
        {Glyph::Camera, ink, blue},      // playing back
        {Glyph::Camera, ink, red},       // answering an alarm
        {Glyph::Camera, grey, 0},        // channel offline
        {Glyph::Folder, ink, 0},
        {Glyph::FolderOpen, ink, 0},
        {Glyph::Film, ink, 0},
        {Glyph::Film, ink, red},
        {Glyph::Download, blue, 0},
        {Glyph::Downloaded, green, 0},
        {Glyph::Speaker, ink, 0},
        {Glyph::Microphone, ink, 0},
        {Glyph::Pin, ink, 0},
        {Glyph::Settings, ink, 0},
        {Glyph::Query, ink, 0},
        {Glyph::Snapshot, ink, 0},
        {Glyph::Warning, amber, 0},
        {Glyph::Error, red, 0},
        {Glyph::Ok, green, 0},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The white background covers all count cells, so cells past the entries table stay white.
    painter.fillRect(QRectF(0, 0, imageSize.width() * count, imageSize.height()), Qt::white);
    for (int i = 0; i < count && i < sk::kTreeImageCount; ++i) {
        const QRectF cell(imageSize.width() * i, 0, imageSize.width(), imageSize.height());
        DrawGlyph(painter, entries[i].glyph, cell, Color(entries[i].color), 1.5);
        if (entries[i].badge) {
            // A badge is a dot 3.5 pixels in from the cell's bottom-right corner, ringed in white.
            const QPointF dot(cell.right() - 3.5, cell.bottom() - 3.5);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Color(entries[i].badge));
            painter.drawEllipse(dot, 3, 3);
        }
    }
    painter.restore();
}

} // namespace orx::skin
