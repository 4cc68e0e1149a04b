/*
 * Decodes one IMA ADPCM frame into 16-bit little-endian PCM. The header's predictor is the first
 * sample, and each later byte yields two samples, low nibble first. Each code adjusts the
 * predictor by a step-scaled difference and moves the step index.
 */
#include "audio/ImaAdpcm.h"

#include <algorithm>

namespace ql {
namespace {

// Indexed by the 4-bit code; the value is added to the step index after each sample.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Writes sample number index as two's-complement little-endian bytes.
void Put(uint8_t *out, int index, int sample)
{
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(sample));
    out[2 * index] = static_cast<uint8_t>(v & 0xFF);
    out[2 * index + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

int DecodeImaFrame(const uint8_t *frame, int length, uint8_t *out)
{
    int predictor = static_cast<int16_t>(static_cast<uint16_t>(frame[0] | (frame[1] << 8)));
    // The index is clamped to the step table's last index, so a corrupt header cannot read past
    // it.
    int index = std::clamp(static_cast<int>(frame[2]), 0, 88);
    int written = 0;
    Put(out, written++, predictor);
    // The caller must pass length of at least kImaFrameHeader and out room for 2 + 4 x (length -
    // kImaFrameHeader) bytes. A 256-byte payload gives 513 samples, or 1026 bytes.
    for (int i = kImaFrameHeader; i < length; ++i) {
        const int codes[2] = {frame[i] & 0x0F, frame[i] >> 4};
        for (int code : codes) {
            const int step = kStepTable[index];
            // Worked example: step 16 with code 5 (bits 4 and 1) gives 2 + 16 + 4 = 22; bit 8
            // negates the result.
            int diff = step >> 3;
            if (code & 4) diff += step;
            if (code & 2) diff += step >> 1;
            if (code & 1) diff += step >> 2;
            if (code & 8) diff = -diff;
            // The predictor saturates at the 16-bit limits instead of wrapping.
            predictor = std::clamp(predictor + diff, -32768, 32767);
            index = std::clamp(index + kIndexTable[code], 0, 88);
            Put(out, written++, predictor);
        }
    }
    return written * 2;
}

} // namespace ql
