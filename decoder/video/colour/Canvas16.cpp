/*
 * Implements the Canvas16 pixel operations. Each converts a UYVY colour word into the canvas's
 * format before writing, and each checks bounds per pixel or clips its rectangle first. In UYVY
 * every pixel's luma is its second byte, while the chroma bytes of a pair sit at the even pixel's
 * address.
 */
#include "video/colour/Canvas16.h"

#include <algorithm>
#include <cstring>

#include "video/colour/ColourConvert.h"
#include "video/colour/ColourTables.h"

namespace ql {

uint16_t Canvas16::sampleWord(int x, int y) const
{
    // Outside the picture a fixed word is returned instead of reading memory.
    if (!contains(x, y))
        return 0x8080;
    const uint8_t *p = at(x, y);
    const uint16_t value = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return m_format == PixelFormat::Uyvy ? value : rgb565ToUyvyWord(value);
}

void Canvas16::putWord(int x, int y, uint16_t word)
{
    if (!contains(x, y))
        return;
    const uint16_t value = m_format == PixelFormat::Uyvy ? word : uyvyWordToRgb565(word);
    uint8_t *p = at(x, y);
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

bool Canvas16::clip(const PictureRect &rect, int &x0, int &y0, int &x1, int &y1) const
{
    x0 = std::max(rect.x, 0);
    y0 = std::max(rect.y, 0);
    x1 = std::min(rect.x + rect.width, m_width);
    y1 = std::min(rect.y + rect.height, m_height);
    // False for an empty intersection: a rectangle wholly left of the picture gives x0 = 0 and x1
    // <= 0.
    return x0 < x1 && y0 < y1;
}

void Canvas16::fillWord(const PictureRect &rect, uint16_t word)
{
    int x0, y0, x1, y1;
    if (!clip(rect, x0, y0, x1, y1))
        return;
    const uint16_t value = m_format == PixelFormat::Uyvy ? word : uyvyWordToRgb565(word);
    for (int y = y0; y < y1; ++y) {
        uint8_t *p = at(x0, y);
        for (int x = x0; x < x1; ++x, p += 2) {
            p[0] = static_cast<uint8_t>(value & 0xFF);
            p[1] = static_cast<uint8_t>(value >> 8);
        }
    }
}

void Canvas16::fillBytes(const PictureRect &rect, uint8_t value)
{
    int x0, y0, x1, y1;
    if (!clip(rect, x0, y0, x1, y1))
        return;
    for (int y = y0; y < y1; ++y)
        std::memset(at(x0, y), value, static_cast<size_t>(x1 - x0) * 2);
}

void Canvas16::blendRgb(int x, int y, int r, int g, int b, int alpha)
{
    if (!contains(x, y) || alpha <= 0)
        return;
    alpha = std::min(alpha, 255);
    uint8_t *p = at(x, y);
    if (m_format == PixelFormat::Rgb565) {
        const uint16_t old = static_cast<uint16_t>(p[0] | (p[1] << 8));
        const int or_ = (old >> 11) << 3, og = ((old >> 5) & 0x3F) << 2, ob = (old & 0x1F) << 3;
        // Example: an old red of 248 mixed toward red 0 at alpha 128 gives 248 - 124 = 124, which
        // is stored as 15 of 31.
        const int nr = or_ + (r - or_) * alpha / 255;
        const int ng = og + (g - og) * alpha / 255;
        const int nb = ob + (b - ob) * alpha / 255;
        const uint16_t value = static_cast<uint16_t>(((nr >> 3) << 11) | ((ng >> 2) << 5) | (nb >> 3));
        p[0] = static_cast<uint8_t>(value & 0xFF);
        p[1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    const Yuv target = rgbToYuvBt601(r, g, b);
    const int ty = target.y, tu = target.u, tv = target.v;
    // p[1] is the pixel's own luma for even and odd x alike, so it takes the full alpha.
    p[1] = static_cast<uint8_t>(p[1] + (ty - p[1]) * alpha / 255);
    uint8_t *pair = m_pixels + static_cast<size_t>(y) * m_stride + (x & ~1) * 2;
    const int half = alpha / 2;  // the pair's chroma is shared by two pixels
    // pair points at the U byte of the pixel pair, and U and V move only half as far: alpha 255
    // uses 127.
    pair[0] = static_cast<uint8_t>(pair[0] + (tu - pair[0]) * half / 255);
    pair[2] = static_cast<uint8_t>(pair[2] + (tv - pair[2]) * half / 255);
}

void Canvas16::putUyvyPair(int x, int y, const uint8_t *pair)
{
    if (!contains(x, y))
        return;
    if (m_format == PixelFormat::Uyvy) {
        uint8_t *p = at(x & ~1, y);
        // On an odd-width picture the last pair has no right pixel, so only its U and luma bytes
        // are written.
        if (contains((x & ~1) + 1, y))
            std::memcpy(p, pair, 4);
        else
            std::memcpy(p, pair, 2);
        return;
    }
    const ColourTables &t = ColourTables::instance();
    for (int i = 0; i < 2; ++i) {
        const int px = (x & ~1) + i;
        if (!contains(px, y))
            continue;
        // Both pixels share the pair's chroma, and each uses its own luma byte (1 or 3).
        const uint16_t value = t.rgb565(pair[i ? 3 : 1], pair[0], pair[2]);
        uint8_t *p = at(px, y);
        p[0] = static_cast<uint8_t>(value & 0xFF);
        p[1] = static_cast<uint8_t>(value >> 8);
    }
}

}  // namespace ql
