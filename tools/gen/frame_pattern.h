// The machine-readable mark every generated picture carries: a row of black and
// white blocks holding the channel and frame number, large enough to survive
// compression. Drawn into and read from the luma plane.
#ifndef ORX_GEN_FRAME_PATTERN_H
#define ORX_GEN_FRAME_PATTERN_H

#include <cstdint>

namespace recgen {

struct FrameMark {
    int channel = 0;      // 0-15
    uint32_t frame = 0;   // 0 to 2^24 - 1
};

// Draws the mark into an 8-bit luma plane (width at least 176).
void DrawFrameMark(uint8_t *luma, int width, int height, int stride, const FrameMark &mark);
// Reads the mark back; false when the blocks do not form a valid mark.
bool ReadFrameMark(const uint8_t *luma, int width, int height, int stride, FrameMark *mark);

} // namespace recgen

#endif
