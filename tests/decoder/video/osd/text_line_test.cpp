/*
 * Checks the bottom text line: its 1023-byte text limit, where it is placed for a given picture
 * and text height, drawing UTF-8 text with a CJK system font into a UYVY picture, and UTF-8
 * decoding. The drawing test needs a CJK font installed. It measures the rendered mask first, so
 * the expected band matches whatever font is present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/osd/OsdLine.h"
#include "video/osd/SystemFont.h"

TEST(OsdLine, AcceptsTextsUnder1024Bytes)
{
    ql::OsdLine line;
    EXPECT_FALSE(line.setText(nullptr));
    EXPECT_TRUE(line.setText(std::string(1023, 'a').c_str()));
    EXPECT_FALSE(line.setText(std::string(1024, 'b').c_str()));
    // The rejected 1024-byte text leaves the previous one in place.
    EXPECT_EQ(line.text(), std::string(1023, 'a'));
}

TEST(OsdLine, PlacementRule)
{
    // For 288 and 400 lines the text sits flush with the bottom (288 - 27 = 261); 576 lines place
    // it 43 rows above the bottom.
    EXPECT_EQ(ql::OsdLine::topFor(288, 27), 261);
    EXPECT_EQ(ql::OsdLine::topFor(400, 27), 373);
    EXPECT_EQ(ql::OsdLine::topFor(576, 27), 576 - (40 + 3));
}

TEST(OsdLine, DrawsYellowCjkTextAlongTheBottom)
{
    ASSERT_TRUE(ql::SystemFont::instance().available()) << "no CJK system font";
    ql::TextMask mask;
    ASSERT_TRUE(ql::SystemFont::instance().render(ql::decodeUtf8(u8"中文"), 27, 1, mask));
    int covered = 0;
    for (uint8_t a : mask.alpha)
        covered += a > 128;
    EXPECT_GT(covered, 50);  // the font has the glyphs, not empty boxes
    EXPECT_GE(mask.height, 25);
    EXPECT_LE(mask.height, 29);

    for (int h : {288, 576}) {
        SCOPED_TRACE(h);
        const int w = 352;
        std::vector<uint8_t> pixels(size_t(w) * h * 2);
        for (size_t i = 0; i < pixels.size(); i += 2) {
            pixels[i] = 0x80;
            pixels[i + 1] = 0x10;
        }
        ql::OsdLine line;
        ASSERT_TRUE(line.setText(u8"2026-12-13 08:00:00 车速 60"));
        ql::Canvas16 canvas(pixels.data(), w, h, w * 2, ql::PixelFormat::Uyvy);
        line.draw(canvas);
        const int top = ql::OsdLine::topFor(h, mask.height);
        int inside = 0, outside = 0, yellowish = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t luma = pixels[(size_t(y) * w + x) * 2 + 1];
                if (luma < 0x40)
                    continue;
                (y >= top && y < top + mask.height ? inside : outside)++;
                // UYVY pairs share chroma, and U is the first byte of a pair, hence the even
                // column. Yellow has high luma and low U.
                const uint8_t u = pixels[(size_t(y) * w + (x & ~1)) * 2];
                yellowish += luma > 150 && u < 90;
            }
        EXPECT_GT(inside, 200);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(yellowish, 50);
    }
}

TEST(OsdLine, Utf8DecodingReplacesMalformedBytes)
{
    EXPECT_EQ(ql::decodeUtf8(u8"a中"), std::u32string(U"a中"));
    EXPECT_EQ(ql::decodeUtf8("\xFF" "b"), std::u32string(U"\uFFFDb"));
    // Each byte of the truncated two-byte prefix becomes its own U+FFFD.
    EXPECT_EQ(ql::decodeUtf8("\xE4\xB8"), std::u32string(U"\uFFFD\uFFFD"));
}
