/*
 * Exercises the glyph-based on-screen text: placing fixed bitmap glyphs at four corner positions,
 * mixing GB2312 wide glyphs with narrow ones, converting UTF-8 to glyph codes, rejecting bad
 * arguments, choosing light or dark text with hysteresis, and clipping at the picture edges. A
 * local UyvyPicture owns the pixel buffer and reads one pixel back as a 16-bit word, so a grey
 * background of luma 0x10 reads as 0x1080. The synthetic TestFonts supply the glyph bitmaps, which
 * makes each lit pixel predictable from the character code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VideoTestSupport.h"
#include "video/osd/Gb2312.h"
#include "video/osd/OsdGlyphText.h"

using namespace qltest;

namespace {
// Owns a width x height UYVY buffer, two bytes a pixel, with neutral chroma 0x80 in the first byte
// and luma in the second. canvas() borrows the buffer, so the picture must outlive the canvas.
struct UyvyPicture {
    int w, h;
    std::vector<uint8_t> bytes;
    UyvyPicture(int width, int height, uint8_t luma) : w(width), h(height), bytes(size_t(width) * height * 2)
    {
        fill(luma);
    }
    void fill(uint8_t luma)
    {
        for (size_t i = 0; i < bytes.size(); i += 2) {
            bytes[i] = 0x80;
            bytes[i + 1] = luma;
        }
    }
    ql::Canvas16 canvas() { return ql::Canvas16(bytes.data(), w, h, w * 2, ql::PixelFormat::Uyvy); }
    uint16_t word(int x, int y) const
    {
        const uint8_t *p = bytes.data() + (size_t(y) * w + x) * 2;
        // Little-endian word of the pixel: chroma in the low byte, luma in the high one.
        return uint16_t(p[0] | (p[1] << 8));
    }
};
}  // namespace

TEST(OsdGlyphText, GlyphPixelsAtEachPositionCode)
{
    TestFonts fonts;
    struct Case {
        int position, x, y;
    };
    // 352x288, two characters: x = 352 - 2 x 8.125 = 335 for codes 1 and 3, y = 144 - 20 for 2 and 3.
    const Case cases[] = {{0, 5, 5}, {1, 335, 5}, {2, 5, 124}, {3, 335, 124}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        UyvyPicture picture(352, 288, 0x10);
        ql::OsdGlyphText text;
        // The third argument is accepted from 0 to 255, as ArgumentChecksKeepThePreviousText
        // shows.
        ASSERT_TRUE(text.set("AB", c.position, 7, fonts.fonts()));
        ql::Canvas16 canvas = picture.canvas();
        text.draw(canvas);
        // Narrow glyph 'A' (0x41): bits 1 and 7 of every row; 'B' (0x42): bits 1 and 6.
        for (int row = 0; row < 16; ++row) {
            EXPECT_EQ(picture.word(c.x + 1, c.y + row), ql::OsdGlyphText::kLight);
            EXPECT_EQ(picture.word(c.x + 7, c.y + row), ql::OsdGlyphText::kLight);
            EXPECT_EQ(picture.word(c.x + 0, c.y + row), 0x1080);
            EXPECT_EQ(picture.word(c.x + 8 + 1, c.y + row), ql::OsdGlyphText::kLight);
            EXPECT_EQ(picture.word(c.x + 8 + 6, c.y + row), ql::OsdGlyphText::kLight);
            EXPECT_EQ(picture.word(c.x + 8 + 7, c.y + row), 0x1080);
        }
        EXPECT_EQ(picture.word(c.x + 1, c.y + 16), 0x1080);
        EXPECT_EQ(picture.word(c.x + 1, c.y - 1), 0x1080);
    }
}

TEST(OsdGlyphText, WideCharactersComeFromTheGb2312Font)
{
    TestFonts fonts;
    UyvyPicture picture(352, 288, 0x10);
    ql::OsdGlyphText text;
    // 中 maps to one wide record and A to a narrow one; position 0 starts drawing at (5, 5).
    ASSERT_TRUE(text.set(u8"中A", 0, 0, fonts.fonts()));
    EXPECT_EQ(text.count(), 2);
    EXPECT_EQ(text.record(0).wide, 1);
    EXPECT_EQ(text.record(1).wide, 0);
    ql::Canvas16 canvas = picture.canvas();
    text.draw(canvas);
    // Test wide glyphs are solid, so the glyph's whole bottom row, columns 5 to 20 of row 20, is
    // lit.
    for (int x = 5; x < 21; ++x)
        EXPECT_EQ(picture.word(x, 5 + 15), ql::OsdGlyphText::kLight) << x;
    EXPECT_EQ(picture.word(21 + 1, 5), ql::OsdGlyphText::kLight);  // 'A' follows after 16 pixels
}

TEST(OsdGlyphText, Gb2312LookupThroughIconv)
{
    struct Case {
        const char *utf8;
        bool wide;
        int b1, b2;
    };
    const Case cases[] = {
        {u8"中", true, 0xD6, 0xD0}, {u8"Ａ", true, 0xA3, 0xC1}, {"A", false, 'A', 0},
        {u8"😀", false, '?', 0},    {"\xFF", false, '?', 0},      {"\xE4\xB8", false, '?', 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        // Unencodable or malformed input becomes a narrow '?': an emoji outside GB2312, a lone
        // 0xFF, and the first two bytes of a three-byte sequence.
        const auto codes = ql::utf8ToGlyphCodes(c.utf8, 16);
        ASSERT_GE(codes.size(), 1u);
        EXPECT_EQ(codes[0].wide, c.wide);
        EXPECT_EQ(codes[0].b1, c.b1);
        if (c.wide) {
            EXPECT_EQ(codes[0].b2, c.b2);
        }
    }
    TestFonts fonts;
    const ql::BitmapFonts f = fonts.fonts();
    // The wide font accepts first bytes 0xA1 to 0xF7 and second bytes 0xA1 to 0xFE; a first byte
    // of 0xA0 or 0xF8, or a second byte of 0xFF, gives no glyph.
    EXPECT_NE(f.wideGlyph(0xA1, 0xA1), nullptr);
    EXPECT_NE(f.wideGlyph(0xF7, 0xFE), nullptr);
    EXPECT_EQ(f.wideGlyph(0xA0, 0xA1), nullptr);
    EXPECT_EQ(f.wideGlyph(0xF8, 0xA1), nullptr);
    EXPECT_EQ(f.wideGlyph(0xB0, 0xFF), nullptr);
    ql::BitmapFonts shortFont = f;
    // Shortening the font to 320 bytes, ten 32-byte glyphs, makes the lookup of (0xA2, 0xA1) fail
    // instead of reading past the buffer.
    shortFont.wideSize = 32 * 10;
    EXPECT_EQ(shortFont.wideGlyph(0xA2, 0xA1), nullptr);
}

TEST(OsdGlyphText, ArgumentChecksKeepThePreviousText)
{
    TestFonts fonts;
    ql::OsdGlyphText text;
    ASSERT_TRUE(text.set("KEEP", 2, 10, fonts.fonts()));
    // Each rejected call below leaves the earlier KEEP text and position 2 in place. The rejected
    // calls are position 4, a third argument outside 0..255, null text, and 17 narrow or 17 wide
    // characters.
    EXPECT_FALSE(text.set("x", 4, 10, fonts.fonts()));
    EXPECT_FALSE(text.set("x", 0, 256, fonts.fonts()));
    EXPECT_FALSE(text.set("x", 0, -1, fonts.fonts()));
    EXPECT_FALSE(text.set(nullptr, 0, 0, fonts.fonts()));
    EXPECT_FALSE(text.set("12345678901234567", 0, 0, fonts.fonts()));
    EXPECT_FALSE(text.set(u8"一二三四五六七八九十一二三四五六七", 0, 0, fonts.fonts()));
    EXPECT_EQ(text.count(), 4);
    EXPECT_EQ(text.position(), 2);
    // Sixteen characters is the limit, whether narrow or wide.
    EXPECT_TRUE(text.set(u8"一二三四五六七八九十一二三四五六", 0, 0, fonts.fonts()));
    EXPECT_EQ(text.count(), 16);
    EXPECT_TRUE(text.set("1234567890123456", 3, 255, fonts.fonts()));
    text.clear();
    EXPECT_FALSE(text.enabled());
    EXPECT_EQ(text.count(), 0);
}

TEST(OsdGlyphText, AutomaticColourFlipsAtTheThresholdsAndNotBefore)
{
    using T = ql::OsdGlyphText;
    struct Step {
        uint16_t current, background, next;
    };
    // The steps show hysteresis on the whole background word. With no colour yet, a word above
    // 0x8080 gives dark. Light turns dark only above 0xA080, and dark turns light only below
    // 0x6080, so values in between keep the current colour.
    const Step steps[] = {
        {0, 0x8080, T::kLight},      {0, 0x8081, T::kDark},         {T::kLight, 0xA080, T::kLight},
        {T::kLight, 0xA081, T::kDark}, {T::kLight, 0x8081, T::kLight}, {T::kDark, 0x8080, T::kDark},
        {T::kDark, 0x6080, T::kDark},  {T::kDark, 0x607F, T::kLight},  {T::kDark, 0xFF80, T::kDark},
        {T::kLight, 0x0080, T::kLight},
    };
    for (const Step &s : steps)
        EXPECT_EQ(T::nextColour(s.current, s.background), s.next) << std::hex << s.current << " " << s.background;

    // Drawn over a background that brightens and darkens again.
    TestFonts fonts;
    T text;
    ASSERT_TRUE(text.set("A", 0, 0, fonts.fonts()));
    struct Frame {
        uint8_t luma;
        uint16_t colour;
    };
    // Filling with luma L gives the word (L << 8) | 0x80. 0xA0 gives 0xA080, which is not above
    // the light threshold; 0xA1 gives 0xA180 and turns the text dark. 0x5F gives 0x5F80, below
    // 0x6080, and turns it light again.
    const Frame frames[] = {{0x80, T::kLight}, {0xA0, T::kLight}, {0xA1, T::kDark}, {0x70, T::kDark},
                            {0x60, T::kDark},  {0x5F, T::kLight}, {0x90, T::kLight}};
    UyvyPicture picture(64, 64, 0);
    for (const Frame &f : frames) {
        picture.fill(f.luma);
        ql::Canvas16 canvas = picture.canvas();
        text.draw(canvas);
        EXPECT_EQ(text.record(0).colour, f.colour) << int(f.luma);
        EXPECT_EQ(picture.word(5 + 1, 5), f.colour);
    }
}

TEST(OsdGlyphText, ClippedAtThePictureEdges)
{
    TestFonts fonts;
    UyvyPicture picture(100, 30, 0x10);  // code 1 with 16 characters starts left of the picture
    ql::OsdGlyphText text;
    // Sixteen wide glyphs span 256 pixels against a width of 100, so right-aligned placement
    // begins at a negative x and drawing has to clip.
    ASSERT_TRUE(text.set(u8"一二三四五六七八九十一二三四五六", 3, 0, fonts.fonts()));
    ql::Canvas16 canvas = picture.canvas();
    text.draw(canvas);  // must stay inside the buffer (checked under the sanitizers)
    EXPECT_EQ(picture.word(0, 0), 0x1080);
}
