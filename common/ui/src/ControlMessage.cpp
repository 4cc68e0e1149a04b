/*
 * Wraps a message number and two pointer-sized parameters in a custom QEvent type and posts it to
 * a target's event queue for later delivery. The queue takes ownership of the event, and a null
 * target posts nothing.
 */
#include "orx/ui/ControlMessage.h"

#include <QCoreApplication>

namespace orx::ui {

ControlMessageEvent::ControlMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam)
    : QEvent(Type()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type ControlMessageEvent::Type()
{
    // Registered once on first use; every ControlMessageEvent shares this type.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostControlMessage(QObject *target, uint32_t message, intptr_t wParam, intptr_t lParam)
{
    if (target) QCoreApplication::postEvent(target, new ControlMessageEvent(message, wParam, lParam));
}

} // namespace orx::ui
