// A parent window that records the control messages posted to it.
#ifndef ORX_TESTS_UI_MESSAGESINK_H
#define ORX_TESTS_UI_MESSAGESINK_H

#include "orx/ui/ControlMessage.h"

#include <QWidget>

#include <vector>

// One recorded control message; equality compares all three fields, so a test can match a whole
// message at once.
struct PostedMessage {
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
    bool operator==(const PostedMessage &other) const
    {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

class MessageSink : public QWidget {
public:
    std::vector<PostedMessage> messages;

protected:
    // Control messages are recorded and consumed; every other event goes to QWidget, so the sink
    // still behaves as a normal parent window.
    bool event(QEvent *e) override
    {
        if (e->type() == orx::ui::ControlMessageEvent::Type()) {
            auto *m = static_cast<orx::ui::ControlMessageEvent *>(e);
            messages.push_back({m->Message(), m->WParam(), m->LParam()});
            return true;
        }
        return QWidget::event(e);
    }
};

#endif
