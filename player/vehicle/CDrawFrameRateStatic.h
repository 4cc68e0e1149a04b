// The G-sensor and gyro graph (static 1050): a white plot with a frame, dotted
// grid lines and one 2-pixel polyline per visible curve, oldest sample at the
// left. GUI thread only; samples from the library arrive posted.
#pragma once

#include "FrameRateHistory.h"

#include <QColor>
#include <QWidget>

namespace orx::player {

class CDrawFrameRateStatic : public QWidget {
    Q_OBJECT
public:
    explicit CDrawFrameRateStatic(QWidget *parent = nullptr);

    void AddSample(const GraphSample &sample); // and repaints
    void Clear();
    void SetVisible(FrameRateHistory::Curve curve, bool visible);
    void SetHistoryLength(int length);
    void SetGrid(int lines);
    const FrameRateHistory &History() const { return m_history; }

    // Curve colours, given as Windows colour values: X 0x00FF00, Y 0xFF0080,
    // Z 0xFF0000, gyro 0x3535FF (so green, violet, blue, red).
    static QColor CurveColor(FrameRateHistory::Curve curve);
    // Where a sample is drawn inside `plot`: height v/255 of the plot.
    static QPointF SamplePoint(const QRectF &plot, int index, int length, uint8_t value);

    QSize sizeHint() const override { return {220, 96}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FrameRateHistory m_history;
    int m_grid = 4;
};

} // namespace orx::player
