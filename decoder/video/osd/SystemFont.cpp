/*
 * Finds one scalable font through fontconfig and opens it with FreeType once, in a singleton built
 * on first use. It renders lines of code points into 8-bit coverage masks. The face stays null
 * when no font is found or the font cannot be opened, and render then fails with an empty mask.
 * render holds the instance's lock for the whole call, because each call resizes the one face and
 * loads into its glyph slot.
 */
#include "video/osd/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "ql/platform.h"

namespace ql {

namespace {
// A scalable font covering Chinese, as fontconfig ranks them.
std::string findCjkFont(int &index)
{
    std::string path;
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return path;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>("zh-cn"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects the pattern to have had both config and default substitutions applied
    // first.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(config, pattern, &result)) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char *>(file);
        // A match without an index uses the first face in the file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        // The path is copied before the match is destroyed, because file points into the match.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}
}  // namespace

SystemFont::SystemFont()
{
    int index = 0;
    m_path = findCjkFont(index);
    FT_Library library = nullptr;
    // Without a path or library, both handles stay null; if only the face fails, the library is
    // kept and the destructor frees it.
    if (m_path.empty() || FT_Init_FreeType(&library) != 0) {
        ql_trace("SystemFont: no font for the text line");
        return;
    }
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, m_path.c_str(), index, &face) != 0) {
        ql_trace("SystemFont: cannot open %s", m_path.c_str());
        return;
    }
    m_face = face;
}

SystemFont::~SystemFont()
{
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

SystemFont &SystemFont::instance()
{
    // Built on first use; since C++11, initialisation of a function-local static is thread-safe.
    static SystemFont font;
    return font;
}

bool SystemFont::render(const std::u32string &text, int cellHeight, int spacing, TextMask &mask)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Reset first, so every failure returns an empty mask that callers treat as nothing to draw.
    mask = TextMask{};
    if (!m_face)
        return false;
    auto face = static_cast<FT_Face>(m_face);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType sizes are 26.6 fixed point, hence the shift by 6; a cell request makes ascender
    // plus descender come to cellHeight pixels.
    request.height = static_cast<FT_Long>(cellHeight) << 6;
    if (FT_Request_Size(face, &request) != 0)
        return false;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType's descender is negative, so negating it gives a positive depth; the mask is at
    // least one row high.
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    mask.height = std::max(ascender + descender, 1);

    // First pass: the line's width.
    int width = 0;
    // Loading without rendering only measures. spacing is added even for a character that fails to
    // load: three characters with advance 14 and spacing 1 give 45.
    for (char32_t c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            width += static_cast<int>(face->glyph->advance.x >> 6);
        width += spacing;
    }
    // The clamp bounds the mask at 16384 columns however long the text is.
    mask.width = std::clamp(width, 0, 16384);
    mask.alpha.assign(static_cast<size_t>(mask.width) * mask.height, 0);

    int pen = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap &bm = face->glyph->bitmap;
            const int left = pen + face->glyph->bitmap_left;
            // bitmap_top counts upward from the baseline, which lies ascender rows below the
            // mask's top row.
            const int top = ascender - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int y = top + static_cast<int>(row);
                if (y < 0 || y >= mask.height)
                    continue;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = left + static_cast<int>(col);
                    if (x < 0 || x >= mask.width)
                        continue;
                    uint8_t &dst = mask.alpha[static_cast<size_t>(y) * mask.width + x];
                    // Where glyphs overlap, the stronger coverage wins instead of the later glyph
                    // overwriting the earlier one.
                    dst = std::max(dst, bm.buffer[row * bm.pitch + col]);
                }
            }
            pen += static_cast<int>(face->glyph->advance.x >> 6);
        }
        pen += spacing;
    }
    return true;
}

std::u32string decodeUtf8(const std::string &text)
{
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The lead byte gives the length and its payload bits, and each continuation byte adds six
        // bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<uint8_t>(text[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // A bad sequence gives U+FFFD and moves on one byte, so the next lead byte is tried.
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace ql
