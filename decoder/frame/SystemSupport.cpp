/*
 * Checks that the library's own colour conversions give the expected output for a fixed test
 * picture. One picture in planar 4:2:0 form is run through the UYVY packing and the RGB565
 * conversion, and each result is compared against the values the fill must produce. The result is
 * false as soon as any sample differs.
 */
#include "frame/SystemSupport.h"

#include "video/colour/ColourConvert.h"

#include <cstdint>
#include <cstring>

namespace ql {

bool YuvPathAvailable()
{
    constexpr int kSize = 10;
    // Saturated red in BT.601 studio range.
    uint8_t y[kSize * kSize], u[kSize * kSize / 4], v[kSize * kSize / 4];
    // U and V hold a quarter of the Y samples each (25 for 100) because 4:2:0 halves the chroma in
    // both directions.
    std::memset(y, 81, sizeof(y));
    std::memset(u, 90, sizeof(u));
    std::memset(v, 240, sizeof(v));
    PlanarPicture picture;
    picture.y = y;
    picture.u = u;
    picture.v = v;
    picture.strideY = kSize;
    picture.strideUV = kSize / 2;
    picture.width = kSize;
    picture.height = kSize;
    const PictureRect whole{0, 0, kSize, kSize};

    // UYVY takes 2 bytes per pixel, so 10 pixels give a 20-byte row and 200 bytes in all.
    uint8_t uyvy[kSize * kSize * 2] = {};
    packI420ToUyvy(picture, whole, uyvy, kSize * 2);
    for (int i = 0; i < kSize * kSize * 2; i += 4) {
        // Each 4-byte group must be U, Y, V, Y, carrying exactly the fill values.
        if (uyvy[i] != 90 || uyvy[i + 1] != 81 || uyvy[i + 2] != 240 || uyvy[i + 3] != 81)
            return false;
    }

    uint16_t rgb565[kSize * kSize] = {};
    convertI420ToRgb565(picture, whole, reinterpret_cast<uint8_t *>(rgb565), kSize * 2);
    for (uint16_t pixel : rgb565) {
        const int red = pixel >> 11, green = (pixel >> 5) & 0x3F, blue = pixel & 0x1F;
        // The value splits into 5 red, 6 green and 5 blue bits. Red must reach at least 28 of 31,
        // while green stays at or below 4 of 63 and blue at or below 2 of 31.
        if (red < 28 || green > 4 || blue > 2)
            return false;
    }
    return true;
}

} // namespace ql
