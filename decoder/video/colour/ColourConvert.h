// Pixel conversions of the video pipeline. Every function takes a source
// sub-rectangle so split layouts convert only their part of a picture.
#pragma once

#include <cstdint>

#include "video/colour/Picture.h"

namespace ql {

// Planar 4:2:0 -> RGB565 through the tables. dstStride in bytes.
void convertI420ToRgb565(const PlanarPicture &src, const PictureRect &part, uint8_t *dst, int dstStride);
// Packed UYVY -> RGB565 through the tables.
void convertUyvyToRgb565(const PackedPicture &src, const PictureRect &part, uint8_t *dst, int dstStride);
// Planar 4:2:0 -> packed UYVY; each chroma row serves two luma rows.
void packI420ToUyvy(const PlanarPicture &src, const PictureRect &part, uint8_t *dst, int dstStride);
// Copies a packed picture's part (any two-byte format) row by row.
void copyPacked16(const PackedPicture &src, const PictureRect &part, uint8_t *dst, int dstStride);

// RGB565 widened to 24 bits (blue x 8, green x 4, red x 8), stored blue, green, red.
// flip = true writes the bottom row first.
void widenRgb565ToBgr24(const uint8_t *src, int srcStride, int width, int height, uint8_t *dst, int dstStride,
                        bool flip);

// UYVY -> red, green, blue bytes with the presentation matrix (ql::Bt601), each
// component rounded down and clamped: the JPEG snapshot's conversion.
void convertUyvyToRgb24Snapshot(const uint8_t *src, int srcStride, int width, int height, uint8_t *dst);

// ITU-R BT.601 integer formulas used for overlay bitmaps.
struct Yuv {
    int y, u, v;
};
Yuv rgbToYuvBt601(int r, int g, int b);

// A UYVY word (luma in the high byte, chroma in the low byte) as RGB565 with neutral
// chroma, and the luma of an RGB565 pixel as such a word. They let 16-bit overlay
// colours look the same on both presentation paths.
uint16_t uyvyWordToRgb565(uint16_t word);
uint16_t rgb565ToUyvyWord(uint16_t pixel);

}  // namespace ql
