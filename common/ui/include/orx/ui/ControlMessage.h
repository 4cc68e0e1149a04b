// Notifications of the skinned controls to their parent window.
//
// Each control that notifies its parent does it two ways at once:
// - a Qt signal, emitted synchronously (the usual way to connect a window);
// - a ControlMessageEvent posted to the parent (QCoreApplication::postEvent), which
//   carries the message number and its two parameters the way the windows'
//   definitions state them; a window that dispatches by message number handles
//   it in its event() override:
//
//     bool CClientDlg::event(QEvent *e) {
//         if (e->type() == orx::ui::ControlMessageEvent::Type()) {
//             auto *m = static_cast<orx::ui::ControlMessageEvent *>(e);
//             OnMessage(m->Message(), m->WParam(), m->LParam());
//             return true;
//         }
//         return QWidget::event(e);
//     }
//
// The event arrives on the GUI thread after the current event has finished.
#ifndef ORX_UI_CONTROLMESSAGE_H
#define ORX_UI_CONTROLMESSAGE_H

#include <QEvent>

#include <cstdint>

class QObject;

namespace orx::ui {

// The slider's notification: first parameter its control id, second its position.
inline constexpr uint32_t kSliderReleasedMessage = 10449;

class ControlMessageEvent : public QEvent {
public:
    ControlMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam);
    static QEvent::Type Type();

    uint32_t Message() const { return m_message; }
    intptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }

private:
    uint32_t m_message;
    intptr_t m_wParam;
    intptr_t m_lParam;
};

// Posts a ControlMessageEvent to `target`; nothing when target is null.
void PostControlMessage(QObject *target, uint32_t message, intptr_t wParam, intptr_t lParam);

} // namespace orx::ui

#endif
