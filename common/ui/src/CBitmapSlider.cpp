/*
 * A horizontal slider on the skin: a rounded channel, filled up to the thumb while active, and a
 * thumb picture (normal, dragged, disabled) or a drawn knob when none loads. The position maps
 * linearly onto the channel, which is inset by half a thumb at each end so the thumb stays inside
 * the widget. A mouse drag emits positionChanging for each new position; the left-button release
 * ending it, or any handled key, calls Notify, which emits positionReleased and posts
 * kSliderReleasedMessage to the parent. SetPos is ignored while dragging, so outside updates
 * cannot move the thumb away from the cursor.
 */
#include "orx/ui/CBitmapSlider.h"

#include "orx/ui/ControlId.h"
#include "orx/ui/ControlMessage.h"
#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orx::ui {

CBitmapSlider::CBitmapSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CBitmapSlider::SetRange(int min, int max)
{
    // A max below min collapses the range to the single value min, and the current position is
    // pulled into the new range.
    m_min = min;
    m_max = qMax(min, max);
    m_pos = qBound(m_min, m_pos, m_max);
    update();
}

void CBitmapSlider::SetPos(int pos)
{
    // Moves without notifying; a drag in progress wins over the caller.
    if (m_dragging) return;
    pos = qBound(m_min, pos, m_max);
    if (pos == m_pos) return;
    m_pos = pos;
    update();
}

void CBitmapSlider::Enable(bool enable)
{
    m_enabled = enable;
    // Dropping the drag means a release after disabling sends no notification.
    if (!enable) m_dragging = false;
    setEnabled(enable);
    update();
}

void CBitmapSlider::SetThumbBitmaps(const QString &normal, const QString &pressed, const QString &disabled)
{
    m_thumbNames[0] = normal;
    m_thumbNames[1] = pressed;
    m_thumbNames[2] = disabled;
    updateGeometry();
    update();
}

QSize CBitmapSlider::ThumbSize() const
{
    QPixmap picture = m_thumbNames[0].isEmpty() ? QPixmap() : LoadPicture(m_thumbNames[0], devicePixelRatioF());
    if (picture.isNull()) return QSize(skin::kSliderThumb.width, skin::kSliderThumb.height);
    // Logical size is pixel size over the picture's ratio: a 28x28 @2x picture gives 14x14.
    return (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
}

QSize CBitmapSlider::sizeHint() const
{
    QSize thumb = ThumbSize();
    // With the 14x14 thumb: max(120, 56) by 18, that is 120x18.
    return QSize(qMax(120, 4 * thumb.width()), thumb.height() + 4);
}

QSize CBitmapSlider::minimumSizeHint() const
{
    QSize thumb = ThumbSize();
    return QSize(3 * thumb.width(), thumb.height());
}

QRect CBitmapSlider::ChannelRect() const
{
    const QSize thumb = ThumbSize();
    const int half = thumb.width() / 2;
    const int groove = skin::kSliderGroove;
    // Width 120 and a 14 px thumb give a channel from x 7, 106 wide, vertically centred; the width
    // never drops below 1.
    return QRect(half, (height() - groove) / 2, qMax(1, width() - 2 * half), groove);
}

int CBitmapSlider::ThumbCentreX() const
{
    const QRect channel = ChannelRect();
    // Span is width - 1, so m_max lands on the channel's last pixel; 64-bit arithmetic keeps (pos
    // - min) * span from overflowing on wide ranges.
    const qint64 span = channel.width() - 1;
    const qint64 range = static_cast<qint64>(m_max) - m_min;
    // Rounded to nearest, and 0 for an empty range: range 0..100, pos 50, span 105 gives (5250 +
    // 50) / 100 = 53, centre x 60.
    const qint64 offset = range > 0 ? ((m_pos - static_cast<qint64>(m_min)) * span + range / 2) / range : 0;
    return channel.left() + static_cast<int>(offset);
}

QRect CBitmapSlider::ThumbRect() const
{
    const QSize thumb = ThumbSize();
    return QRect(ThumbCentreX() - thumb.width() / 2, (height() - thumb.height()) / 2, thumb.width(), thumb.height());
}

int CBitmapSlider::PosFromX(int x) const
{
    const QRect channel = ChannelRect();
    const int span = qMax(1, channel.width() - 1);
    const int along = qBound(0, x - channel.left(), span);
    const qint64 range = static_cast<qint64>(m_max) - m_min;
    // Inverse of ThumbCentreX, with x clamped to the channel: x 60 gives along 53 and (5300 + 52)
    // / 105 = 50, so the position round-trips.
    return static_cast<int>(m_min + (along * range + span / 2) / span);
}

// Unlike SetPos this works during a drag; it emits nothing, callers do.
void CBitmapSlider::MoveTo(int pos)
{
    pos = qBound(m_min, pos, m_max);
    if (pos == m_pos) return;
    m_pos = pos;
    update();
}

void CBitmapSlider::Notify()
{
    const int id = ControlId(this);
    emit positionReleased(id, m_pos);
    // The id is kNoControlId when none was set; with no parent nothing is posted.
    PostControlMessage(parentWidget(), kSliderReleasedMessage, id, m_pos);
}

void CBitmapSlider::mousePressEvent(QMouseEvent *event)
{
    if (!m_enabled || !isEnabled() || event->button() != Qt::LeftButton) return;
    const int x = qRound(event->position().x());
    const QRect thumb = ThumbRect();
    // A press on the thumb keeps the grab offset so the thumb does not jump; a press elsewhere
    // puts the thumb centre under the cursor at once.
    if (thumb.contains(event->position().toPoint())) {
        m_grabOffset = x - ThumbCentreX();
    } else {
        m_grabOffset = 0;
        MoveTo(PosFromX(x));
        emit positionChanging(m_pos);
    }
    m_dragging = true;
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) return;
    const int before = m_pos;
    MoveTo(PosFromX(qRound(event->position().x()) - m_grabOffset));
    // Only real changes are reported while dragging.
    if (m_pos != before) emit positionChanging(m_pos);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // Any left release that ends a drag notifies, even when the position did not change.
    if (!m_dragging || event->button() != Qt::LeftButton) return;
    m_dragging = false;
    update();
    Notify();
}

