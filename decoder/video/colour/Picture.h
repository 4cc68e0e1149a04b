// Picture descriptions shared by the decoders, the displays and the still-image code.
#pragma once

#include <cstdint>

namespace ql {

enum class PixelFormat : int {
    Rgb565 = 1,  // 16-bit words, masks 0xF800 / 0x07E0 / 0x001F
    Uyvy = 3,    // packed 4:2:2: U Y0 V Y1 per pixel pair
    I420 = 4,    // planar 4:2:0: Y, U, V
};

// A planar 4:2:0 picture; chroma planes are half size in both directions.
struct PlanarPicture {
    const uint8_t *y = nullptr;
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    int strideY = 0;
    int strideUV = 0;
    int width = 0;
    int height = 0;

    bool valid() const { return y && u && v && width > 0 && height > 0; }
};

// A packed picture of two bytes a pixel (UYVY or RGB565).
struct PackedPicture {
    const uint8_t *data = nullptr;
    int stride = 0;  // bytes
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Uyvy;

    bool valid() const { return data && width > 0 && height > 0; }
};

// A sub-rectangle of a picture in pixels.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureRect &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Largest picture a stream may announce.
constexpr int kMaxPictureWidth = 4096;
constexpr int kMaxPictureHeight = 2304;

inline bool pictureSizeSupported(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxPictureWidth && height <= kMaxPictureHeight;
}

}  // namespace ql
