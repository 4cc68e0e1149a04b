/*
 * Draws a button with no face of its own. In Normal it shows only centred text; on hover it adds a
 * faint light rounded overlay; when pressed it adds a dark overlay and shifts the text one pixel.
 * m_state is kept by the mouse, leave and enable handlers, separately from QAbstractButton's down
 * state. Focus gained by Tab or Backtab, tracked in m_keyboardFocus, colours the text like hover.
 */
#include "orx/ui/CTransParentButton.h"

#include "orx/ui/Palette.h"
#include "orx/ui/SkinSizes.h"
#include "SkinPainting.h"

#include <QMouseEvent>
#include <QFocusEvent>
#include <QPainter>

namespace orx::ui {
namespace {
// Horizontal padding on each side of the text in sizeHint.
constexpr int kPadding = 10;
}

CTransParentButton::CTransParentButton(QWidget *parent) : QAbstractButton(parent)
{
    // Tracking delivers mouseMoveEvent with no button held, which is the only path into Hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::TabFocus);
}

CTransParentButton::CTransParentButton(const QString &text, QWidget *parent) : CTransParentButton(parent)
{
    setText(text);
}

QSize CTransParentButton::sizeHint() const
{
    QFontMetrics metrics(font());
    // For example, text 60 pixels wide in a font 14 pixels high gives 80 by qMax(20, 22) = 22.
    return QSize(metrics.horizontalAdvance(text()) + 2 * kPadding, qMax(metrics.height() + 6, 22));
}

void CTransParentButton::SetState(State state)
{
    if (m_state == state) return;
    m_state = state;
    update();
}

void CTransParentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRect textRect = rect();
    // A disabled button never shows an overlay, even if m_state is stale.
    if (isEnabled() && m_state != State::Normal) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_state == State::Pressed ? QColor(0, 0, 0, 60) : QColor(255, 255, 255, 28));
        // Inset 1 pixel horizontally and 2 vertically.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), skin::kFaceRadius, skin::kFaceRadius);
    }
    if (m_state == State::Pressed) textRect.translate(1, 1);
    QColor color = TextColor(isEnabled());
    if (isEnabled() && (m_state == State::Hover || m_keyboardFocus)) color = Color(palette::kAccent);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CTransParentButton::mouseMoveEvent(QMouseEvent *event)
{
    // Only Normal turns into Hover. Moves while held, or while Pressed, leave the state alone;
    // leaveEvent turns Hover back into Normal.
    if (!(event->buttons() & Qt::LeftButton) && m_state == State::Normal && rect().contains(event->position().toPoint()))
        SetState(State::Hover);
    QAbstractButton::mouseMoveEvent(event);
}

void CTransParentButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) SetState(State::Pressed);
    QAbstractButton::mousePressEvent(event);
}

void CTransParentButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SetState(rect().contains(event->position().toPoint()) ? State::Hover : State::Normal);
    QAbstractButton::mouseReleaseEvent(event);
}

void CTransParentButton::leaveEvent(QEvent *event)
{
    if (m_state == State::Hover) SetState(State::Normal);
    QAbstractButton::leaveEvent(event);
}

void CTransParentButton::changeEvent(QEvent *event)
{
    // Disabling drops hover or press; after re-enabling the button stays Normal until the next
    // mouse move.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) SetState(State::Normal);
    QAbstractButton::changeEvent(event);
}

void CTransParentButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CTransParentButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

} // namespace orx::ui
