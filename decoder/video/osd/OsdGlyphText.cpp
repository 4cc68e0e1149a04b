/*
 * Keeps up to 16 glyph records built from UTF-8 text and draws them on a 16-bit canvas. set
 * converts the text to glyph codes, copies each glyph's bitmap out of the fonts and swaps the
 * whole record array in under the lock. draw, also under the lock, samples the background at each
 * glyph's centre and updates that glyph's stored colour through nextColour, so the colour carries
 * over from frame to frame until set or clear replaces the records.
 */
#include "video/osd/OsdGlyphText.h"

#include <cstring>
#include <vector>

#include "video/osd/Gb2312.h"

namespace ql {

bool OsdGlyphText::set(const char *utf8, int position, int colour, const BitmapFonts &fonts)
{
    if (!utf8 || position < 0 || position > 3 || colour < 0 || colour > 255)
        return false;
    // Asking for one code more than fits lets a 17th character mark the text as too long without
    // converting the rest.
    const std::vector<GlyphCode> codes = utf8ToGlyphCodes(utf8, kMaxCharacters + 1);
    if (codes.size() > kMaxCharacters)
        return false;
    // Records start zeroed, so colour 0 makes draw choose each colour automatically; a character
    // with no glyph in either font keeps an empty bitmap that draws nothing but still takes a
    // narrow cell.
    std::array<GlyphRecord, kMaxCharacters> records{};
    for (size_t i = 0; i < codes.size(); ++i) {
        GlyphRecord &r = records[i];
        const uint8_t *glyph = codes[i].wide ? fonts.wideGlyph(codes[i].b1, codes[i].b2) : nullptr;
        if (glyph) {
            r.wide = 1;
            std::memcpy(r.bitmap, glyph, 32);
            continue;
        }
        // A wide code whose pair has no wide glyph falls back to the narrow '?'.
        const uint8_t *narrow = fonts.narrowGlyph(codes[i].wide ? '?' : codes[i].b1);
        if (narrow)
            std::memcpy(r.bitmap, narrow, 16);
    }
    // The records are built before the lock is taken, so draw waits only for the copy.
    std::lock_guard<std::mutex> lock(m_lock);
    m_records = records;
    m_count = static_cast<int>(codes.size());
    m_colourValue = colour;
    m_position = position;
    m_enabled = true;
    return true;
}

void OsdGlyphText::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_enabled = false;
    m_count = 0;
    m_records = {};
}

bool OsdGlyphText::enabled() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_enabled;
}

int OsdGlyphText::count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

int OsdGlyphText::position() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_position;
}

GlyphRecord OsdGlyphText::record(int index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return index >= 0 && index < kMaxCharacters ? m_records[index] : GlyphRecord{};
}

// Values below 0x8081 favour kLight and values above it favour kDark, but a colour already chosen
// switches only past a wider margin. With kDark, v = 0x7000 keeps kDark and only v below 0x6080
// gives kLight; with kLight, only v above 0xA080 gives kDark. A current of 0 always takes the side
// v lies on.
uint16_t OsdGlyphText::nextColour(uint16_t current, uint16_t v)
{
    if (v < 0x8081) {
        if (current == 0 || (current == kDark && v < 0x6080))
            return kLight;
    } else if (current == 0 || (current == kLight && v > 0xA080)) {
        return kDark;
    }
    return current;
}

namespace {
// Each bitmap row is one byte (narrow) or two bytes (wide), with the most significant bit
// leftmost; only set bits are written, so the canvas shows through elsewhere.
void drawGlyph(Canvas16 &canvas, const uint8_t *bitmap, bool wide, int x, int y, uint16_t word)
{
    const int bytesPerRow = wide ? 2 : 1;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 8 * bytesPerRow; ++col) {
            const uint8_t bits = bitmap[row * bytesPerRow + col / 8];
            if (bits & (0x80 >> (col % 8)))
                canvas.putWord(x + col, y + row, word);
        }
    }
}
}  // namespace

void OsdGlyphText::draw(Canvas16 &canvas)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_enabled || m_count == 0)
        return;
    const int w = canvas.width();
    const int h = canvas.height();
    int x = 5;
    int y = 5;
    // Positions 1 and 3 right-align: with a width of 704 and 4 characters, x = 704 - 32.5, which
    // truncates to 671. Positions 2 and 3 start 20 rows above the vertical middle.
    if (m_position == 1 || m_position == 3)
        x = static_cast<int>(w - m_count * 8.125);
    if (m_position >= 2)
        y = h / 2 - 20;
    for (int i = 0; i < m_count; ++i) {
        GlyphRecord &r = m_records[i];
        const bool wide = r.wide != 0;
        // The sample point is the glyph's centre, read before this glyph is drawn.
        const int sx = x + (wide ? 8 : 4);
        const int sy = y + 8;
        // Outside the canvas the colour stays as it was; a record still at 0 is then skipped.
        if (canvas.contains(sx, sy))
            r.colour = nextColour(r.colour, canvas.sampleWord(sx, sy));
        if (r.colour != 0)
            drawGlyph(canvas, r.bitmap, wide, x, y, r.colour);
        x += wide ? 16 : 8;
    }
}

// Each byte takes an 8-pixel cell whether or not it has a glyph, so the returned width is 8 times
// the byte length.
int drawNarrowText(Canvas16 &canvas, const BitmapFonts &fonts, int x, int y, const std::string &text,
                   uint16_t word)
{
    int advance = 0;
    for (unsigned char c : text) {
        if (const uint8_t *glyph = fonts.narrowGlyph(c))
            drawGlyph(canvas, glyph, false, x + advance, y, word);
        advance += 8;
    }
    return advance;
}

}  // namespace ql
