#include "gen/frame_pattern.h"

namespace recgen {
namespace {

constexpr int kDataBits = 32;      // 24 frame bits, 4 channel bits, 4 check bits
constexpr int kBlocks = 2 + kDataBits; // a white and a black reference block first
constexpr uint8_t kWhite = 235;
constexpr uint8_t kBlack = 16;

struct Geometry {
    int block; // block width; blocks are twice as tall
    int x0, y0;
};

Geometry geometryFor(int width) { return Geometry{width / 44, width / 44, width / 44}; }

uint32_t checkNibble(uint32_t frame, int channel)
{
    uint32_t v = frame ^ static_cast<uint32_t>(channel) << 24;
    uint32_t c = 0x5;
    for (int i = 0; i < 7; ++i) c ^= (v >> (4 * i)) & 0xF;
    return c;
}

uint32_t packMark(const FrameMark &m)
{
    const uint32_t frame = m.frame & 0xFFFFFF;
    const int channel = m.channel & 0xF;
    return frame | static_cast<uint32_t>(channel) << 24 | checkNibble(frame, channel) << 28;
}

void fillBlock(uint8_t *luma, int stride, const Geometry &g, int index, uint8_t value)
{
    const int x = g.x0 + index * g.block;
    for (int row = 0; row < 2 * g.block; ++row)
        for (int col = 0; col < g.block; ++col) luma[(g.y0 + row) * stride + x + col] = value;
}

int blockMean(const uint8_t *luma, int stride, const Geometry &g, int index)
{
    const int x = g.x0 + index * g.block + g.block / 4;
    const int y = g.y0 + g.block / 2;
    const int w = g.block / 2, h = g.block;
    int sum = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) sum += luma[(y + row) * stride + x + col];
    return sum / (w * h);
}

bool fits(int width, int height, const Geometry &g)
{
    return g.block >= 4 && g.x0 + kBlocks * g.block <= width && g.y0 + 2 * g.block <= height;
}

} // namespace

void DrawFrameMark(uint8_t *luma, int width, int height, int stride, const FrameMark &mark)
{
    const Geometry g = geometryFor(width);
    if (!fits(width, height, g)) return;
    const uint32_t bits = packMark(mark);
    fillBlock(luma, stride, g, 0, kWhite);
    fillBlock(luma, stride, g, 1, kBlack);
    for (int i = 0; i < kDataBits; ++i) fillBlock(luma, stride, g, 2 + i, (bits >> i) & 1 ? kWhite : kBlack);
}

bool ReadFrameMark(const uint8_t *luma, int width, int height, int stride, FrameMark *mark)
{
    const Geometry g = geometryFor(width);
    if (!luma || !fits(width, height, g)) return false;
    const int white = blockMean(luma, stride, g, 0);
    const int black = blockMean(luma, stride, g, 1);
    if (white - black < 64) return false;
    const int threshold = (white + black) / 2;
    uint32_t bits = 0;
    for (int i = 0; i < kDataBits; ++i)
        if (blockMean(luma, stride, g, 2 + i) > threshold) bits |= 1u << i;
    FrameMark m;
    m.frame = bits & 0xFFFFFF;
    m.channel = static_cast<int>(bits >> 24 & 0xF);
    if (bits >> 28 != checkNibble(m.frame, m.channel)) return false;
    *mark = m;
    return true;
}

} // namespace recgen
