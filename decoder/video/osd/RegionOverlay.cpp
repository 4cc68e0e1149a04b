/*
 * Turns a region record of at least 12 bytes into a rectangle in picture pixels and fills it on
 * the canvas. apply parses outside the lock and stores the result. draw takes a copy through
 * rect() and fills it with either a colour word or 0xFF bytes.
 */
#include "video/osd/RegionOverlay.h"

#include <algorithm>
#include <utility>

namespace ql {

bool parseRegionRecord(const uint8_t *record, size_t length, int decoderType, int channel, int pictureWidth,
                       int pictureHeight, RegionRect &out)
{
    if (!record || length < 12)
        return false;
    out = RegionRect{};
    // Bytes 0 and 1 form a little-endian channel mask. A channel outside 0-15, or one whose bit is
    // clear, yields an empty rectangle but still returns true, so apply then clears the stored
    // rectangle.
    const unsigned mask = record[0] | (record[1] << 8);
    if (channel < 0 || channel > 15 || !(mask & (1u << channel)))
        return true;
    int x1 = record[4];
    int y1 = record[8];
    // For decoder type 1 the far corner is read from other offsets; the swaps that follow accept
    // corners in either order.
    int x2 = decoderType == 1 ? record[5] : record[7];
    int y2 = decoderType == 1 ? record[10] : record[11];
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Record values are grid units. Type 1 scales each axis by 6 or 12 from that axis's own size;
    // other types scale both axes by 12 or 24 from the width. For example, type 2 on a 704-wide
    // picture with x from 2 to 10 gives left 48 and right 240.
    int unitX, unitY;
    if (decoderType == 1) {
        unitY = pictureHeight <= 400 ? 6 : 12;
        unitX = pictureWidth <= 400 ? 6 : 12;
    } else {
        unitX = unitY = pictureWidth > 400 ? 24 : 12;
    }
    out = RegionRect{x1 * unitX, y1 * unitY, x2 * unitX, y2 * unitY};
    // Edges are clamped to the last row and column, so a fill stops one pixel short of the far
    // edges; pictures of 9 pixels or fewer on a side skip the clamp.
    if (pictureWidth > 9 && pictureHeight > 9) {
        out.left = std::min(out.left, pictureWidth - 1);
        out.right = std::min(out.right, pictureWidth - 1);
        out.top = std::min(out.top, pictureHeight - 1);
        out.bottom = std::min(out.bottom, pictureHeight - 1);
    }
    return true;
}

bool RegionOverlay::apply(const uint8_t *record, size_t length, int decoderType, int channel, int pictureWidth,
                          int pictureHeight)
{
    RegionRect rect;
    if (!parseRegionRecord(record, length, decoderType, channel, pictureWidth, pictureHeight, rect))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_rect = rect;
    return true;
}

void RegionOverlay::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rect = RegionRect{};
}

RegionRect RegionOverlay::rect() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rect;
}

void RegionOverlay::draw(Canvas16 &canvas, bool yuvPath) const
{
    const RegionRect r = rect();
    if (r.empty())
        return;
    // Right and bottom are exclusive, so the width and height are plain differences.
    const PictureRect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
    if (yuvPath)
        canvas.fillWord(area, kSurfaceFill);
    else
        canvas.fillBytes(area, 0xFF);
}

}  // namespace ql
