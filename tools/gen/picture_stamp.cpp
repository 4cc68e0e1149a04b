/*
 * Renders a text line as a cached mask of glyph and outline pixels and paints it into a YUV
 * picture. Layout turns each character's 8 x 16 bitmap into scale x scale blocks inside an outline
 * margin and then marks the outline around them. Draw reuses that mask until the text changes.
 * StampTime formats a Unix time as date-and-time text.
 */
#include "gen/picture_stamp.h"

#include "recording/PlayTime.h"
#include "support/Resources.h"

#include <algorithm>
#include <cstdio>

namespace recgen {
namespace {

constexpr Yuv kText = Rgb(248, 248, 248);
constexpr Yuv kOutline = Rgb(12, 12, 12);

// The narrow glyphs (resource 101 of the decoder library, from GNU Unifont).
const uint8_t *glyph(unsigned char c)
{
    // Looked up once and kept. Each character takes 16 bytes, one per glyph row, so the check
    // rejects a missing resource and characters past its end.
    static const ql::ResourceEntry *font = ql::FindResource("BINARY", 101);
    if (!font || font->size < (size_t(c) + 1) * 16) return nullptr;
    return font->data + size_t(c) * 16;
}

} // namespace

// Both are clamped to 1, so the outline is as many picture pixels wide as one font pixel.
PictureStamp::PictureStamp(int scale) : m_scale(std::max(scale, 1)), m_outline(std::max(scale, 1)) {}

void PictureStamp::Layout(const std::string &text)
{
    m_text = text;
    m_width = Width(text);
    m_height = Height();
    m_mask.assign(static_cast<size_t>(m_width) * m_height, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t *bits = glyph(static_cast<unsigned char>(text[i]));
        if (!bits) continue;
        for (int gy = 0; gy < 16; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                // Bit 7 of each row byte is the leftmost column.
                if (!(bits[gy] & (0x80 >> gx))) continue;
                // Example: scale 2 gives outline 2, so column 0 of the third character (i = 2)
                // starts at x0 = 2 + 16 * 2 = 34.
                const int x0 = m_outline + (static_cast<int>(i) * 8 + gx) * m_scale, y0 = m_outline + gy * m_scale;
                for (int dy = 0; dy < m_scale; ++dy)
                    std::fill_n(m_mask.begin() + (y0 + dy) * m_width + x0, m_scale, uint8_t{2});
            }
    }
    // The outline: every pixel within m_outline of a glyph pixel, found by
    // widening the glyphs along the rows and then along the columns.
    std::vector<uint8_t> wide(m_mask.size(), 0);
    for (int row = 0; row < m_height; ++row)
        for (int x = 0; x < m_width; ++x)
            if (m_mask[row * m_width + x] == 2)
                for (int d = std::max(0, x - m_outline); d <= std::min(m_width - 1, x + m_outline); ++d)
                    wide[row * m_width + d] = 1;
    // The two passes mark a square neighbourhood as outline, reaching m_outline pixels in both
    // directions. Glyph pixels stay 2.
    for (int row = 0; row < m_height; ++row)
        for (int x = 0; x < m_width; ++x)
            if (wide[row * m_width + x])
                for (int d = std::max(0, row - m_outline); d <= std::min(m_height - 1, row + m_outline); ++d)
                    if (m_mask[d * m_width + x] == 0) m_mask[d * m_width + x] = 1;
}

void PictureStamp::Draw(const Canvas &canvas, int x, int y, const std::string &text)
{
    if (text != m_text || m_mask.empty()) Layout(text);
    for (int row = 0; row < m_height; ++row) {
        const int py = y + row;
        if (py < 0 || py >= canvas.height) continue;
        for (int col = 0; col < m_width; ++col) {
            const int px = x + col;
            const uint8_t m = m_mask[row * m_width + col];
            if (m == 0 || px < 0 || px >= canvas.width) continue;
            canvas.y[py * canvas.strideY + px] = m == 2 ? kText.y : kOutline.y;
            // Chroma is shared by each 2 x 2 block, so a marked pixel also greys the unmarked
            // pixels in its block.
            canvas.u[py / 2 * canvas.strideUV + px / 2] = 128;
            canvas.v[py / 2 * canvas.strideUV + px / 2] = 128;
        }
    }
}

std::string StampTime(int64_t unixSeconds)
{
    const PlayTime t = PlayTimeFromSeconds(unixSeconds);
    char text[32];
    // The 19 characters fit the 32-byte buffer, and snprintf truncates rather than overflows if a
    // field is wider.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

} // namespace recgen
