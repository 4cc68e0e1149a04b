// Picture slider (time and volume sliders): a horizontal channel and a thumb.
//
// Range, position and an enable flag. The user drags the thumb or clicks the
// channel (the thumb jumps there and can be dragged on); while dragging only
// positionChanging is emitted. When the mouse button is released the slider
// notifies its parent: signal positionReleased(id, position) and a posted
// ControlMessageEvent kSliderReleasedMessage (10449) with the control id
// (ControlId.h) as first and the position as second parameter. Arrow keys move
// by one, Page Up/Down by a tenth of the range, Home/End to the ends, each
// notifying the same way. A disabled slider ignores mouse and keys.
//
// SetPos does not move the thumb while the user drags it, so progress reports
// of the playback do not fight the user's hand.
#ifndef ORX_UI_CBITMAPSLIDER_H
#define ORX_UI_CBITMAPSLIDER_H

#include <QWidget>

namespace orx::ui {

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget *parent = nullptr);

    void SetRange(int min, int max); // max below min is taken as min
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int pos); // clamped to the range
    int GetPos() const { return m_pos; }
    void Enable(bool enable);
    bool IsEnabledFlag() const { return m_enabled; }
    bool IsDragging() const { return m_dragging; }

    // Thumb pictures ("Volume1", "Volume3", "Volume4": normal, dragged, disabled);
    // without them a thumb is drawn in the skin colours.
    void SetThumbBitmaps(const QString &normal, const QString &pressed, const QString &disabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void positionChanging(int position);
    void positionReleased(int controlId, int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSize ThumbSize() const;
    QRect ChannelRect() const;
    QRect ThumbRect() const;
    int ThumbCentreX() const;
    int PosFromX(int x) const;
    void MoveTo(int pos);
    void Notify();

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    bool m_enabled = true;
    bool m_dragging = false;
    int m_grabOffset = 0; // cursor x minus thumb centre when the drag began
    QString m_thumbNames[3];
};

} // namespace orx::ui

#endif
