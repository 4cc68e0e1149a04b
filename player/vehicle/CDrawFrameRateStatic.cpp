/*
 * Draws the G-sensor and gyro graph from a FrameRateHistory the widget owns. Every setter changes
 * the history or the grid count and then schedules a repaint. paintEvent redraws the frame, grid
 * and curves from scratch each time. SamplePoint places a sample horizontally by its index across
 * the history length and vertically by its byte value, from the bottom to the top of the plot.
 */
#include "CDrawFrameRateStatic.h"

#include "orx/ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace orx::player {

CDrawFrameRateStatic::CDrawFrameRateStatic(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(60);
    // This is safe to mark opaque because paintEvent fills the whole rect white first, which lets
    // Qt skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDrawFrameRateStatic::AddSample(const GraphSample &sample)
{
    m_history.Add(sample);
    update();
}

void CDrawFrameRateStatic::Clear()
{
    m_history.Clear();
    update();
}

void CDrawFrameRateStatic::SetVisible(FrameRateHistory::Curve curve, bool visible)
{
    m_history.SetVisible(curve, visible);
    update();
}

void CDrawFrameRateStatic::SetHistoryLength(int length)
{
    m_history.SetLength(length);
    update();
}

void CDrawFrameRateStatic::SetGrid(int lines)
{
    // A negative count becomes zero, which draws no grid lines.
    m_grid = std::max(lines, 0);
    update();
}

QColor CDrawFrameRateStatic::CurveColor(FrameRateHistory::Curve curve)
{
    // Windows colour values (blue in the high byte), matching the swatches.
    using orx::ui::FromColorRef;
    switch (curve) {
    case FrameRateHistory::X: return orx::ui::Color(FromColorRef(0x00FF00));
    case FrameRateHistory::Y: return orx::ui::Color(FromColorRef(0xFF0080));
    case FrameRateHistory::Z: return orx::ui::Color(FromColorRef(0xFF0000));
    default: return orx::ui::Color(FromColorRef(0x3535FF));
    }
}

QPointF CDrawFrameRateStatic::SamplePoint(const QRectF &plot, int index, int length, uint8_t value)
{
    // Index 0 lands on the left edge and length-1 on the right edge. The max avoids dividing by
    // zero when length is 1. Example: a plot 200 wide, length 101, index 50 gives x = left + 100.
    const double x = plot.left() + plot.width() * index / std::max(length - 1, 1);
    // Value 0 sits on the bottom edge and 255 on the top edge. For a plot 90 high with its bottom
    // at 92, value 128 gives y = 92 - 45.2 = 46.8.
    const double y = plot.bottom() - plot.height() * value / 255.0;
    return {x, y};
}

void CDrawFrameRateStatic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The 2-pixel inset keeps the 2-pixel-wide curves off the 1-pixel frame drawn last.
    const QRectF plot = QRectF(rect()).adjusted(2, 2, -2, -2);

    // Grid: `m_grid` dotted lines across (the middle one the zero line) and as
    // many down.
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
    for (int i = 1; i <= m_grid; ++i) {
        // The lines split the plot into m_grid+1 equal bands; with 4 lines they fall at 1/5, 2/5,
        // 3/5 and 4/5 of each side.
        const double y = plot.top() + plot.height() * i / (m_grid + 1);
        const double x = plot.left() + plot.width() * i / (m_grid + 1);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    // The newest samples at the right; only those added since the last clear.
    p.setRenderHint(QPainter::Antialiasing);
    const int length = m_history.Length();
    // Filled samples are taken from the last slots of each curve's array. With length 100 and 30
    // filled, indices 70 to 99 are drawn, covering the right part of the plot.
    const int first = length - m_history.Filled();
    // A polyline needs at least two points, so one sample alone draws nothing.
    if (m_history.Filled() >= 2) {
        for (int c = 0; c < FrameRateHistory::CurveCount; ++c) {
            const auto curve = FrameRateHistory::Curve(c);
            if (!m_history.Visible(curve)) continue;
            const auto &samples = m_history.Samples(curve);
            QPolygonF line;
            for (int i = first; i < length; ++i) line << SamplePoint(plot, i, length, samples[size_t(i)]);
            p.setPen(QPen(CurveColor(curve), 2));
            p.drawPolyline(line);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    // The rect is shrunk by one pixel so the right and bottom edges of the frame fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orx::player