void CBitmapSlider::keyPressEvent(QKeyEvent *event)
{
    if (!m_enabled || !isEnabled()) {
        event->ignore();
        return;
    }
    // A page is a tenth of the range, at least 1: 0..100 gives 10, 0..5 gives 1; the target is
    // 64-bit so pos ± page cannot overflow before clamping.
    const qint64 page = qMax<qint64>(1, (static_cast<qint64>(m_max) - m_min) / 10);
    qint64 target = m_pos;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: target = m_pos - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: target = m_pos + 1; break;
    case Qt::Key_PageDown: target = m_pos - page; break;
    case Qt::Key_PageUp: target = m_pos + page; break;
    case Qt::Key_Home: target = m_min; break;
    case Qt::Key_End: target = m_max; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // A key ends any drag, so the later mouse release sends no second notification; every handled
    // key notifies, also at an end where the position stays.
    m_dragging = false;
    MoveTo(static_cast<int>(qBound(static_cast<qint64>(m_min), target, static_cast<qint64>(m_max))));
    Notify();
}

void CBitmapSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool active = m_enabled && isEnabled();
    const QRectF channel = ChannelRect();
    const QRect thumb = ThumbRect();
    const qreal radius = channel.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color(palette::kSliderGroove));
    painter.drawRoundedRect(channel, radius, radius);
    if (active && ThumbCentreX() > channel.left()) {
        QRectF filled = channel;
        filled.setRight(ThumbCentreX());
        painter.setBrush(Color(palette::kSliderFill));
        painter.drawRoundedRect(filled, radius, radius);
    }
    // Index into m_thumbNames: 2 disabled, 1 dragged, 0 normal; a missing dragged or disabled
    // picture falls back to the normal one, then to the drawn knob.
    const int which = !active ? 2 : m_dragging ? 1 : 0;
    QPixmap picture = m_thumbNames[which].isEmpty() ? QPixmap() : LoadPicture(m_thumbNames[which], devicePixelRatioF());
    if (picture.isNull() && which != 0 && !m_thumbNames[0].isEmpty())
        picture = LoadPicture(m_thumbNames[0], devicePixelRatioF());
    if (!picture.isNull()) {
        painter.drawPixmap(thumb, picture);
    } else {
        const QRectF knob = QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Color(palette::kFaceBorder), 1.0));
        painter.setBrush(Color(active ? (m_dragging ? palette::kAccent : palette::kGlyph) : palette::kGlyphDisabled));
        painter.drawEllipse(knob);
    }
    // The focus ring goes outside the thumb, only while focused and active.
    if (hasFocus() && active) {
        painter.setPen(QPen(Color(palette::kAccent), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(thumb).adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

} // namespace orx::ui
