// Up to 16 characters drawn from the bitmap fonts at one of four positions, with
// an automatic colour that follows the background with hysteresis.
//
// Threading: set/clear come from callers' threads and draw from the decode
// thread; the object's own lock guards the records.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "video/colour/Canvas16.h"
#include "video/osd/BitmapFonts.h"

namespace ql {

struct GlyphRecord {
    uint8_t wide = 0;  // 0: 8x16 glyph, else 16x16
    uint8_t bitmap[32] = {};
    uint16_t colour = 0;  // 16-bit pixel value; 0 = choose automatically
};

class OsdGlyphText {
public:
    static constexpr int kMaxCharacters = 16;
    static constexpr uint16_t kLight = 0xF080;
    static constexpr uint16_t kDark = 0x1080;

    // Enables the text (UTF-8, at most 16 characters). False for a position above
    // 3, a null or too long text, or a colour outside 0-255; the previous text stays.
    bool set(const char *utf8, int position, int colour, const BitmapFonts &fonts);
    void clear();
    bool enabled() const;
    int count() const;
    int position() const;
    GlyphRecord record(int index) const;

    // Draws the enabled text, choosing automatic colours from the background.
    void draw(Canvas16 &canvas);

    // The next automatic colour for a background word v.
    static uint16_t nextColour(uint16_t current, uint16_t background);

private:
    mutable std::mutex m_lock;
    // guarded by m_lock
    bool m_enabled = false;
    int m_count = 0;
    int m_colourValue = 0;
    int m_position = 0;
    std::array<GlyphRecord, kMaxCharacters> m_records{};
};

// Draws narrow glyphs of single-byte text with one colour word; returns the width.
int drawNarrowText(Canvas16 &canvas, const BitmapFonts &fonts, int x, int y, const std::string &text,
                   uint16_t word);

}  // namespace ql
