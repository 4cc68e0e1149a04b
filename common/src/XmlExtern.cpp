/*
 * Reads setting values for XmlExtern. Text is cut to a byte capacity without splitting a UTF-8
 * character. Numbers are read as decimal, and read again as hexadecimal when the decimal reading
 * gives 0.
 */
#include "orx/common/Xml.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orx {
namespace {

// strtoll on a decimal or hexadecimal text, clamped to [lo, hi].
long long ParseClamped(const std::string &text, int base, long long lo, long long hi)
{
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, base);
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

} // namespace

std::string CutUtf8(const std::string &text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    size_t cut = maxBytes;
    // Step back over continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

void CopyTextBounded(const std::string &text, char *buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0) return;
    // capacity counts the terminating zero, so a capacity of 1 yields an empty string.
    std::string cut = CutUtf8(text, capacity - 1);
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
}

int ParseSettingInt(const std::string &text)
{
    std::string bounded = CutUtf8(text, kSettingIntCapacity - 1);
    long long value = ParseClamped(bounded, 10, INT_MIN, INT_MAX);
    // A decimal reading of "0x1F" or "ff" gives 0, so they are read again in base 16 as 31 and
    // 255; "ffffffff" gives 4294967295, which is kept as -1.
    if (value == 0) {
        // Hexadecimal: a value above INT_MAX keeps its 32 bits, as "%x" read into an int does.
        value = ParseClamped(bounded, 16, INT_MIN, UINT32_MAX);
        if (value > INT_MAX) value = static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    return static_cast<int>(value);
}

bool XmlExtern::GetString(const std::string &path, char *buffer, size_t capacity) const
{
    XmlNode node = SelectSingleNode(path);
    if (!node) return false;
    CopyTextBounded(GetNodeText(node), buffer, capacity);
    return true;
}

bool XmlExtern::GetString(const std::string &path, std::string &out, size_t capacity) const
{
    XmlNode node = SelectSingleNode(path);
    if (!node) return false;
    out = CutUtf8(GetNodeText(node), capacity == 0 ? 0 : capacity - 1);
    return true;
}

int XmlExtern::GetInt(const std::string &path, int defaultValue) const
{
    std::string text;
    // Only a missing element gives defaultValue; an element with empty text parses as 0.
    if (!GetString(path, text, kSettingIntCapacity)) return defaultValue;
    return ParseSettingInt(text);
}

} // namespace orx
