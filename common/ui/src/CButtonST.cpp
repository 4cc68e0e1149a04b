/*
 * A picture or text button on the skin: three pictures (normal, pressed, disabled) chosen from the
 * enabled, inactive and down states and stretched with their corners kept, or a plain face when no
 * picture loads but there is text. A white hover tint, a focus ring after tabbing and the centred
 * text are drawn over it. Pixmaps are loaded lazily by PixmapFor and kept until the device pixel
 * ratio changes or new names are set.
 */
#include "orx/ui/CButtonST.h"

#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"
#include "SkinPainting.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>

namespace orx::ui {
namespace {
// Kept corner size when a face is stretched: the radius and its outline.
constexpr int kStretchMargin = skin::kFaceRadius + 2;
// Added on each side of the text in sizeHint.
constexpr int kTextPadding = 10;
} // namespace

CButtonST::CButtonST(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::TabFocus);
}

CButtonST::CButtonST(const QString &text, QWidget *parent) : CButtonST(parent) { setText(text); }

void CButtonST::SetBitmaps(const QString &normal, const QString &pressed, const QString &disabled)
{
    m_names[0] = normal;
    m_names[1] = pressed;
    m_names[2] = disabled;
    // No screen has ratio 0, so the next PixmapFor reloads all three pictures.
    m_loadedRatio = 0;
    updateGeometry();
    update();
}

void CButtonST::SetSkin(const QString &name)
{
    // "Play" gives Play1, Play3 and Play4.
    SetBitmaps(name + QLatin1Char('1'), name + QLatin1Char('3'), name + QLatin1Char('4'));
}

void CButtonST::EnableButton(bool enable)
{
    setEnabled(enable);
    update();
}

void CButtonST::SetInactive(bool inactive)
{
    if (m_inactive == inactive) return;
    m_inactive = inactive;
    update();
}

CButtonST::Picture CButtonST::WantedPicture() const
{
    // Disabled or inactive wins over a held-down button.
    if (!isEnabled() || m_inactive) return Picture::Disabled;
    if (isDown()) return Picture::Pressed;
    return Picture::Normal;
}

CButtonST::Picture CButtonST::CurrentPicture() const
{
    Picture wanted = WantedPicture();
    // Reports the wanted picture only when it loads, with no fallback to the normal picture.
    return PixmapFor(wanted).isNull() ? Picture::None : wanted;
}

QString CButtonST::PictureName(Picture which) const
{
    switch (which) {
    case Picture::Normal: return m_names[0];
    case Picture::Pressed: return m_names[1];
    case Picture::Disabled: return m_names[2];
    case Picture::None: break;
    }
    return {};
}

QPixmap CButtonST::PixmapFor(Picture which) const
{
    if (which == Picture::None) return {};
    const qreal ratio = devicePixelRatioF();
    if (m_loadedRatio != ratio) {
        for (int i = 0; i < 3; ++i)
            m_pixmaps[i] = m_names[i].isEmpty() ? QPixmap() : LoadPicture(m_names[i], ratio);
        m_loadedRatio = ratio;
    }
    // Indexes by the enum's value, so Normal, Pressed and Disabled must stay 0, 1 and 2 to match
    // m_names and PictureName.
    return m_pixmaps[static_cast<int>(which)];
}

QSize CButtonST::sizeHint() const
{
    QSize picture;
    QPixmap normal = PixmapFor(Picture::Normal);
    if (!normal.isNull()) picture = (QSizeF(normal.size()) / normal.devicePixelRatio()).toSize();
    QSize textSize;
    if (!text().isEmpty()) {
        QFontMetrics metrics(font());
        textSize = QSize(metrics.horizontalAdvance(text()) + 2 * kTextPadding, skin::kTextButton.height);
    }
    if (picture.isEmpty() && textSize.isEmpty()) return QSize(skin::kSmallButton.width, skin::kSmallButton.height);
    // The larger of the picture's logical size and the text's: text 40 px wide gives at least
    // 60x22; with neither, 24x24.
    return picture.expandedTo(textSize);
}

// Layouts never shrink the button below its picture or text.
QSize CButtonST::minimumSizeHint() const { return sizeHint(); }

void CButtonST::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Picture wanted = WantedPicture();
    QPixmap pixmap = PixmapFor(wanted);
    // Only the pressed picture falls back to the normal one; a disabled button without its picture
    // gets a plain disabled face when it has text, otherwise no face at all.
    if (pixmap.isNull() && wanted == Picture::Pressed) pixmap = PixmapFor(Picture::Normal);
    if (!pixmap.isNull()) {
        DrawStretched(painter, rect(), pixmap, kStretchMargin);
    } else if (!text().isEmpty()) {
        FaceState state = wanted == Picture::Disabled ? FaceState::Disabled
                          : wanted == Picture::Pressed ? FaceState::Pressed
                                                       : FaceState::Normal;
        PaintPlainFace(painter, rect(), state);
    }
    if (m_hover && wanted == Picture::Normal) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 22));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), skin::kFaceRadius, skin::kFaceRadius);
    }
    if (m_keyboardFocus && wanted != Picture::Disabled) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Color(palette::kAccent), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), skin::kFaceRadius, skin::kFaceRadius);
    }
    if (!text().isEmpty()) {
        QRect textRect = rect();
        // The pressed text shifts one pixel down and right, like a sunken face.
        if (wanted == Picture::Pressed) textRect.translate(1, 1);
        painter.setPen(TextColor(wanted != Picture::Disabled));
        painter.setFont(font());
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void CButtonST::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    // Hover events reach enterEvent and leaveEvent through the WA_Hover attribute set in the
    // constructor.
    QAbstractButton::enterEvent(event);
}

void CButtonST::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CButtonST::changeEvent(QEvent *event)
{
    // The picture depends on the enabled state, so a change must repaint.
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void CButtonST::focusInEvent(QFocusEvent *event)
{
    // Other reasons, such as the window being activated again, set no focus ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CButtonST::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

} // namespace orx::ui
