// A channel's current picture as 24-bit pixels (blue, green, red; top row first
// unless flipped), through the display's RGB565 conversion widened to 8 bits.
#pragma once

#include <cstdint>

#include "video/display/ChannelVideo.h"

namespace ql {

// part: the split window index of a composite picture, or -1 for the whole
// picture. Returns 1 with size, width and height set; 0 when the buffer is
// smaller than width x height x 3 (nothing written), or with size, width and
// height 0 when no picture exists yet.
int captureVideoImage(const ChannelVideo &channel, int part, uint8_t *buffer, int *size, int *width, int *height,
                      int flip);

// Converts a UYVY picture's part to widened blue, green, red rows.
void uyvyPartToBgr24(const uint8_t *uyvy, int pictureWidth, const PictureRect &part, uint8_t *out, bool flip);

}  // namespace ql
