/*
 * Implements the drawing primitives on the three I420 planes of a canvas. Span fills whole pixels
 * with clipping, SoftSpan blends fractional ends around a Span, Rect stacks spans, and CopyFrom
 * copies rows while keeping each canvas's own strides. Chroma is written only from even rows.
 */
#include "gen/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace recgen {

Yuv Mix(Yuv a, Yuv b, int w)
{
    // This is a weighted mean in 8-bit fixed point with rounding: w 64 mixes 0 and 200 into (0*192
    // + 200*64 + 128) >> 8 = 50.
    auto mix = [w](int p, int q) { return static_cast<uint8_t>((p * (256 - w) + q * w + 128) >> 8); };
    return Yuv{mix(a.y, b.y), mix(a.u, b.u), mix(a.v, b.v)};
}

void Canvas::Span(int row, int x0, int x1, Yuv c) const
{
    if (row < 0 || row >= height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width);
    if (x0 >= x1) return;
    std::memset(y + row * strideY + x0, c.y, static_cast<size_t>(x1 - x0));
    // Odd rows leave chroma alone, so a chroma row is set only by the even row above it.
    if (row % 2 != 0) return;
    // A chroma column counts when its even left pixel is covered: x0 = 3 and x1 = 8 give columns
    // (3+1)/2 = 2 up to (8+1)/2 = 4, exclusive.
    const int c0 = (x0 + 1) / 2, c1 = (x1 + 1) / 2;
    if (c0 >= c1) return;
    std::memset(u + row / 2 * strideUV + c0, c.u, static_cast<size_t>(c1 - c0));
    std::memset(v + row / 2 * strideUV + c0, c.v, static_cast<size_t>(c1 - c0));
}

void Canvas::SoftSpan(int row, double x0, double x1, Yuv c) const
{
    if (row < 0 || row >= height || x1 <= x0 || x1 <= 0 || x0 >= width) return;
    // For x0 = 2.25 and x1 = 5.5, pixel 2 blends at 0.75, pixels 3-4 are filled, and pixel 5
    // blends at 0.5.
    const int first = static_cast<int>(std::floor(x0)), last = static_cast<int>(std::floor(x1));
    auto blend = [&](int x, double coverage) {
        if (x < 0 || x >= width || coverage <= 0) return;
        uint8_t &p = y[row * strideY + x];
        p = static_cast<uint8_t>(std::lround(p + (c.y - p) * std::min(coverage, 1.0)));
        // An end pixel changes chroma only when it is at least half covered and sits at the even
        // corner of its 2 x 2 block.
        if (coverage >= 0.5 && row % 2 == 0 && x % 2 == 0) {
            u[row / 2 * strideUV + x / 2] = c.u;
            v[row / 2 * strideUV + x / 2] = c.v;
        }
    };
    // When both ends fall in one pixel, the coverage is the span's own width.
    if (first == last) {
        blend(first, x1 - x0);
        return;
    }
    blend(first, first + 1 - x0);
    Span(row, first + 1, last, c);
    blend(last, x1 - last);
}

void Canvas::Rect(int x, int yTop, int w, int h, Yuv c) const
{
    for (int row = std::max(yTop, 0); row < std::min(yTop + h, height); ++row) Span(row, x, x + w, c);
}

void Canvas::CopyFrom(const Canvas &o) const
{
    for (int row = 0; row < height; ++row)
        std::memcpy(y + row * strideY, o.y + row * o.strideY, static_cast<size_t>(width));
    for (int row = 0; row < (height + 1) / 2; ++row) {
        std::memcpy(u + row * strideUV, o.u + row * o.strideUV, static_cast<size_t>((width + 1) / 2));
        std::memcpy(v + row * strideUV, o.v + row * o.strideUV, static_cast<size_t>((width + 1) / 2));
    }
}

} // namespace recgen
