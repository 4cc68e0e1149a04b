// Encodings named by an XML declaration that the XML parser does not read itself.
#ifndef ORX_COMMON_XML_ENCODING_H
#define ORX_COMMON_XML_ENCODING_H

#include <string>

namespace orx {

// The encoding named by the document's XML declaration, lower-case; empty
// when there is no declaration or it names none.
std::string DeclaredEncoding(const std::string &bytes);

// True when the XML parser cannot read `encoding` itself and the bytes must be
// converted to UTF-8 first (GBK, GB2312, GB18030, Big5, Shift_JIS, ...).
bool IsLegacyEncoding(const std::string &encoding);

// Converts between two encodings known to iconv; false when the input holds a
// sequence that cannot be converted.
bool ConvertEncoding(const std::string &from, const std::string &to, const std::string &in, std::string &out);

// Replaces the encoding named in the XML declaration at the start of `utf8`.
std::string WithDeclaredEncoding(const std::string &utf8, const std::string &encoding);

} // namespace orx

#endif
