/*
 * Checks frames described by the caller and converts them into a tightly packed RGB24 picture.
 * frame_is_valid checks the size limits, and uses row_bytes to check that every plane the format
 * uses has a pointer and a stride at least one row wide. frame_to_rgb24 relies on that check, then
 * dispatches to one converter per format. Both YUV converters share yuv_to_rgb, a fixed-point
 * conversion with the Bt601 constants.
 */
#include "ql/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ql {

namespace {

uint8_t clip(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Bytes one row of the plane needs.
int64_t row_bytes(int format, int plane, int width)
{
    // Chroma samples per row round up, so an odd width still covers its last pixel: width 5 gives
    // 3, and a UYVY row then needs 12 bytes.
    const int64_t chroma = (static_cast<int64_t>(width) + 1) / 2;
    switch (format) {
    case QL_FMT_RGB565: return plane == 0 ? int64_t{width} * 2 : 0;
    case QL_FMT_RGB32: return plane == 0 ? int64_t{width} * 4 : 0;
    case QL_FMT_RGB24: return plane == 0 ? int64_t{width} * 3 : 0;
    case QL_FMT_UYVY: return plane == 0 ? chroma * 4 : 0;
    case QL_FMT_I420: return plane == 0 ? width : chroma;
    // Unknown formats give 0, which frame_is_valid treats as invalid.
    default: return 0;
    }
}

} // namespace

bool frame_is_valid(const QL_FRAME &f)
{
    if (f.width < 1 || f.height < 1 || f.width > QL_MAX_PICTURE_SIDE || f.height > QL_MAX_PICTURE_SIDE)
        return false;
    // Only I420 has three planes; its planes 1 and 2 are checked against the half-width chroma
    // row.
    const int planes = f.format == QL_FMT_I420 ? 3 : 1;
    if (row_bytes(f.format, 0, f.width) == 0) return false;
    for (int p = 0; p < planes; ++p) {
        if (!f.plane[p] || f.stride[p] < row_bytes(f.format, p, f.width)) return false;
    }
    return true;
}

void yuv_to_rgb(int y, int u, int v, uint8_t rgb[3])
{
    // The coefficients are integers applied before a right shift by kShift, and kRound is added
    // before that shift; clip pulls any overshoot back into 0..255.
    const int c = Bt601::kLuma * (y - 16) + Bt601::kRound;
    const int d = u - 128;
    const int e = v - 128;
    rgb[0] = clip((c + Bt601::kRedV * e) >> Bt601::kShift);
    rgb[1] = clip((c - Bt601::kGreenU * d - Bt601::kGreenV * e) >> Bt601::kShift);
    rgb[2] = clip((c + Bt601::kBlueU * d) >> Bt601::kShift);
}

void rgb565_to_rgb24(const uint8_t *src, int stride, int width, int height, uint8_t *dst, int dst_stride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t *s = src + static_cast<std::ptrdiff_t>(y) * stride;
        uint8_t *d = dst + static_cast<std::ptrdiff_t>(y) * dst_stride;
        for (int x = 0; x < width; ++x, s += 2, d += 3) {
            // A little-endian 5-6-5 pixel: red is the top 5 bits, green the middle 6 and blue the
            // low 5.
            const unsigned v = s[0] | (s[1] << 8);
            const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
            // Repeating the top bits in the low bits maps each full range exactly: red 31 becomes
            // 248 | 7 = 255, green 63 becomes 252 | 3 = 255, and 0 stays 0.
            d[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
            d[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
            d[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
    }
}

void rgb32_to_rgb24(const uint8_t *src, int stride, int width, int height, uint8_t *dst, int dst_stride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t *s = src + static_cast<std::ptrdiff_t>(y) * stride;
        uint8_t *d = dst + static_cast<std::ptrdiff_t>(y) * dst_stride;
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            // The first three source bytes are written in reverse order, and the fourth byte is
            // dropped.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

void uyvy_to_rgb24(const uint8_t *src, int stride, int width, int height, uint8_t *dst, int dst_stride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t *s = src + static_cast<std::ptrdiff_t>(y) * stride;
        uint8_t *d = dst + static_cast<std::ptrdiff_t>(y) * dst_stride;
        for (int x = 0; x < width; ++x) {
            // Each 4-byte group holds U, Y0, V, Y1 for two pixels: even x takes byte 1 and odd x
            // byte 3, and both share the group's U and V.
            const uint8_t *pair = s + (x / 2) * 4;
            yuv_to_rgb(pair[1 + (x & 1) * 2], pair[0], pair[2], d + x * 3);
        }
    }
}

void i420_to_rgb24(const uint8_t *const plane[3], const int stride[3], int width, int height, uint8_t *dst,
                   int dst_stride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t *py = plane[0] + static_cast<std::ptrdiff_t>(y) * stride[0];
        // Chroma rows and columns are halved, so each U and V sample covers a 2x2 block of pixels.
        const uint8_t *pu = plane[1] + static_cast<std::ptrdiff_t>(y / 2) * stride[1];
        const uint8_t *pv = plane[2] + static_cast<std::ptrdiff_t>(y / 2) * stride[2];
        uint8_t *d = dst + static_cast<std::ptrdiff_t>(y) * dst_stride;
        for (int x = 0; x < width; ++x) yuv_to_rgb(py[x], pu[x / 2], pv[x / 2], d + x * 3);
    }
}

bool frame_to_rgb24(const QL_FRAME &f, RgbPicture &out)
{
    if (!frame_is_valid(f)) return false;
    out.width = f.width;
    out.height = f.height;
    // The output has no padding: its stride is exactly width * 3.
    out.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    uint8_t *dst = out.rgb.data();
    const int dst_stride = f.width * 3;
    switch (f.format) {
    case QL_FMT_RGB565: rgb565_to_rgb24(f.plane[0], f.stride[0], f.width, f.height, dst, dst_stride); break;
    case QL_FMT_RGB32: rgb32_to_rgb24(f.plane[0], f.stride[0], f.width, f.height, dst, dst_stride); break;
    case QL_FMT_UYVY: uyvy_to_rgb24(f.plane[0], f.stride[0], f.width, f.height, dst, dst_stride); break;
    case QL_FMT_I420: i420_to_rgb24(f.plane, f.stride, f.width, f.height, dst, dst_stride); break;
    // Already RGB24, so rows are copied as they are, dropping any source padding beyond width * 3.
    case QL_FMT_RGB24:
        for (int y = 0; y < f.height; ++y)
            std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dst_stride,
                        f.plane[0] + static_cast<std::ptrdiff_t>(y) * f.stride[0], static_cast<size_t>(dst_stride));
        break;
    }
    return true;
}

} // namespace ql
