// Byte vectors written as hex text ("01 00 80 01"), so expected wire bytes in
// the tests read like the protocol tables they come from.
#ifndef ORX_TESTS_NET_HEXBYTES_H
#define ORX_TESTS_NET_HEXBYTES_H

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nettest {

// Whitespace and the '|' separators are skipped, and digits pair up high nibble first, so "1B 58"
// gives 0x1B, 0x58. A trailing odd nibble is dropped.
inline std::vector<uint8_t> Hex(const std::string &text)
{
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '|')
            continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// Makes a fixed-width field that is zero padded, so Text("T2", 20) gives 'T', '2' and 18 zeros. A
// longer string is cut to the field size with no terminator.
inline std::vector<uint8_t> Text(const std::string &s, size_t fieldSize)
{
    std::vector<uint8_t> out(s.begin(), s.end());
    out.resize(fieldSize, 0);
    return out;
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives lowercase pairs with a line break after every 16th byte. Comparing these strings makes
// gtest print readable side-by-side dumps on a mismatch. b holds two digits plus the NUL.
inline std::string ToHex(const std::vector<uint8_t> &bytes)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
        s += (i % 16 == 15) ? '\n' : ' ';
    }
    return s;
}

} // namespace nettest

#endif
