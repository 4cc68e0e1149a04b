/*
 * Parses an uncompressed 24- or 32-bit BMP from memory into top-down packed RGB, and resamples RGB
 * images by nearest neighbour; BitmapOverlays uses both to build its 24x24 tiles. Every offset and
 * row count is checked against the buffer size before any pixel is copied.
 */
#include "video/osd/BmpFile.h"

#include <cstdlib>

namespace ql {

namespace {
uint32_t le32(const uint8_t *p)
{
    // p[3] is widened before the shift so its top bit cannot land in a signed int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

bool parseBmp(const uint8_t *data, size_t size, RgbImage &out)
{
    // 54 bytes is the 14-byte file header plus the smallest, 40-byte info header.
    if (!data || size < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t offset = le32(data + 10);
    const uint32_t headerSize = le32(data + 14);
    if (headerSize < 40 || size_t(14) + headerSize > size)
        return false;
    const auto width = static_cast<int32_t>(le32(data + 18));
    const auto rawHeight = static_cast<int32_t>(le32(data + 22));
    const uint16_t bits = le16(data + 28);
    const uint32_t compression = le32(data + 30);
    // A positive height means rows are stored bottom-up and a negative one top-down; both are
    // limited to 4096.
    if (width <= 0 || width > 4096 || rawHeight == 0 || rawHeight < -4096 || rawHeight > 4096)
        return false;
    // Compression 3 is accepted only at 32 bits, and its pixels are read in the same byte order as
    // uncompressed ones.
    if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32)))
        return false;
    const int height = std::abs(rawHeight);
    const bool bottomUp = rawHeight > 0;
    const size_t bytesPerPixel = bits / 8;
    // Rows are padded to 4 bytes: 24 pixels at 24 bits take 72 bytes, while 5 pixels take 15
    // bytes, rounded up to 16.
    const size_t rowBytes = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
    // Dividing instead of multiplying checks that every row fits after the offset without risking
    // overflow.
    if (offset > size || (size - offset) / rowBytes < size_t(height))
        return false;
    out.width = width;
    out.height = height;
    out.rgb.assign(size_t(width) * height * 3, 0);
    for (int row = 0; row < height; ++row) {
        const uint8_t *src = data + offset + rowBytes * size_t(bottomUp ? height - 1 - row : row);
        uint8_t *dst = out.rgb.data() + size_t(row) * width * 3;
        for (int col = 0; col < width; ++col) {
            const uint8_t *px = src + col * bytesPerPixel;
            // Stored bytes run blue, green, red and are swapped to RGB; a 32-bit pixel's fourth
            // byte is ignored.
            dst[0] = px[2];
            dst[1] = px[1];
            dst[2] = px[0];
            dst += 3;
        }
    }
    return true;
}

RgbImage resampleRgb(const RgbImage &in, int width, int height)
{
    RgbImage out;
    out.width = width;
    out.height = height;
    out.rgb.assign(size_t(width) * height * 3, 0);
    // An empty input yields a black image of the requested size.
    if (in.width <= 0 || in.height <= 0)
        return out;
    for (int y = 0; y < height; ++y) {
        // The source row is floor(y * inHeight / height); for example, 48 rows to 24 takes rows 0,
        // 2, …, 46.
        const int sy = y * in.height / height;
        for (int x = 0; x < width; ++x) {
            const int sx = x * in.width / width;
            const uint8_t *s = in.rgb.data() + (size_t(sy) * in.width + sx) * 3;
            uint8_t *d = out.rgb.data() + (size_t(y) * width + x) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}

}  // namespace ql
