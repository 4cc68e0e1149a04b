// Press-message button: a picture button that, when the left mouse button is
// released after a press on it, notifies its parent with its message number
// (both parameters 0) by the signal pressMessage and a posted
// ControlMessageEvent (ControlMessage.h). A release that did not follow a press
// on this button (the press was elsewhere) notifies nothing; like a captured
// mouse, the release counts wherever the cursor is by then.
#ifndef ORX_UI_CTBUTTON_H
#define ORX_UI_CTBUTTON_H

#include "orx/ui/CButtonST.h"

#include <cstdint>

namespace orx::ui {

class CTButton : public CButtonST {
    Q_OBJECT
public:
    explicit CTButton(QWidget *parent = nullptr);

    void SetMessage(uint32_t message) { m_message = message; }
    uint32_t Message() const { return m_message; }

signals:
    void pressMessage(int message);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    uint32_t m_message = 0;
    bool m_leftPressed = false;
};

} // namespace orx::ui

#endif
