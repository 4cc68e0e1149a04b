/*
 * Handles the encoding named in an XML declaration on behalf of the XML loader. DeclaredEncoding
 * reads the name, and IsLegacyEncoding decides whether the parser needs the bytes converted.
 * ConvertEncoding converts with iconv, and WithDeclaredEncoding rewrites the name when a saved
 * text must stay UTF-8. The declaration is found only at the very start of the bytes, after an
 * optional UTF-8 byte order mark.
 */
#include "XmlEncoding.h"

#include <cctype>
#include <cerrno>
#include <iconv.h>

namespace orx {
namespace {

// The "?>" that closes the declaration must start within the first 512 bytes.
constexpr size_t kDeclarationSearch = 512;

// Position and length of the encoding value inside the declaration, or npos.
size_t FindEncodingValue(const std::string &bytes, size_t &length)
{
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.compare(start, 5, "<?xml") != 0) return std::string::npos;
    size_t end = bytes.find("?>", start);
    if (end == std::string::npos || end > kDeclarationSearch) return std::string::npos;
    // The word encoding must come before "?>"; in <?xml version="1.0" encoding='GBK'?> the result
    // points at G with length 3.
    size_t key = bytes.find("encoding", start);
    if (key == std::string::npos || key > end) return std::string::npos;
    size_t pos = key + 8;
    while (pos < end && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    if (pos >= end || bytes[pos] != '=') return std::string::npos;
    ++pos;
    while (pos < end && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    if (pos >= end || (bytes[pos] != '"' && bytes[pos] != '\'')) return std::string::npos;
    char quote = bytes[pos++];
    size_t close = bytes.find(quote, pos);
    if (close == std::string::npos || close > end) return std::string::npos;
    length = close - pos;
    return pos;
}

class Iconv {
public:
    // iconv_open reports failure as (iconv_t)-1, which Valid tests; copying is deleted so the
    // descriptor is closed only once.
    Iconv(const std::string &to, const std::string &from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv()
    {
        if (Valid()) iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

std::string DeclaredEncoding(const std::string &bytes)
{
    size_t length = 0;
    size_t pos = FindEncodingValue(bytes, length);
    if (pos == std::string::npos) return {};
    std::string name = bytes.substr(pos, length);
    // Lower-cased so that "GBK" and "gbk" compare alike in IsLegacyEncoding.
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool IsLegacyEncoding(const std::string &encoding)
{
    static const char *const kNative[] = {"", "utf-8", "utf8", "us-ascii", "ascii", "utf-16", "utf-16le",
                                          "utf-16be", "utf-32", "utf-32le", "utf-32be", "iso-8859-1",
                                          "latin1", "latin-1"};
    for (const char *name : kNative)
        if (encoding == name) return false;
    // Any name not listed, unknown ones included, counts as legacy; an unknown name then fails in
    // ConvertEncoding when iconv_open fails.
    return true;
}

bool ConvertEncoding(const std::string &from, const std::string &to, const std::string &in, std::string &out)
{
    Iconv cd(to, from);
    if (!cd.Valid()) return false;
    std::string result;
    // iconv takes a non-const input pointer, hence the copy.
    std::string inCopy(in);
    char *src = inCopy.data();
    size_t srcLeft = inCopy.size();
    char chunk[4096];
    while (srcLeft > 0) {
        char *dst = chunk;
        size_t dstLeft = sizeof chunk;
        size_t rc = iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft);
        result.append(chunk, sizeof chunk - dstLeft);
        // E2BIG only means the 4096-byte chunk is full, so the loop goes on; an invalid or
        // incomplete sequence returns false and leaves out untouched.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    char *dst = chunk;
    size_t dstLeft = sizeof chunk;
    // The call with no input flushes any shift state that a stateful target encoding still holds.
    if (iconv(cd.Get(), nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
    result.append(chunk, sizeof chunk - dstLeft);
    out.swap(result);
    return true;
}

std::string WithDeclaredEncoding(const std::string &utf8, const std::string &encoding)
{
    size_t length = 0;
    size_t pos = FindEncodingValue(utf8, length);
    if (pos == std::string::npos) return utf8;
    std::string result(utf8);
    // Only the name between the quotes changes; the quotes and the rest of the text stay as they
    // are.
    result.replace(pos, length, encoding);
    return result;
}

} // namespace orx
