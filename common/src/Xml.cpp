/*
 * Wraps a pugixml document so that a configuration file can be loaded, queried by XPath, edited
 * and saved back looking as it did. Load converts a file whose declaration names an encoding the
 * parser cannot read into UTF-8 first. It also records the byte order mark, the line end and the
 * final newline; Serialize and Save reverse both steps. Nodes are handed out as XmlNode handles
 * into the document, and CreateElement parks new elements in a scratch document until AppendChild
 * moves them in. Save needs a successful Open, because it writes back to that file name.
 */
#include "orx/common/Xml.h"

#include "FileIo.h"
#include "XmlEncoding.h"

#include <pugixml.hpp>

#include <exception>
#include <utility>

namespace orx {
namespace {

// 16 MiB; larger input is refused by both Open and OpenFromBuffer.
constexpr size_t kMaxDocumentBytes = 16u << 20;

// Everything that must survive a load and save unchanged: comments, processing
// instructions, the declaration, white space between elements, line ends.
constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
// Raw output adds no indentation, and an empty element is written as a start and end tag pair
// rather than as a self-closed tag.
constexpr unsigned kPrintOptions = pugi::format_raw | pugi::format_no_empty_element_tags;

// Collects the serialized bytes in memory so they can be converted and written in one go.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
    std::string text;
};

pugi::xml_node Node(XmlNode node) { return pugi::xml_node(node.Raw()); }

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Concatenates every text and CDATA descendant in document order: <a>x<b>y</b></a> gives "xy".
void CollectText(pugi::xml_node node, std::string &out)
{
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        out += node.value();
        return;
    }
    for (pugi::xml_node child : node.children()) CollectText(child, out);
}

} // namespace

struct CXml::Impl {
    pugi::xml_document doc;
    pugi::xml_document scratch; // elements made by CreateElement, not yet placed
    bool loaded = false;
    // How the file looked, so Save writes it back the same way.
    bool bom = false;
    bool finalNewline = false;
    std::string newline = "\n";
    std::string legacyEncoding;
    pugi::xml_encoding encoding = pugi::encoding_utf8;

    bool Load(const std::string &bytes);
    std::string Serialize() const;
};

bool CXml::Impl::Load(const std::string &bytes)
{
    doc.reset();
    loaded = false;
    legacyEncoding.clear();
    std::string declared = DeclaredEncoding(bytes);
    const std::string *input = &bytes;
    std::string converted;
    pugi::xml_encoding forced = pugi::encoding_auto;
    if (IsLegacyEncoding(declared)) {
        // After conversion the bytes are parsed as UTF-8, and legacyEncoding tells Save to convert
        // back.
        if (!ConvertEncoding(declared, "UTF-8", bytes, converted)) return false;
        input = &converted;
        forced = pugi::encoding_utf8;
        legacyEncoding = declared;
    }
    pugi::xml_parse_result result = doc.load_buffer(input->data(), input->size(), kParseOptions, forced);
    // A document without a root element counts as a failed load.
    if (!result || !doc.document_element()) {
        doc.reset();
        return false;
    }
    encoding = result.encoding;
    bom = input->compare(0, 3, "\xEF\xBB\xBF") == 0;
    size_t lf = input->find('\n');
    // The line end of the first line decides: a file starting "<a>\r\n" records "\r\n".
    newline = (lf != std::string::npos && lf > 0 && (*input)[lf - 1] == '\r') ? "\r\n" : "\n";
    finalNewline = !input->empty() && input->back() == '\n';
    loaded = true;
    return true;
}

std::string CXml::Impl::Serialize() const
{
    StringWriter out;
    // For documents that are not UTF-8, such as UTF-16, pugixml writes the whole tree in that
    // encoding; the flag stops it from adding a declaration the file did not have.
    if (encoding != pugi::encoding_utf8) {
        doc.save(out, "", kPrintOptions | pugi::format_no_declaration | (bom ? pugi::format_write_bom : 0u), encoding);
        return out.text;
    }
    if (bom) out.text = "\xEF\xBB\xBF";
    bool first = true;
    // Top-level nodes are written one by one and joined with the recorded line end, e.g.
    // declaration, CRLF, root element, and one more CRLF when the file ended with one.
    for (pugi::xml_node child : doc.children()) {
        if (!first) out.text += newline;
        first = false;
        child.print(out, "", kPrintOptions, pugi::encoding_utf8);
    }
    if (finalNewline) out.text += newline;
    return out.text;
}

CXml::CXml() : m_impl(std::make_unique<Impl>()) {}
CXml::~CXml() = default;

// The moved-from object gets a fresh Impl and no file name, so it stays usable but cannot Save.
CXml::CXml(CXml &&other)
    : m_impl(std::exchange(other.m_impl, std::make_unique<Impl>())), m_fileName(std::move(other.m_fileName))
{
    other.m_fileName.clear();
}

