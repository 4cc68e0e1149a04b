// One line of text in the system font along the bottom edge of the picture:
// cell height 27, spacing 1, yellow, transparent background, left aligned.
//
// Threading: setText from callers' threads, draw from the decode thread.
#pragma once

#include <mutex>
#include <string>

#include "video/colour/Canvas16.h"
#include "video/osd/SystemFont.h"

namespace ql {

class OsdLine {
public:
    static constexpr size_t kMaxBytes = 1023;
    static constexpr int kCellHeight = 27;

    // False for a null text or one of 1024 bytes or more; the previous text stays.
    bool setText(const char *utf8);
    std::string text() const;
    bool empty() const;
    // The top row of the line in a picture of this height, for a line of textHeight.
    static int topFor(int pictureHeight, int textHeight);
    void draw(Canvas16 &canvas);

private:
    mutable std::mutex m_lock;
    // guarded by m_lock
    std::string m_text;
    bool m_dirty = false;
    TextMask m_mask;
};

}  // namespace ql
