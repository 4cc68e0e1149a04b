// Reading small uncompressed BMP files (24 or 32 bits a pixel) into top-down
// red, green, blue bytes. A pure parser over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ql {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3, top row first
};

// False for anything that is not a complete uncompressed 24/32-bit BMP of at
// most 4096 x 4096 pixels.
bool parseBmp(const uint8_t *data, size_t size, RgbImage &out);
// Nearest-neighbour resampling.
RgbImage resampleRgb(const RgbImage &in, int width, int height);

}  // namespace ql
