// Loading skin pictures by name from the picture folder (orx::PictureDir()).
//
// A name is the file name without its extension: "Play1" reads Picture/Play1.bmp;
// a trailing ".bmp" is accepted and ignored. On a high-density screen
// (device pixel ratio above 1) the twice-size "Play1@2x.png" is preferred and
// comes back with device pixel ratio 2, so it paints at the same logical size.
// A missing or unreadable file gives a null pixmap; callers then draw without it.
// GUI thread only.
#ifndef ORX_UI_PICTURES_H
#define ORX_UI_PICTURES_H

#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

namespace orx::ui {

// The folder pictures are read from, ending in '/'. Empty when no data folder
// is found.
QString PictureFolder();

// "Play1" or "Play1.bmp" -> "Play1". A name with a folder part is kept as
// given (then it is a path, absolute or relative to the picture folder).
QString PictureBaseName(const QString &name);

// The files a name stands for (they need not exist).
QString PicturePath(const QString &name);   // <folder>/<name>.bmp
QString PicturePath2x(const QString &name); // <folder>/<name>@2x.png

// The picture for a screen of the given device pixel ratio; null when missing.
// Results are cached per file.
QPixmap LoadPicture(const QString &name, qreal devicePixelRatio = 1.0);

// Draws `picture` into `target`: scaled as it is when the sizes agree or the
// picture has no room for its corners; otherwise as nine pieces, the corners
// (`margin` logical pixels) kept and the edges and middle stretched, so a
// rounded face stays round at any width.
void DrawStretched(QPainter &painter, const QRect &target, const QPixmap &picture, int margin);

} // namespace orx::ui

#endif