bool CXml::Open(const std::string &fileName)
{
    // State is reset before reading, so a failed Open leaves an empty document that Save refuses.
    m_impl->doc.reset();
    m_impl->loaded = false;
    m_fileName.clear();
    std::string bytes;
    if (fileName.empty() || !ReadSmallFile(fileName, kMaxDocumentBytes, bytes)) return false;
    if (!m_impl->Load(bytes)) return false;
    m_fileName = fileName;
    return true;
}

bool CXml::OpenFromBuffer(const void *data, size_t size)
{
    m_impl->doc.reset();
    m_impl->loaded = false;
    if (data == nullptr || size > kMaxDocumentBytes) return false;
    // A buffer document has no file name, so Save returns false for it.
    m_fileName.clear();
    return m_impl->Load(std::string(static_cast<const char *>(data), size));
}

bool CXml::Save()
{
    if (!m_impl->loaded || m_fileName.empty()) return false;
    std::string utf8 = m_impl->Serialize();
    if (m_impl->legacyEncoding.empty()) return WriteFileAtomically(m_fileName, utf8);
    std::string legacy;
    if (ConvertEncoding("UTF-8", m_impl->legacyEncoding, utf8, legacy)) return WriteFileAtomically(m_fileName, legacy);
    // A text the old encoding cannot hold: keep it, and say UTF-8 in the declaration.
    return WriteFileAtomically(m_fileName, WithDeclaredEncoding(utf8, "UTF-8"));
}

XmlNode CXml::SelectSingleNode(const std::string &path) const
{
    if (!m_impl->loaded || path.empty()) return XmlNode();
    try {
        // An XPath syntax error throws and gives a null node, as does a path with no match.
        pugi::xpath_node found = m_impl->doc.select_node(path.c_str());
        return XmlNode(found.node().internal_object());
    } catch (const std::exception &) {
        return XmlNode();
    }
}

std::vector<XmlNode> CXml::SelectNodes(const std::string &path) const
{
    std::vector<XmlNode> nodes;
    if (!m_impl->loaded || path.empty()) return nodes;
    try {
        pugi::xpath_node_set found = m_impl->doc.select_nodes(path.c_str());
        // Sorting puts the matches in document order; attribute matches carry no node and are
        // skipped.
        found.sort();
        nodes.reserve(found.size());
        for (const pugi::xpath_node &n : found)
            if (n.node()) nodes.emplace_back(n.node().internal_object());
    } catch (const std::exception &) {
        nodes.clear();
    }
    return nodes;
}

std::string CXml::GetNodeText(XmlNode node)
{
    std::string text;
    if (!node) return text;
    CollectText(Node(node), text);
    size_t begin = 0;
    // Trims XML white space at both ends only: "  a b \n" gives "a b".
    size_t end = text.size();
    while (begin < end && IsXmlSpace(text[begin])) ++begin;
    while (end > begin && IsXmlSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool CXml::SetNodeText(XmlNode node, const std::string &text)
{
    pugi::xml_node n = Node(node);
    if (!n) return false;
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return n.set_value(text.c_str());
    if (n.type() != pugi::node_element) return false;
    while (n.first_child()) n.remove_child(n.first_child());
    return n.append_child(pugi::node_pcdata).set_value(text.c_str());
}

bool CXml::GetAttribute(XmlNode node, const std::string &name, std::string &value)
{
    pugi::xml_node n = Node(node);
    if (!n || n.type() != pugi::node_element) return false;
    pugi::xml_attribute attr = n.attribute(name.c_str());
    if (!attr) return false;
    // value is left unchanged whenever false is returned.
    value = attr.value();
    return true;
}

XmlNode CXml::CreateElement(const std::string &name)
{
    if (name.empty()) return XmlNode();
    // The element lives in the scratch document until AppendChild places it.
    pugi::xml_node element = m_impl->scratch.append_child(name.c_str());
    return XmlNode(element.internal_object());
}

XmlNode CXml::AppendChild(XmlNode parent, XmlNode child)
{
    pugi::xml_node p = Node(parent);
    pugi::xml_node c = Node(child);
    if (!m_impl->loaded || !p || !c || p.root() != m_impl->doc) return XmlNode();
    if (p.type() != pugi::node_element && p.type() != pugi::node_document) return XmlNode();
    // An element from CreateElement is copied in and then removed from scratch, so only the
    // returned handle refers to the placed element.
    if (c.root() == m_impl->scratch) {
        pugi::xml_node placed = p.append_copy(c);
        m_impl->scratch.remove_child(c);
        return XmlNode(placed.internal_object());
    }
    if (c.root() != m_impl->doc) return XmlNode();
    // A node already in this document is moved; nodes of any other document are refused.
    return XmlNode(p.append_move(c).internal_object());
}

} // namespace orx
