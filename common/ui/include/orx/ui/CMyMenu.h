// Owner-drawn menu: items carry a picture and a command id; the text is bold,
// 14 pixels high, face "华文细黑" (falling back to WenQuanYi Micro Hei and then
// the desktop's sans), on the menu background colour. Choosing an item emits
// command(id).
#ifndef ORX_UI_CMYMENU_H
#define ORX_UI_CMYMENU_H

#include <QMenu>

namespace orx::ui {

class CMyMenu : public QMenu {
    Q_OBJECT
public:
    explicit CMyMenu(QWidget *parent = nullptr);
    explicit CMyMenu(const QString &title, QWidget *parent = nullptr);

    // Adds an item; `pictureName` as Pictures.h reads it (empty: no picture).
    QAction *AppendItem(int commandId, const QString &text, const QString &pictureName = QString());
    QAction *AppendSeparator();
    // The picture of the item at `position` (separators count); false when
    // there is no such item.
    bool SetItemPicture(int position, const QString &pictureName);
    QAction *ItemByCommand(int commandId) const;
    static int CommandOf(const QAction *action); // -1 for actions without one

    static QFont MenuFont();
    static QIcon PictureIcon(const QString &pictureName); // 1x and 2x pictures

signals:
    void command(int commandId);

private:
    void Init();
};

} // namespace orx::ui

#endif
