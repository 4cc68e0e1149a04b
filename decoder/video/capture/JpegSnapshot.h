// JPEG snapshots of a channel's picture through libjpeg: 3-component RGB, rows
// top-down, default settings at the given quality, forced baseline. The file is
// written under a temporary name in the same folder and renamed when complete.
#pragma once

#include <cstdint>
#include <string>

#include "video/display/ChannelVideo.h"

namespace ql {

// Writes red, green, blue rows (width x 3 bytes each). False when the file
// cannot be written; nothing is left behind then.
bool writeJpegRgb(const std::string &path, const uint8_t *rgb, int width, int height, int quality);

// The snapshot of a channel: 1 when written; 0 for an empty path or one of 512
// characters or more, no picture yet, or a file that cannot be written.
int captureJpegSnapshot(const ChannelVideo &channel, const char *path, int quality);

}  // namespace ql
