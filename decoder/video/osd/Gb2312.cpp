/*
 * Splits UTF-8 text into glyph codes. The length of each sequence is found from its lead byte and
 * then checked. ASCII passes through as one byte. Each complete multi-byte sequence goes through
 * one iconv descriptor, opened per call, and must yield exactly one GB2312 byte pair.
 */
#include "video/osd/Gb2312.h"

#include <iconv.h>

#include <cstring>

namespace ql {

namespace {
class Converter {
public:
    Converter() : m_cd(iconv_open("GB2312", "UTF-8")) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts one UTF-8 character; true with exactly two bytes out.
    bool convert(const char *ch, size_t len, uint8_t out[2])
    {
        // A failed iconv_open is kept as (iconv_t)-1, so every conversion then fails and each
        // non-ASCII character keeps the default '?'.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return false;
        // Resets the conversion state so that a failed earlier character cannot carry over into
        // this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[8];
        char *in = const_cast<char *>(ch);
        size_t inLeft = len;
        char *o = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(m_cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return false;
        // Only a single two-byte result counts, so a conversion giving one byte or more than two
        // also leaves '?'.
        if (sizeof buffer - outLeft != 2)
            return false;
        out[0] = static_cast<uint8_t>(buffer[0]);
        out[1] = static_cast<uint8_t>(buffer[1]);
        return true;
    }

private:
    iconv_t m_cd;
};

// Returns 0 for a continuation byte or an invalid lead byte, which the caller treats as malformed.
size_t utf8Length(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}
}  // namespace

std::vector<GlyphCode> utf8ToGlyphCodes(const char *utf8, size_t maxCodes)
{
    std::vector<GlyphCode> codes;
    if (!utf8)
        return codes;
    Converter converter;
    const size_t total = std::strlen(utf8);
    size_t pos = 0;
    while (pos < total && codes.size() < maxCodes) {
        const auto lead = static_cast<uint8_t>(utf8[pos]);
        size_t len = utf8Length(lead);
        // A sequence cut off by the end of the string also fails here, e.g. a lead byte of 0xE4 as
        // the last byte.
        bool ok = len > 0 && pos + len <= total;
        for (size_t i = 1; ok && i < len; ++i)
            ok = (static_cast<uint8_t>(utf8[pos + i]) & 0xC0) == 0x80;
        GlyphCode code;
        if (ok && len == 1) {
            code.b1 = lead;
        } else if (ok) {
            uint8_t pair[2];
            if (converter.convert(utf8 + pos, len, pair)) {
                code.wide = true;
                code.b1 = pair[0];
                code.b2 = pair[1];
            }
        } else {
            // A malformed sequence still yields one '?' but advances only one byte, so the next
            // lead byte is tried; a valid character without a pair consumes its whole length.
            len = 1;  // skip one byte of a malformed sequence
        }
        codes.push_back(code);
        pos += len;
    }
    return codes;
}

}  // namespace ql
