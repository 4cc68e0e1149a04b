// IMA ADPCM frames of the type 3 recorders: a 4-byte header (16-bit little-endian
// initial predictor, step index, one unused byte) followed by codes, low nibble first.
#pragma once

#include <cstdint>

namespace ql {

constexpr int kImaFrameHeader = 4;

// PCM bytes a frame of length bytes decodes to: the predictor, then one sample a code.
constexpr int ImaDecodedBytes(int length)
{
    return 2 + 4 * (length - kImaFrameHeader);
}

// Decodes a frame of length >= 4 bytes into out (ImaDecodedBytes(length) bytes of
// 16-bit little-endian PCM) and returns that count.
int DecodeImaFrame(const uint8_t *frame, int length, uint8_t *out);

} // namespace ql
