// Pictures as presented to a window, and their conversion to plain RGB24
// (bytes R, G, B; rows packed), so what a surface received can be checked.
// YUV is BT.601 limited range (Y 16-235, U and V 16-240).
//
// Threading: pure functions over the caller's memory; any thread.
#ifndef QL_PICTURE_H
#define QL_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ql/export.h"
#include "ql/window.h"

namespace ql {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes

    const uint8_t *pixel(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// True when the frame's format is known, its size is 1..QL_MAX_PICTURE_SIDE and
// every plane the format uses is present with a stride that holds a row.
QL_PLATFORM_API bool frame_is_valid(const QL_FRAME &frame);

// Converts a valid frame; returns false (out untouched) for an invalid one.
QL_PLATFORM_API bool frame_to_rgb24(const QL_FRAME &frame, RgbPicture &out);

// The BT.601 limited-range matrix (1.164, 1.596, 0.392, 0.813, 2.017) in 8.8 fixed
// point. Every conversion of a decoded picture to RGB uses it, so a picture looks
// the same whichever way it reaches the screen or a file:
//   L = kLuma (Y - 16)
//   R = (L + kRedV (V - 128) + kRound) >> kShift
//   G = (L - kGreenU (U - 128) - kGreenV (V - 128) + kRound) >> kShift
//   B = (L + kBlueU (U - 128) + kRound) >> kShift,  each clamped to 0-255.
struct Bt601 {
    static constexpr int kShift = 8;
    static constexpr int kRound = 1 << (kShift - 1);
    static constexpr int kLuma = 298;
    static constexpr int kRedV = 409;
    static constexpr int kGreenU = 100;
    static constexpr int kGreenV = 208;
    static constexpr int kBlueU = 516;
};

// One pixel of BT.601 limited-range YUV to R, G, B (rounded to nearest).
QL_PLATFORM_API void yuv_to_rgb(int y, int u, int v, uint8_t rgb[3]);

// One converter per format; dst holds height rows of width * 3 bytes at dst_stride.
QL_PLATFORM_API void rgb565_to_rgb24(const uint8_t *src, int stride, int width, int height, uint8_t *dst,
                                     int dst_stride);
QL_PLATFORM_API void rgb32_to_rgb24(const uint8_t *src, int stride, int width, int height, uint8_t *dst,
                                    int dst_stride);
QL_PLATFORM_API void uyvy_to_rgb24(const uint8_t *src, int stride, int width, int height, uint8_t *dst,
                                   int dst_stride);
QL_PLATFORM_API void i420_to_rgb24(const uint8_t *const plane[3], const int stride[3], int width, int height,
                                   uint8_t *dst, int dst_stride);

} // namespace ql

#endif
