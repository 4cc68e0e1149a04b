// The machine-readable mark every generated picture carries: a compact square of
// 6 x 6 black and white cells in the bottom-right corner holding the channel and
// frame number, large enough to survive compression and scaling. Its place and
// cell size follow the picture's width and height, so a picture scaled to any
// size still holds it where FrameMarkCell says. Drawn into and read from the
// luma plane.
#ifndef ORX_GEN_FRAME_PATTERN_H
#define ORX_GEN_FRAME_PATTERN_H

#include <cstdint>

namespace recgen {

struct FrameMark {
    int channel = 0;      // 0-15
    uint32_t frame = 0;   // 0 to 2^24 - 1
};

struct MarkRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Cells per side of the mark, and the cells in all: four corner reference cells
// (white top-left and bottom-right, black top-right and bottom-left) and 32 data
// cells row by row between them.
constexpr int kFrameMarkSide = 6;
constexpr int kFrameMarkCells = kFrameMarkSide * kFrameMarkSide;

// Where cell `index` (0 to kFrameMarkCells - 1, row by row) of the mark lies in
// a picture of that size; an empty rectangle when the picture is too small to
// hold a mark (below 176 x 144).
MarkRect FrameMarkCell(int width, int height, int index);
// The whole mark, cells and the dark frame around them.
MarkRect FrameMarkArea(int width, int height);

// Draws the mark into an 8-bit luma plane (nothing when the picture is too small).
void DrawFrameMark(uint8_t *luma, int width, int height, int stride, const FrameMark &mark);
// Reads the mark back; false when the cells do not form a valid mark.
bool ReadFrameMark(const uint8_t *luma, int width, int height, int stride, FrameMark *mark);

} // namespace recgen

#endif
