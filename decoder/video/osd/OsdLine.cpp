/*
 * Keeps one line of text and draws it in yellow along the bottom of the canvas. setText marks the
 * line dirty only when the text changes. draw re-renders the coverage mask through the system font
 * only while the line is dirty, so unchanged text reuses the last mask.
 */
#include "video/osd/OsdLine.h"

#include <cstring>

namespace ql {

bool OsdLine::setText(const char *utf8)
{
    // strnlen stops after 1024 bytes, so a huge buffer is not scanned to its end.
    if (!utf8 || strnlen(utf8, kMaxBytes + 1) > kMaxBytes)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_text != utf8) {
        m_text = utf8;
        m_dirty = true;
    }
    return true;
}

std::string OsdLine::text() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_text;
}

bool OsdLine::empty() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_text.empty();
}

// Pictures of up to 400 rows put the line flush with the bottom; taller ones raise it by half a
// line plus 3: height 576 with a 27-row mask gives 576 - (40 + 3) = 533, while height 288 gives
// 261.
int OsdLine::topFor(int pictureHeight, int textHeight)
{
    return pictureHeight <= 400 ? pictureHeight - textHeight : pictureHeight - (textHeight * 3 / 2 + 3);
}

void OsdLine::draw(Canvas16 &canvas)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_text.empty())
        return;
    if (m_dirty) {
        SystemFont::instance().render(decodeUtf8(m_text), kCellHeight, 1, m_mask);
        m_dirty = false;
    }
    // A failed render leaves an empty mask, which draws nothing.
    if (m_mask.width == 0)
        return;
    const int top = topFor(canvas.height(), m_mask.height);
    for (int row = 0; row < m_mask.height; ++row) {
        const uint8_t *a = m_mask.alpha.data() + static_cast<size_t>(row) * m_mask.width;
        for (int col = 0; col < m_mask.width && col < canvas.width(); ++col)
            if (a[col])
                canvas.blendRgb(col, top + row, 255, 255, 0, a[col]);
    }
}

}  // namespace ql
