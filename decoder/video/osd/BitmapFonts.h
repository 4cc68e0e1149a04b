// The two bitmap fonts of the glyph text: 256 narrow 8x16 glyphs (16 bytes each)
// and the GB2312 16x16 set (8363 glyphs of 32 bytes). Rows run from the top, most
// significant bit leftmost.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ql {

struct BitmapFonts {
    const uint8_t *narrow = nullptr;  // resource 101
    size_t narrowSize = 0;
    const uint8_t *wide = nullptr;    // resource 102
    size_t wideSize = 0;

    static constexpr int kWideGlyphs = 8363;

    // The 16 bytes of narrow glyph c, or null.
    const uint8_t *narrowGlyph(uint8_t c) const
    {
        return narrow && narrowSize >= (size_t(c) + 1) * 16 ? narrow + size_t(c) * 16 : nullptr;
    }
    // The 32 bytes of GB2312 glyph (b1, b2), or null outside lead A1-F7, trail A1-FE
    // and the font's glyph count.
    const uint8_t *wideGlyph(uint8_t b1, uint8_t b2) const
    {
        if (!wide || b1 < 0xA1 || b1 > 0xF7 || b2 < 0xA1 || b2 > 0xFE)
            return nullptr;
        const size_t index = size_t(b1 - 0xA1) * 94 + size_t(b2 - 0xA1);
        if (index >= kWideGlyphs || wideSize < (index + 1) * 32)
            return nullptr;
        return wide + index * 32;
    }
};

// The library's two fonts as loaded (null glyph tables before the library is loaded).
BitmapFonts GlyphFonts();

}  // namespace ql
