// Builds the decoder library's two bitmap fonts from GNU Unifont and writes them as
// a C++ source holding the library's resource table.
//
//   resource 101 ("BINARY"): 256 glyphs of 8x16, 16 bytes each (4096 bytes). Byte
//     value c shows the character U+00c: printable ASCII 0x20-0x7E and the Latin-1
//     supplement 0xA0-0xFF. Control codes (0x00-0x1F, 0x7F-0x9F) are blank.
//   resource 102 ("BINARY"): 8363 glyphs of 16x16, 32 bytes each (267616 bytes).
//     Slot ((b1-0xA1)*94 + (b2-0xA1)) holds the GB2312 character (b1, b2) as iconv
//     maps it to Unicode. Characters Unifont draws 8 pixels wide are centred.
//     Slots without a GB2312 character are blank.
// Rows run top to bottom, most significant bit leftmost.
//
// Usage: ql_fontgen unifont.hex output.cpp
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kNarrowGlyphs = 256;
constexpr int kWideGlyphs = 8363;

// One Unifont glyph: width 8 carries 16 bytes and width 16 carries 32, one or two bytes per row
// from the top.
struct Glyph {
    int width = 0; // 8 or 16
    std::vector<uint8_t> bits;
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads lines of the form codepoint:hex. Lines without a colon or with hex of another length are
// skipped, a line with a non-hex digit is dropped, and a later line for the same code point
// replaces the earlier one. Returns false only when the file cannot be opened; std::stoul throws
// on a code-point field with no hex digits.
bool ParseUnifont(const char *path, std::map<uint32_t, Glyph> &glyphs)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const uint32_t codePoint = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        const std::string hex = line.substr(colon + 1);
        if (hex.size() != 32 && hex.size() != 64)
            continue;
        Glyph glyph;
        glyph.width = hex.size() == 32 ? 8 : 16;
        bool valid = true;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            const int hi = HexValue(hex[i]);
            const int lo = HexValue(hex[i + 1]);
            if (hi < 0 || lo < 0)
                valid = false;
            // The byte is pushed even for a bad digit; the whole glyph is discarded below.
            glyph.bits.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        if (valid)
            glyphs[codePoint] = std::move(glyph);
    }
    return true;
}

std::vector<uint8_t> BuildNarrowFont(const std::map<uint32_t, Glyph> &glyphs)
{
    std::vector<uint8_t> font(kNarrowGlyphs * 16, 0);
    for (uint32_t c = 0; c < kNarrowGlyphs; ++c) {
        // C0 controls, DEL and C1 controls stay blank.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            continue;
        auto it = glyphs.find(c);
        // A missing or 16-wide glyph leaves the slot blank, as only one byte per row fits.
        if (it == glyphs.end() || it->second.width != 8)
            continue;
        std::memcpy(&font[c * 16], it->second.bits.data(), 16);
    }
    return font;
}

// The code point of a two-byte GB2312 character, or 0 when it has none.
uint32_t Gb2312ToUnicode(iconv_t cd, uint8_t b1, uint8_t b2)
{
    char in[2] = {static_cast<char>(b1), static_cast<char>(b2)};
    uint32_t out[2] = {0, 0};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = sizeof(in);
    size_t outLeft = sizeof(out);
    // Resets the converter's shift state before each character, so one failed pair cannot affect
    // the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Accepted only when both bytes were consumed and exactly one 4-byte code unit came out; any
    // other case returns 0, the same as no character.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        sizeof(out) - outLeft != 4)
        return 0;
    return out[0];
}

