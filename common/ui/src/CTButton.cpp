/*
 * On a left release that follows a left press on this button, emits pressMessage with m_message
 * and posts the same message to the parent as a ControlMessageEvent with zero parameters. It
 * notifies whether or not the pointer is still over the button. The base class handles the release
 * first.
 */
#include "orx/ui/CTButton.h"

#include "orx/ui/ControlMessage.h"

#include <QMouseEvent>

namespace orx::ui {

CTButton::CTButton(QWidget *parent) : CButtonST(parent) {}

void CTButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) m_leftPressed = true;
    CButtonST::mousePressEvent(event);
}

void CTButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool notify = event->button() == Qt::LeftButton && m_leftPressed;
    if (event->button() == Qt::LeftButton) m_leftPressed = false;
    CButtonST::mouseReleaseEvent(event);
    if (!notify) return;
    emit pressMessage(static_cast<int>(m_message));
    PostControlMessage(parentWidget(), m_message, 0, 0);
}

} // namespace orx::ui
