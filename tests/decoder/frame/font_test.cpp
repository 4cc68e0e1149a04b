// The two bitmap fonts against Unifont itself, read here independently.
#include "frame/Library.h"
#include "support/FontResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// code point -> glyph bytes, from the hex file: "XXXX:" then 32 or 64 hex digits.
std::map<unsigned, std::vector<uint8_t>> ReadUnifont(const std::vector<unsigned> &wanted)
{
    // Reads the whole hex file line by line and keeps only the wanted code points; if the file
    // cannot be opened the loop never runs and the map comes back empty, so a later at() throws.
    std::map<unsigned, std::vector<uint8_t>> glyphs;
    std::ifstream in(QL_UNIFONT_HEX);
    std::string line;
    while (std::getline(in, line)) {
        const unsigned code = std::stoul(line.substr(0, line.find(':')), nullptr, 16);
        bool want = false;
        for (unsigned w : wanted)
            want = want || w == code;
        if (!want)
            continue;
        const std::string hex = line.substr(line.find(':') + 1);
        std::vector<uint8_t> bytes;
        // Two hex digits make one byte, so a 32-digit entry gives 16 bytes (one per row of an
        // 8-pixel glyph) and a 64-digit entry gives 32 bytes (two per row of a 16-pixel glyph);
        // the i + 1 bound drops an odd trailing character such as a carriage return.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        // A code point listed twice keeps the bytes of its last line.
        glyphs[code] = bytes;
    }
    return glyphs;
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fonts are only mapped once the library is loaded, so every test starts by loading it
        // before taking the resource pointers.
        ql::LibraryLoad();
        m_fonts = ql::Fonts();
        ASSERT_NE(m_fonts.font8x16, nullptr);
        ASSERT_NE(m_fonts.fontGb2312, nullptr);
    }

    std::vector<uint8_t> Narrow(unsigned c) const
    {
        // The narrow font is 16 bytes per glyph indexed directly by byte value, so 'A' (0x41)
        // starts at 65 * 16 = 1040.
        return std::vector<uint8_t>(m_fonts.font8x16 + c * 16, m_fonts.font8x16 + c * 16 + 16);
    }

    std::vector<uint8_t> Wide(unsigned b1, unsigned b2) const
    {
        // GB2312 is a 94 by 94 grid whose rows and cells start at 0xA1, 32 bytes per glyph: D6D0
        // gives ((0xD6 - 0xA1) * 94 + (0xD0 - 0xA1)) * 32 = (53 * 94 + 47) * 32 = 160928.
        const size_t offset = ((b1 - 0xA1) * 94 + (b2 - 0xA1)) * 32;
        return std::vector<uint8_t>(m_fonts.fontGb2312 + offset, m_fonts.fontGb2312 + offset + 32);
    }

    ql::FontResources m_fonts;
};

TEST_F(Fonts, ResourcesHaveTheirSizes)
{
    // 4096 is 256 glyphs of 16 bytes; 267616 is 8363 glyphs of 32 bytes.
    EXPECT_EQ(m_fonts.size8x16, 4096u);
    EXPECT_EQ(m_fonts.sizeGb2312, 267616u);
}

TEST_F(Fonts, NarrowFontHoldsAsciiAndLatin1)
{
    const auto unifont = ReadUnifont({0x41, 0x67, 0x7E, 0xE9, 0xFF});
    EXPECT_EQ(Narrow('A'), unifont.at(0x41));
    EXPECT_EQ(Narrow('g'), unifont.at(0x67));
    EXPECT_EQ(Narrow('~'), unifont.at(0x7E));
    EXPECT_EQ(Narrow(0xE9), unifont.at(0xE9)); // e acute
    EXPECT_EQ(Narrow(0xFF), unifont.at(0xFF));
    const std::vector<uint8_t> blank(16, 0);
    // Both a C0 control (0x01) and a C1 control (0x85) are expected to be all zero rows.
    EXPECT_EQ(Narrow(0x01), blank) << "control codes are blank";
    EXPECT_EQ(Narrow(0x85), blank);
    EXPECT_NE(Narrow('A'), blank);
}

TEST_F(Fonts, Gb2312FontHoldsHanziAndSymbols)
{
    // D6D0 U+4E2D, B9FA U+56FD, B0A1 U+554A (first hanzi), F7FE U+9F44 (last),
    // A3C1 U+FF21 (full-width A)
    const auto unifont = ReadUnifont({0x4E2D, 0x56FD, 0x554A, 0x9F44, 0xFF21});
    EXPECT_EQ(Wide(0xD6, 0xD0), unifont.at(0x4E2D));
    EXPECT_EQ(Wide(0xB9, 0xFA), unifont.at(0x56FD));
    EXPECT_EQ(Wide(0xB0, 0xA1), unifont.at(0x554A));
    EXPECT_EQ(Wide(0xF7, 0xFE), unifont.at(0x9F44));
    EXPECT_EQ(Wide(0xA3, 0xC1), unifont.at(0xFF21));
    const std::vector<uint8_t> blank(32, 0);
    EXPECT_EQ(Wide(0xAA, 0xA1), blank) << "an unassigned GB2312 row is blank";
    EXPECT_NE(Wide(0xD6, 0xD0), blank);
}

TEST_F(Fonts, NarrowCharactersOfTheGb2312SetAreCentred)
{
    // A6A1 is GREEK CAPITAL ALPHA (U+0391), which Unifont draws 8 pixels wide.
    const auto unifont = ReadUnifont({0x391});
    const std::vector<uint8_t> &narrow = unifont.at(0x391);
    ASSERT_EQ(narrow.size(), 16u);
    const std::vector<uint8_t> wide = Wide(0xA6, 0xA1);
    for (int row = 0; row < 16; ++row) {
        // Each wide row is two bytes with the left byte high; the 8-pixel glyph shifted left by 4
        // lands in columns 4 to 11 of 16, leaving four blank columns each side, so a narrow row
        // 0x18 must read as 0x0180.
        const unsigned bits = (wide[row * 2] << 8) | wide[row * 2 + 1];
        EXPECT_EQ(bits, static_cast<unsigned>(narrow[row]) << 4) << "row " << row;
    }
}

} // namespace
