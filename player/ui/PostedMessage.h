// Messages the libraries post to a window (QL_HWND) arrive on the GUI thread as
// this event; the receiving widget handles them in its event().
#pragma once

#include <QEvent>

#include <cstdint>

namespace orx::player {

class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    PostedMessageEvent(uint32_t message, intptr_t wparam, intptr_t lparam)
        : QEvent(EventType()), message(message), wparam(wparam), lparam(lparam)
    {
    }
    const uint32_t message;
    const intptr_t wparam, lparam;
};

} // namespace orx::player
