// Picture button: three pictures from the picture folder, the normal one
// ("<name>1"), the pressed one ("<name>3") and the disabled one ("<name>4", also
// shown while the button is inactive), with its text, if any, drawn over the
// picture. A button larger than its picture stretches it with its corners kept
// (the "empty" face of the text buttons). A missing picture leaves the button
// without one: it then draws a plain face in the skin colours.
#ifndef ORX_UI_CBUTTONST_H
#define ORX_UI_CBUTTONST_H

#include <QAbstractButton>
#include <QPixmap>

namespace orx::ui {

class CButtonST : public QAbstractButton {
    Q_OBJECT
public:
    enum class Picture { Normal, Pressed, Disabled, None };

    explicit CButtonST(QWidget *parent = nullptr);
    explicit CButtonST(const QString &text, QWidget *parent = nullptr);

    // Picture names as Pictures.h reads them ("Play1", "Play1.bmp" or a path).
    void SetBitmaps(const QString &normal, const QString &pressed, const QString &disabled);
    // name + "1", name + "3", name + "4".
    void SetSkin(const QString &name);
    // Enabled: normal picture, takes clicks. Disabled: disabled picture, no clicks.
    void EnableButton(bool enable);
    // Inactive: the disabled picture while still taking clicks (a state shown, not
    // a refusal); cleared by SetInactive(false).
    void SetInactive(bool inactive);
    bool IsInactive() const { return m_inactive; }
    void SetTooltipText(const QString &text) { setToolTip(text); }

    // The picture the button shows now (None when that picture is missing).
    Picture CurrentPicture() const;
    QString PictureName(Picture which) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    Picture WantedPicture() const;
    QPixmap PixmapFor(Picture which) const;

private:
    QString m_names[3];
    bool m_inactive = false;
    bool m_hover = false;
    bool m_keyboardFocus = false; // focus mark only when tabbed to
    // Pixmaps loaded for the device pixel ratio they were loaded at.
    mutable QPixmap m_pixmaps[3];
    mutable qreal m_loadedRatio = 0;
};

} // namespace orx::ui

#endif