bool BuildWideFont(const std::map<uint32_t, Glyph> &glyphs, std::vector<uint8_t> &font, int &mapped)
{
    iconv_t cd = iconv_open("UTF-32LE", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    font.assign(static_cast<size_t>(kWideGlyphs) * 32, 0);
    mapped = 0;
    for (int slot = 0; slot < kWideGlyphs; ++slot) {
        // Slot 95 gives b1 = 0xA1 + 1 and b2 = 0xA1 + 1, the pair 0xA2 0xA2.
        const uint8_t b1 = static_cast<uint8_t>(0xA1 + slot / 94);
        const uint8_t b2 = static_cast<uint8_t>(0xA1 + slot % 94);
        const uint32_t codePoint = Gb2312ToUnicode(cd, b1, b2);
        auto it = codePoint ? glyphs.find(codePoint) : glyphs.end();
        if (it == glyphs.end())
            continue;
        uint8_t *dst = &font[static_cast<size_t>(slot) * 32];
        if (it->second.width == 16) {
            std::memcpy(dst, it->second.bits.data(), 32);
        } else {
            for (int row = 0; row < 16; ++row) {
                const uint8_t bits = it->second.bits[row];
                // An 8-wide row is split over the two bytes of a 16-wide row and moved 4 pixels
                // right: 0xAB becomes 0x0A, 0xB0.
                dst[row * 2] = static_cast<uint8_t>(bits >> 4);
                dst[row * 2 + 1] = static_cast<uint8_t>(bits << 4);
            }
        }
        // mapped counts filled slots; main rejects the result below 7000.
        ++mapped;
    }
    iconv_close(cd);
    return true;
}

void WriteArray(std::ostream &out, const char *name, const std::vector<uint8_t> &data)
{
    out << "alignas(16) const uint8_t " << name << "[" << data.size() << "] = {\n";
    for (size_t i = 0; i < data.size(); ++i) {
        // 24 values per line; each value ends in a comma, which a C++ initializer list allows
        // after the last one.
        out << static_cast<unsigned>(data[i]) << (i % 24 == 23 ? ",\n" : ",");
    }
    out << "};\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: ql_fontgen unifont.hex output.cpp\n";
        return 2;
    }
    std::map<uint32_t, Glyph> glyphs;
    // An empty glyph map counts as failure, just as an unreadable file does.
    if (!ParseUnifont(argv[1], glyphs) || glyphs.empty()) {
        std::cerr << "ql_fontgen: cannot read glyphs from " << argv[1] << "\n";
        return 1;
    }
    const std::vector<uint8_t> narrow = BuildNarrowFont(glyphs);
    std::vector<uint8_t> wide;
    int mapped = 0;
    if (!BuildWideFont(glyphs, wide, mapped)) {
        std::cerr << "ql_fontgen: iconv has no GB2312 conversion\n";
        return 1;
    }
    // Fails the run rather than write a font with most of the GB2312 slots blank.
    if (mapped < 7000) {
        std::cerr << "ql_fontgen: only " << mapped << " GB2312 glyphs found\n";
        return 1;
    }
    const std::string outPath = argv[2];
    // The text goes to a .tmp file first and is renamed over the output only if no stream error
    // occurred, so a failed write leaves any existing output untouched.
    const std::string tmpPath = outPath + ".tmp";
    {
        std::ofstream out(tmpPath, std::ios::trunc);
        out << "// Generated by ql_fontgen from GNU Unifont; not edited by hand.\n"
               "#include \"support/Resources.h\"\n\nnamespace {\n";
        WriteArray(out, "kFont8x16", narrow);
        WriteArray(out, "kFontGb2312", wide);
        out << "} // namespace\n\nnamespace ql {\n"
               "extern const ResourceEntry kResourceTable[] = {\n"
               "    {\"BINARY\", 101, kFont8x16, sizeof(kFont8x16)},\n"
               "    {\"BINARY\", 102, kFontGb2312, sizeof(kFontGb2312)},\n"
               "};\n"
               "extern const size_t kResourceCount = sizeof(kResourceTable) / sizeof(kResourceTable[0]);\n"
               "} // namespace ql\n";
        if (!out) {
            std::cerr << "ql_fontgen: cannot write " << tmpPath << "\n";
            return 1;
        }
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::cerr << "ql_fontgen: cannot rename " << tmpPath << "\n";
        return 1;
    }
    return 0;
}
