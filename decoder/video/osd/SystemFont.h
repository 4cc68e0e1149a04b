// The system font of the text line: a CJK-capable scalable font found through
// fontconfig, rendered with FreeType into coverage masks.
//
// Threading: render() may be called from any thread; calls are serialised.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ql {

struct TextMask {
    int width = 0;
    int height = 0;               // the font's cell height
    std::vector<uint8_t> alpha;   // width x height coverage
};

class SystemFont {
public:
    static SystemFont &instance();
    ~SystemFont();
    SystemFont(const SystemFont &) = delete;
    SystemFont &operator=(const SystemFont &) = delete;

    bool available() const { return m_face != nullptr; }
    const std::string &path() const { return m_path; }
    // Renders one line at the given cell height with `spacing` extra pixels after
    // each character. Returns false when no font is available.
    bool render(const std::u32string &text, int cellHeight, int spacing, TextMask &mask);

private:
    SystemFont();

    std::mutex m_lock;
    void *m_library = nullptr;  // FT_Library
    void *m_face = nullptr;     // FT_Face
    std::string m_path;
};

// Decodes UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string &text);

}  // namespace ql
