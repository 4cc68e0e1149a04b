// Drawing access to a 16-bit picture (UYVY or RGB565) for the overlays. Colours
// are given as UYVY words (luma in the high byte, chroma in the low byte) so an
// overlay looks the same whichever presentation path composes it. Every write
// is clipped to the picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/colour/Picture.h"

namespace ql {

class Canvas16 {
public:
    Canvas16(uint8_t *pixels, int width, int height, int stride, PixelFormat format)
        : m_pixels(pixels), m_width(width), m_height(height), m_stride(stride), m_format(format)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // The pixel as a UYVY word; an RGB565 pixel gives its luma with neutral chroma.
    uint16_t sampleWord(int x, int y) const;
    void putWord(int x, int y, uint16_t word);
    // Fills [left, right) x [top, bottom) after clipping.
    void fillWord(const PictureRect &rect, uint16_t word);
    // Fills whole bytes of the rectangle's rows with one value (white for 0xFF).
    void fillBytes(const PictureRect &rect, uint8_t value);
    // Mixes an RGB colour into one pixel with coverage alpha (0-255).
    void blendRgb(int x, int y, int r, int g, int b, int alpha);
    // One UYVY pixel pair (x even) in the canvas's format.
    void putUyvyPair(int x, int y, const uint8_t *pair);

private:
    uint8_t *at(int x, int y) const { return m_pixels + static_cast<size_t>(y) * m_stride + x * 2; }
    bool clip(const PictureRect &rect, int &x0, int &y0, int &x1, int &y1) const;

    uint8_t *m_pixels;
    int m_width;
    int m_height;
    int m_stride;
    PixelFormat m_format;
};

}  // namespace ql
