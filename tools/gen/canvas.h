// Drawing on an I420 picture for the generated camera scenes: colours given as
// RGB and kept as limited-range YCbCr, horizontal spans with soft ends, and
// rectangles. A span sets the chroma of the 2 x 2 blocks whose top row it covers.
#ifndef ORX_GEN_CANVAS_H
#define ORX_GEN_CANVAS_H

#include <cstdint>

namespace recgen {

struct Yuv {
    uint8_t y = 16, u = 128, v = 128;
};

// BT.601 limited range.
constexpr Yuv Rgb(int r, int g, int b)
{
    return Yuv{static_cast<uint8_t>(16 + (66 * r + 129 * g + 25 * b + 128) / 256),
               static_cast<uint8_t>(128 + (-38 * r - 74 * g + 112 * b + 128 + 256 * 128) / 256 - 128),
               static_cast<uint8_t>(128 + (112 * r - 94 * g - 18 * b + 128 + 256 * 128) / 256 - 128)};
}

// A colour between a (at 0) and b (at 256).
Yuv Mix(Yuv a, Yuv b, int weight256);

struct Canvas {
    uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    int width = 0, height = 0;
    int strideY = 0, strideUV = 0;

    // Pixels [x0, x1) of a row, clipped to the picture.
    void Span(int row, int x0, int x1, Yuv c) const;
    // Pixels from x0 to x1 (fractions allowed); the end pixels are blended by how
    // much of them the span covers.
    void SoftSpan(int row, double x0, double x1, Yuv c) const;
    void Rect(int x, int y, int w, int h, Yuv c) const;
    // Copies all three planes of a picture of the same size.
    void CopyFrom(const Canvas &other) const;
};

} // namespace recgen

#endif
