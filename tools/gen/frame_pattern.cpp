/*
 * Draws and reads back a 6 x 6 grid of black and white cells in a picture's luma plane that holds
 * a 24-bit frame number, a 4-bit channel and a 4-bit check. geometryFor derives the cell size and
 * place from the picture size, so drawing and reading agree at any size. DrawFrameMark blacks out
 * the whole area, then paints the four fixed corner cells and the 32 data bits in cell order.
 * ReadFrameMark takes its white and black levels from those corners, thresholds every other cell
 * and accepts the result only when the check nibble matches.
 */
#include "gen/frame_pattern.h"

namespace recgen {
namespace {

constexpr int kDataBits = 32; // 24 frame bits, 4 channel bits, 4 check bits
constexpr uint8_t kWhite = 235;
constexpr uint8_t kBlack = 16;
constexpr int kLast = kFrameMarkCells - 1;
constexpr int kTopRight = kFrameMarkSide - 1;
constexpr int kBottomLeft = kFrameMarkCells - kFrameMarkSide;

// With six cells a side these are cells 0, 5, 30 and 35.
bool isReference(int index) { return index == 0 || index == kTopRight || index == kBottomLeft || index == kLast; }

struct Geometry {
    int cellW = 0, cellH = 0; // 0: the picture is too small
    int x0 = 0, y0 = 0;       // top-left of cell 0
};

// Cells of 1/44 of the width and 1/36 of the height (8 x 8 at 352 x 288), the
// block two cells in from the right and bottom edges, so that its place scales
// with the picture.
Geometry geometryFor(int width, int height)
{
    Geometry g;
    if (width <= 0 || height <= 0) return g;
    // Both divisions truncate, and below 4 pixels a cell (under 176 wide or 144 high) no mark is
    // placed; at 352 x 288 the 8 x 8 cells start at x 288, y 224.
    const int cw = width / 44, ch = height / 36;
    if (cw < 4 || ch < 4) return g;
    g.cellW = cw;
    g.cellH = ch;
    g.x0 = width - (kFrameMarkSide + 2) * cw;
    g.y0 = height - (kFrameMarkSide + 2) * ch;
    return g;
}

MarkRect cellOf(const Geometry &g, int index)
{
    return MarkRect{g.x0 + index % kFrameMarkSide * g.cellW, g.y0 + index / kFrameMarkSide * g.cellH, g.cellW, g.cellH};
}

uint32_t checkNibble(uint32_t frame, int channel)
{
    // XOR of the seven low nibbles of frame and channel, started from 5, so an all-black data area
    // (every bit 0) fails the check; frame 0 on channel 1 gives 5 ^ 1 = 4.
    uint32_t v = frame ^ static_cast<uint32_t>(channel) << 24;
    uint32_t c = 0x5;
    for (int i = 0; i < 7; ++i) c ^= (v >> (4 * i)) & 0xF;
    return c;
}

uint32_t packMark(const FrameMark &m)
{
    // Frame in bits 0-23, channel in 24-27, check in 28-31; frame 0 on channel 1 packs to
    // 0x41000000.
    const uint32_t frame = m.frame & 0xFFFFFF;
    const int channel = m.channel & 0xF;
    return frame | static_cast<uint32_t>(channel) << 24 | checkNibble(frame, channel) << 28;
}

void fill(uint8_t *luma, int stride, const MarkRect &r, uint8_t value)
{
    for (int row = 0; row < r.height; ++row)
        for (int col = 0; col < r.width; ++col) luma[(r.y + row) * stride + r.x + col] = value;
}

// The mean of the middle half of a cell, away from the edges that coding and
// scaling blur.
int cellMean(const uint8_t *luma, int stride, const Geometry &g, int index)
{
    const MarkRect c = cellOf(g, index);
    // For an 8 x 8 cell this averages the 4 x 4 pixels from offset 2, 16 samples.
    const int x = c.x + c.width / 4, y = c.y + c.height / 4;
    const int w = c.width / 2, h = c.height / 2;
    int sum = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) sum += luma[(y + row) * stride + x + col];
    return sum / (w * h);
}

} // namespace

MarkRect FrameMarkCell(int width, int height, int index)
{
    const Geometry g = geometryFor(width, height);
    if (g.cellW == 0 || index < 0 || index >= kFrameMarkCells) return MarkRect{};
    return cellOf(g, index);
}

MarkRect FrameMarkArea(int width, int height)
{
    const Geometry g = geometryFor(width, height);
    if (g.cellW == 0) return MarkRect{};
    const int bx = g.cellW / 4, by = g.cellH / 4;
    return MarkRect{g.x0 - bx, g.y0 - by, kFrameMarkSide * g.cellW + 2 * bx, kFrameMarkSide * g.cellH + 2 * by};
}

void DrawFrameMark(uint8_t *luma, int width, int height, int stride, const FrameMark &mark)
{
    const Geometry g = geometryFor(width, height);
    if (g.cellW == 0) return;
    // Blacking the whole area first leaves the quarter-cell dark border around the edge cells.
    fill(luma, stride, FrameMarkArea(width, height), kBlack);
    const uint32_t bits = packMark(mark);
    int bit = 0;
    for (int i = 0; i < kFrameMarkCells; ++i) {
        bool white;
        if (isReference(i))
            white = i == 0 || i == kLast;
        else
            white = (bits >> bit++) & 1;
        fill(luma, stride, cellOf(g, i), white ? kWhite : kBlack);
    }
}

bool ReadFrameMark(const uint8_t *luma, int width, int height, int stride, FrameMark *mark)
{
    const Geometry g = geometryFor(width, height);
    if (!luma || g.cellW == 0) return false;
    const int white = (cellMean(luma, stride, g, 0) + cellMean(luma, stride, g, kLast)) / 2;
    const int black = (cellMean(luma, stride, g, kTopRight) + cellMean(luma, stride, g, kBottomLeft)) / 2;
    // Drawn marks differ by 219 levels, so a blank or washed-out area, under 64 apart, is rejected
    // here; the threshold for a clean mark is 125.
    if (white - black < 64) return false;
    const int threshold = (white + black) / 2;
    uint32_t bits = 0;
    int bit = 0;
    for (int i = 0; i < kFrameMarkCells; ++i) {
        if (isReference(i)) continue;
        if (cellMean(luma, stride, g, i) > threshold) bits |= 1u << bit;
        ++bit;
    }
    static_assert(kFrameMarkCells - 4 == kDataBits, "every cell but the four references holds a bit");
    FrameMark m;
    m.frame = bits & 0xFFFFFF;
    m.channel = static_cast<int>(bits >> 24 & 0xF);
    // Any single misread cell changes one bit of the data or of the check, so the comparison
    // fails.
    if (bits >> 28 != checkNibble(m.frame, m.channel)) return false;
    *mark = m;
    return true;
}

} // namespace recgen
