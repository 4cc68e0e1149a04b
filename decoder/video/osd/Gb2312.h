// UTF-8 text split into the glyph codes of the bitmap fonts: ASCII stays a
// single byte, anything else becomes its GB2312 byte pair through iconv, and a
// character without one (or malformed UTF-8) becomes '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ql {

struct GlyphCode {
    bool wide = false;
    uint8_t b1 = '?';
    uint8_t b2 = 0;
};

// Stops after maxCodes codes.
std::vector<GlyphCode> utf8ToGlyphCodes(const char *utf8, size_t maxCodes);

}  // namespace ql
