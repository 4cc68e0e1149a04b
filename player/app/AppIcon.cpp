#include "AppIcon.h"

#include "orx/ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace orx::player {

// A film frame on the skin's face with a play mark and the selection accent:
// the same glyph language as the buttons.
QImage AppIconImage(int size)
{
    using namespace orx::ui;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath face;
    face.addRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, Color(Shade(palette::kSkinFill, 110)));
    fill.setColorAt(1, Color(palette::kTopBar));
    p.fillPath(face, fill);
    p.setPen(QPen(Color(palette::kFrameLine), s * 0.02));
    p.drawPath(face);

    // Four camera tiles, the first one selected.
    const qreal gap = s * 0.05, tile = (s * 0.62 - gap) / 2, x0 = s * 0.19, y0 = s * 0.19;
    for (int i = 0; i < 4; ++i) {
        const QRectF r(x0 + (i % 2) * (tile + gap), y0 + (i / 2) * (tile + gap), tile, tile);
        p.setPen(i == 0 ? QPen(Color(palette::kAccent), s * 0.025) : Qt::NoPen);
        p.setBrush(QColor(0x10, 0x12, 0x18));
        p.drawRoundedRect(r, s * 0.03, s * 0.03);
    }
    // The play mark across the middle.
    QPainterPath play;
    play.moveTo(s * 0.41, s * 0.33);
    play.lineTo(s * 0.70, s * 0.50);
    play.lineTo(s * 0.41, s * 0.67);
    play.closeSubpath();
    p.setPen(QPen(Color(palette::kTopBar), s * 0.03, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Color(palette::kGlyph));
    p.drawPath(play);
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}

} // namespace orx::player
