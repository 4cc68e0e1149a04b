// 24-bit BMP files.
#pragma once

#include <cstdint>

namespace ql {

// Writes width x height pixels (B, G, R; bottom row first; rows packed without
// padding in pixels) as a 24-bit BMP. Rows are padded with zero bytes to a
// multiple of 4 in the file, and both size fields count the padded rows, so the
// file is the packed form byte for byte whenever width x 3 is a multiple of 4.
// False when the size is not positive, the file would exceed 4 GiB, or the file
// cannot be written (an existing file is then left as it was).
bool WriteBmp24(const char *path, const uint8_t *pixels, int32_t width, int32_t height);

} // namespace ql
