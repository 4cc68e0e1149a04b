/*
 * Shows one of two skin pictures, lit or unlit, chosen by CurrentPictureName from the current
 * state. The picture is drawn centred at its natural logical size and shrunk to fit if it is too
 * big, but never enlarged. Changing the names or the state schedules a repaint.
 */
#include "orx/ui/CStaticEx.h"

#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"

#include <QPainter>

namespace orx::ui {

CStaticEx::CStaticEx(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground, true); }

void CStaticEx::SetBitmaps(const QString &lit, const QString &unlit)
{
    m_litName = lit;
    m_unlitName = unlit;
    update();
}

void CStaticEx::SetState(bool lit)
{
    // Setting the same state again does nothing and causes no repaint.
    if (m_lit == lit) return;
    m_lit = lit;
    update();
}

QSize CStaticEx::sizeHint() const { return QSize(skin::kLamp.width, skin::kLamp.height); }

void CStaticEx::paintEvent(QPaintEvent *)
{
    const QString name = CurrentPictureName();
    if (name.isEmpty()) return;
    QPixmap picture = LoadPicture(name, devicePixelRatioF());
    if (picture.isNull()) return;
    // Uses the logical size. For example, an 80x80 picture at ratio 2 is 40x40; in a 30x50 widget
    // it scales to 30x30 at (0,10).
    QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    if (size.width() > width() || size.height() > height()) size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

} // namespace orx::ui
