/*
 * Finds skin pictures by name in the configured picture folder and loads them through
 * QPixmapCache. Each name maps to a .bmp file and an optional @2x.png twice-size file. LoadPicture
 * prefers the 2x file on dense screens and sets the device pixel ratio so callers can work in
 * logical sizes. DrawStretched draws a picture into any rectangle as a nine-part grid, keeping
 * corners and edges at the margin and stretching the middle.
 */
#include "orx/ui/Pictures.h"

#include "orx/common/ConfigPaths.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>

namespace orx::ui {
namespace {

QString Resolve(const QString &name, const QString &suffix)
{
    // For example, " Frame148.BMP " becomes "Frame148". An absolute base ignores the folder. The
    // folder is joined without adding a separator, and an empty folder gives an empty path.
    QString base = PictureBaseName(name);
    if (base.isEmpty()) return {};
    if (QFileInfo(base).isAbsolute()) return base + suffix;
    QString folder = PictureFolder();
    return folder.isEmpty() ? QString() : folder + base + suffix;
}

QPixmap LoadFile(const QString &path)
{
    if (path.isEmpty()) return {};
    QPixmap pixmap;
    // Cached by full path, so the 1x and 2x files are separate entries. A missing file is not
    // cached and is looked up again on every call.
    if (QPixmapCache::find(path, &pixmap)) return pixmap;
    if (!QFileInfo::exists(path) || !pixmap.load(path)) return {};
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

} // namespace

QString PictureFolder() { return QString::fromStdString(orx::PictureDir()); }

QString PictureBaseName(const QString &name)
{
    QString base = name.trimmed();
    // Only a .bmp extension is stripped; any other extension stays part of the base.
    if (base.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) base.chop(4);
    return base;
}

QString PicturePath(const QString &name) { return Resolve(name, QStringLiteral(".bmp")); }

QString PicturePath2x(const QString &name) { return Resolve(name, QStringLiteral("@2x.png")); }

QPixmap LoadPicture(const QString &name, qreal devicePixelRatio)
{
    // Any ratio above 1, such as 1.5, uses the 2x file, always marked as ratio 2.0.
    if (devicePixelRatio > 1.0) {
        QPixmap hi = LoadFile(PicturePath2x(name));
        if (!hi.isNull()) {
            hi.setDevicePixelRatio(2.0);
            return hi;
        }
    }
    QPixmap pixmap = LoadFile(PicturePath(name));
    // The 1x file is the fallback at every ratio.
    if (!pixmap.isNull()) pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

void DrawStretched(QPainter &painter, const QRect &target, const QPixmap &picture, int margin)
{
    if (picture.isNull() || target.isEmpty()) return;
    const qreal ratio = picture.devicePixelRatio();
    const QSize logical = (QSizeF(picture.size()) / ratio).toSize();
    // Draws the whole picture stretched when it already fits, when the margin is not positive, or
    // when the picture is too small to have a middle. For example, a 16-pixel-wide picture with
    // margin 8 falls back here.
    if (logical == target.size() || margin <= 0 || logical.width() <= 2 * margin ||
        logical.height() <= 2 * margin) {
        painter.drawPixmap(target, picture);
        return;
    }
    // Caps the ends at half the target so they cannot overlap. A 6-wide target with margin 8 gives
    // mx = 3.
    const int mx = qMin(margin, target.width() / 2);
    const int my = qMin(margin, target.height() / 2);
    // Example: a 40x40 logical picture at ratio 2 (80 pixels), margin 8, target 100 wide at x 0.
    // Then tx is 0,8,92,100 and sx is 0,16,64,80, so source columns 16 to 63 stretch over 84
    // pixels.
    const int sm = qRound(margin * ratio); // margin in picture pixels
    const int pw = picture.width();
    const int ph = picture.height();
    // Columns and rows: kept start, stretched middle, kept end.
    const int tx[4] = {target.left(), target.left() + mx, target.right() + 1 - mx, target.right() + 1};
    const int ty[4] = {target.top(), target.top() + my, target.bottom() + 1 - my, target.bottom() + 1};
    const int sx[4] = {0, sm, pw - sm, pw};
    const int sy[4] = {0, sm, ph - sm, ph};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            QRect dst(QPoint(tx[col], ty[row]), QPoint(tx[col + 1] - 1, ty[row + 1] - 1));
            QRect src(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            // A middle piece is empty when the target is exactly twice the capped margin, and it
            // is skipped.
            if (dst.isEmpty() || src.isEmpty()) continue;
            painter.drawPixmap(dst, picture, src);
        }
    }
}

} // namespace orx::ui
