// The text a recorder stamps into its pictures (camera name, date and time):
// white glyphs of the library's 8 x 16 bitmap font with a dark outline, scaled
// with the picture. A stamp keeps its last text drawn, so a text that stays the
// same is not laid out again.
#ifndef ORX_GEN_PICTURE_STAMP_H
#define ORX_GEN_PICTURE_STAMP_H

#include "gen/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recgen {

class PictureStamp {
public:
    // scale: the size of one font pixel in picture pixels (1 or more).
    explicit PictureStamp(int scale);
    // Draws text with its top-left corner at (x, y), clipped to the picture.
    void Draw(const Canvas &canvas, int x, int y, const std::string &text);
    int Height() const { return 16 * m_scale + 2 * m_outline; }
    int Width(const std::string &text) const { return static_cast<int>(text.size()) * 8 * m_scale + 2 * m_outline; }

private:
    void Layout(const std::string &text);

    int m_scale, m_outline;
    std::string m_text;
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_mask; // 0 nothing, 1 outline, 2 glyph
};

// The picture's time as a recorder stamps it: "YYYY-MM-DD hh:mm:ss".
std::string StampTime(int64_t unixSeconds);

} // namespace recgen

#endif
