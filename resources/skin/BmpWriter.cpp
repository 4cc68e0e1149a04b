/*
 * Builds a BMP file in memory from a QImage. After converting to ARGB32 it writes the 14-byte file
 * header, then either a 40-byte info header or a 108-byte version 4 header with channel masks and
 * sRGB. The rows follow bottom-up as BGR or BGRA bytes, each padded to a multiple of 4.
 */
#include "BmpWriter.h"

#include <QImage>

namespace orx::skin {
namespace {

// Little-endian, as every BMP header field is stored.
void Put16(QByteArray &out, quint16 value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void Put32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

constexpr quint32 kFileHeaderBytes = 14;
constexpr quint32 kInfoHeaderBytes = 40;
constexpr quint32 kV4HeaderBytes = 108;
constexpr quint32 kBitFields = 3;
constexpr quint32 kSrgb = 0x73524742; // 'sRGB'
constexpr quint32 kPixelsPerMetre = 2835; // 72 dpi

} // namespace

QByteArray EncodeBmp(const QImage &source, bool withAlpha)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const quint32 width = static_cast<quint32>(image.width());
    const quint32 height = static_cast<quint32>(image.height());
    const quint32 bytesPerPixel = withAlpha ? 4 : 3;
    // Width 5 at 3 bytes per pixel: (15 + 3) & ~3 = 16, so each row ends with one zero byte.
    const quint32 rowBytes = (width * bytesPerPixel + 3) & ~3u;
    const quint32 headerBytes = withAlpha ? kV4HeaderBytes : kInfoHeaderBytes;
    const quint32 offset = kFileHeaderBytes + headerBytes;
    const quint32 imageBytes = rowBytes * height;

    QByteArray out;
    out.reserve(static_cast<int>(offset + imageBytes));
    out.append("BM", 2);
    Put32(out, offset + imageBytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, headerBytes);
    Put32(out, width);
    Put32(out, height); // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, static_cast<quint16>(bytesPerPixel * 8));
    // 3 declares bit-field masks, which the version 4 header supplies below; 0 means uncompressed
    // BGR.
    Put32(out, withAlpha ? kBitFields : 0);
    Put32(out, imageBytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);
    Put32(out, 0);
    if (withAlpha) {
        // Masks for red, green, blue and alpha, matching the B, G, R, A byte order written per
        // pixel.
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
        Put32(out, kSrgb);
        for (int i = 0; i < 12; ++i) Put32(out, 0); // end points and gamma, unused for sRGB
    }
    // Counts y down from height - 1 to 0 and stops before the unsigned wrap; an empty image writes
    // headers only.
    for (quint32 y = height; y-- > 0;) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(static_cast<int>(y)));
        quint32 written = 0;
        for (quint32 x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            out.append(static_cast<char>(qBlue(pixel)));
            out.append(static_cast<char>(qGreen(pixel)));
            out.append(static_cast<char>(qRed(pixel)));
            if (withAlpha) out.append(static_cast<char>(qAlpha(pixel)));
            written += bytesPerPixel;
        }
        for (; written < rowBytes; ++written) out.append('\0');
    }
    return out;
}

} // namespace orx::skin
