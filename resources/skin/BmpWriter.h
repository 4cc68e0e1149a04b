// Writes pictures as Windows bitmap files, byte for byte the same for the same
// picture: 32 bits per pixel with an alpha mask (a version 4 header), or 24
// bits without one.
#ifndef ORX_SKIN_BMPWRITER_H
#define ORX_SKIN_BMPWRITER_H

#include <QByteArray>

class QImage;

namespace orx::skin {

// The file's bytes; `withAlpha` false writes 24 bits and drops the alpha.
QByteArray EncodeBmp(const QImage &image, bool withAlpha);

} // namespace orx::skin

#endif
