// What the first key frame of an older recording's channel says of its pictures:
// the codec (H.264 or MPEG-4 Part 2, told by its start codes and confirmed by
// decoding) and the picture size, so the AVI header names what the file holds.
#pragma once

#include "convert/CAviFile.h"

#include <cstddef>
#include <cstdint>

namespace ql {

// True when the first start code in data belongs to MPEG-4 Part 2 (a visual
// object sequence, object, object layer, group or plane) rather than an H.264
// NAL unit.
bool LooksLikeMpeg4Part2(const uint8_t *data, size_t size);

// True when an H.264 access unit (Annex B) holds a sequence parameter set.
bool HasH264SequenceParameterSet(const uint8_t *data, size_t size);

// Decodes the key frame to learn its codec and picture size (up to 4096 x 2304).
// False when neither decoder makes a picture of it; out is left unchanged then.
bool ProbeKeyFrame(const uint8_t *data, size_t size, AviStatedVideo *out);

} // namespace ql
