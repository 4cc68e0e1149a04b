/*
 * Converts between the pipeline's pixel formats row by row over a sub-rectangle of the source. The
 * RGB565 conversions share rowToRgb565, which reads luma and chroma through step sizes so one
 * routine serves planar and packed input. It computes the chroma terms from ColourTables once per
 * pixel pair. The remaining helpers widen RGB565 to 24 bits, convert UYVY with the snapshot
 * matrix, and map single colours between UYVY words and RGB565 for the overlays.
 */
#include "video/colour/ColourConvert.h"

#include <algorithm>
#include <cstring>

#include "ql/picture.h"
#include "video/colour/ColourTables.h"

namespace ql {

namespace {
// One row: luma, and the chroma sample of each pair (pairs counted from x0 / 2).
void rowToRgb565(const ColourTables &t, const uint8_t *y, int yStep, const uint8_t *u, const uint8_t *v, int uvStep,
                 int x0, int width, uint16_t *out)
{
    int col = 0;
    if (x0 & 1) {  // a part starting on the second pixel of a pair
        // The lone pixel uses the first chroma sample, which belongs to its own pair.
        out[col] = t.rgb565(y[0], u[0], v[0]);
        ++col;
    }
    for (; col + 1 < width; col += 2) {
        // Chroma index relative to the first pair. For x0 = 3, col 1 is pixel 4 and gives (4 >> 1)
        // - (3 >> 1) = 1, the second sample.
        const int c = ((x0 + col) >> 1) - (x0 >> 1);
        const int uu = u[c * uvStep], vv = v[c * uvStep];
        const int rv = t.m_rv[vv], guv = t.m_gu[uu] + t.m_gv[vv], bu = t.m_bu[uu];
        out[col] = t.rgb565Terms(y[col * yStep], rv, guv, bu);
        out[col + 1] = t.rgb565Terms(y[(col + 1) * yStep], rv, guv, bu);
    }
    // An odd pixel left at the end uses its pair's chroma alone.
    if (col < width) {
        const int c = ((x0 + col) >> 1) - (x0 >> 1);
        out[col] = t.rgb565(y[col * yStep], u[c * uvStep], v[c * uvStep]);
    }
}
}  // namespace

void convertI420ToRgb565(const PlanarPicture &src, const PictureRect &part, uint8_t *dst, int dstStride)
{
    const ColourTables &t = ColourTables::instance();
    for (int row = 0; row < part.height; ++row) {
        const int sy = part.y + row;
        const uint8_t *yp = src.y + static_cast<size_t>(sy) * src.strideY + part.x;
        // Chroma rows are halved, so source rows 2k and 2k+1 read the same U and V row.
        const uint8_t *up = src.u + static_cast<size_t>(sy / 2) * src.strideUV + part.x / 2;
        const uint8_t *vp = src.v + static_cast<size_t>(sy / 2) * src.strideUV + part.x / 2;
        auto *out = reinterpret_cast<uint16_t *>(dst + static_cast<size_t>(row) * dstStride);
        rowToRgb565(t, yp, 1, up, vp, 1, part.x, part.width, out);
    }
}

void convertUyvyToRgb565(const PackedPicture &src, const PictureRect &part, uint8_t *dst, int dstStride)
{
    const ColourTables &t = ColourTables::instance();
    for (int row = 0; row < part.height; ++row) {
        const uint8_t *in = src.data + static_cast<size_t>(part.y + row) * src.stride;
        const uint8_t *pair = in + (part.x & ~1) * 2;
        auto *out = reinterpret_cast<uint16_t *>(dst + static_cast<size_t>(row) * dstStride);
        // Luma is every second byte from the pixel's own offset. U and V sit 0 and 2 bytes into
        // each 4-byte pair, starting at the pair that holds part.x.
        rowToRgb565(t, in + part.x * 2 + 1, 2, pair, pair + 2, 4, part.x, part.width, out);
    }
}

void packI420ToUyvy(const PlanarPicture &src, const PictureRect &part, uint8_t *dst, int dstStride)
{
    for (int row = 0; row < part.height; ++row) {
        const int sy = part.y + row;
        const uint8_t *yp = src.y + static_cast<size_t>(sy) * src.strideY + part.x;
        const uint8_t *up = src.u + static_cast<size_t>(sy / 2) * src.strideUV + part.x / 2;
        const uint8_t *vp = src.v + static_cast<size_t>(sy / 2) * src.strideUV + part.x / 2;
        uint8_t *out = dst + static_cast<size_t>(row) * dstStride;
        const int pairs = part.width / 2;
        for (int i = 0; i < pairs; ++i) {
            out[0] = up[i];
            out[1] = yp[0];
            out[2] = vp[i];
            out[3] = yp[1];
            out += 4;
            yp += 2;
        }
        // An odd width writes a last U and luma only, leaving the V byte of that pair untouched.
        if (part.width & 1) {
            out[0] = up[pairs];
            out[1] = yp[0];
        }
    }
}

void copyPacked16(const PackedPicture &src, const PictureRect &part, uint8_t *dst, int dstStride)
{
    for (int row = 0; row < part.height; ++row)
        std::memcpy(dst + static_cast<size_t>(row) * dstStride,
                    src.data + static_cast<size_t>(part.y + row) * src.stride + part.x * 2,
                    static_cast<size_t>(part.width) * 2);
}

void widenRgb565ToBgr24(const uint8_t *src, int srcStride, int width, int height, uint8_t *dst, int dstStride,
                        bool flip)
{
    for (int row = 0; row < height; ++row) {
        const auto *in = reinterpret_cast<const uint16_t *>(src + static_cast<size_t>(row) * srcStride);
        uint8_t *out = dst + static_cast<size_t>(flip ? height - 1 - row : row) * dstStride;
        for (int col = 0; col < width; ++col) {
            const uint16_t p = in[col];
            // Example: 0xFFFF widens to 248, 252, 248, so widened white is not 255.
            out[0] = static_cast<uint8_t>((p & 0x1F) << 3);
            out[1] = static_cast<uint8_t>(((p >> 5) & 0x3F) << 2);
            out[2] = static_cast<uint8_t>((p >> 11) << 3);
            out += 3;
        }
    }
}

namespace {
// A fixed-point sum of the presentation matrix, rounded down and clamped.
uint8_t clampFloor(int sum)
{
    return static_cast<uint8_t>(std::clamp(sum >> Bt601::kShift, 0, 255));
}
}  // namespace

void convertUyvyToRgb24Snapshot(const uint8_t *src, int srcStride, int width, int height, uint8_t *dst)
{
    for (int row = 0; row < height; ++row) {
        const uint8_t *in = src + static_cast<size_t>(row) * srcStride;
        // Output rows are packed width x 3 bytes apart, with no caller stride.
        uint8_t *out = dst + static_cast<size_t>(row) * width * 3;
        for (int col = 0; col < width; ++col) {
            const uint8_t *pair = in + (col & ~1) * 2;
            // Luma is offset by 16 and chroma centred on 128 before the matrix. The luma byte is 1
            // or 3 of the pair, by column parity.
            const int y = Bt601::kLuma * (pair[(col & 1) ? 3 : 1] - 16);
            const int u = pair[0] - 128;
            const int v = pair[2] - 128;
            out[0] = clampFloor(y + Bt601::kRedV * v);
            out[1] = clampFloor(y - Bt601::kGreenU * u - Bt601::kGreenV * v);
            out[2] = clampFloor(y + Bt601::kBlueU * u);
            out += 3;
        }
    }
}

Yuv rgbToYuvBt601(int r, int g, int b)
{
    // White (255, 255, 255) gives 235045 / 1000 = 235 for luma and 128000 / 1000 = 128 for both
    // chroma; black gives 16.
    return Yuv{(257 * r + 504 * g + 98 * b + 16000) / 1000, (-148 * r - 291 * g + 439 * b + 128000) / 1000,
               (439 * r - 368 * g - 71 * b + 128000) / 1000};
}

uint16_t uyvyWordToRgb565(uint16_t word)
{
    const int c = word & 0xFF;
    // The single chroma byte serves as both U and V.
    return ColourTables::instance().rgb565(word >> 8, c, c);
}

uint16_t rgb565ToUyvyWord(uint16_t pixel)
{
    // Widened as the window widens it, so RGB565 white reads back as studio white.
    const uint8_t bytes[2] = {static_cast<uint8_t>(pixel & 0xFF), static_cast<uint8_t>(pixel >> 8)};
    uint8_t rgb[3];
    rgb565_to_rgb24(bytes, 2, 1, 1, rgb, 3);
    // The chroma byte is set to the neutral value, so only luma carries over.
    return static_cast<uint16_t>((rgbToYuvBt601(rgb[0], rgb[1], rgb[2]).y << 8) | 0x80);
}

}  // namespace ql
