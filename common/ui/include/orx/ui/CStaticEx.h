// Two-state picture (the signal lamps): a lit and an unlit picture and a state;
// the state picks the picture shown, centred. Starts unlit.
#ifndef ORX_UI_CSTATICEX_H
#define ORX_UI_CSTATICEX_H

#include <QWidget>

namespace orx::ui {

class CStaticEx : public QWidget {
    Q_OBJECT
public:
    explicit CStaticEx(QWidget *parent = nullptr);

    // Picture names as Pictures.h reads them ("Left_light" or "Left_light.bmp").
    void SetBitmaps(const QString &lit, const QString &unlit);
    void SetState(bool lit);
    bool State() const { return m_lit; }
    QString CurrentPictureName() const { return m_lit ? m_litName : m_unlitName; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_litName;
    QString m_unlitName;
    bool m_lit = false;
};

} // namespace orx::ui

#endif
