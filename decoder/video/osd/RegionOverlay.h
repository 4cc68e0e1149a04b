// The filled rectangle taken from the stream's region records.
//
// Threading: records arrive and the rectangle is drawn on the decode thread;
// callers may read or clear it from other threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "video/colour/Canvas16.h"

namespace ql {

// Edges in picture pixels; right and bottom are exclusive when filling.
struct RegionRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const RegionRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The rectangle a region record asks for on a decoder of this type and channel,
// or an empty one when the channel's bit is clear. False for a record too short
// to hold its fields.
bool parseRegionRecord(const uint8_t *record, size_t length, int decoderType, int channel, int pictureWidth,
                       int pictureHeight, RegionRect &out);

class RegionOverlay {
public:
    static constexpr uint16_t kSurfaceFill = 0xF080;

    // Applies one record; an invalid record is ignored and the rectangle stays.
    bool apply(const uint8_t *record, size_t length, int decoderType, int channel, int pictureWidth,
               int pictureHeight);
    void clear();
    RegionRect rect() const;
    // yuvPath: colour-fills with 0xF080; otherwise fills the rows with 0xFF bytes.
    void draw(Canvas16 &canvas, bool yuvPath) const;

private:
    mutable std::mutex m_lock;
    RegionRect m_rect;  // guarded by m_lock
};

}  // namespace ql
