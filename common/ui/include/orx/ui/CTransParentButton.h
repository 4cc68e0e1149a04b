// Text-only button on the skin (the "File", "Window", "Tool" buttons of the top
// bar): draws its text over whatever is behind it. States: Hover from the first
// mouse move without a pressed button until the cursor leaves, Pressed while
// the left button is down, Normal otherwise.
#ifndef ORX_UI_CTRANSPARENTBUTTON_H
#define ORX_UI_CTRANSPARENTBUTTON_H

#include <QAbstractButton>

namespace orx::ui {

class CTransParentButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { Normal, Hover, Pressed };

    explicit CTransParentButton(QWidget *parent = nullptr);
    explicit CTransParentButton(const QString &text, QWidget *parent = nullptr);

    State CurrentState() const { return m_state; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void SetState(State state);

    State m_state = State::Normal;
    bool m_keyboardFocus = false; // focus mark only when tabbed to
};

} // namespace orx::ui

#endif
