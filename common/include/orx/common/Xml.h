// XML documents addressed by "//"-separated paths: the configuration file and
// the language packs.
//
// Paths are location paths relative to the document, written with "//" between
// steps: "system//local//Path" is the root element `system`, any descendant
// `local` of it, then any descendant `Path`; the first match in document order
// is used.
//
// Texts are UTF-8. A file whose XML declaration names another encoding (GBK,
// GB2312, GB18030, ...) is converted on `Open` and written back in it by `Save`.
//
// Threading: a `CXml` is not shared between threads while it is being changed;
// concurrent reads of a document nobody changes are safe.
#ifndef ORX_COMMON_XML_H
#define ORX_COMMON_XML_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace orx {

// A node of a document: a cheap handle, valid while its document is not reopened.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node_struct *node) : m_node(node) {}
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const XmlNode &other) const { return m_node == other.m_node; }
    pugi::xml_node_struct *Raw() const { return m_node; }

private:
    pugi::xml_node_struct *m_node = nullptr;
};

class CXml {
public:
    CXml();
    virtual ~CXml();
    CXml(const CXml &) = delete;
    CXml &operator=(const CXml &) = delete;
    // Node handles stay valid across a move; the moved-from object is empty.
    CXml(CXml &&other);

    // True when the file exists and parses as XML; remembers the name for Save.
    // On failure the previous document is dropped and every read finds nothing.
    bool Open(const std::string &fileName);
    // Parses a document held in memory (no file name is remembered).
    bool OpenFromBuffer(const void *data, size_t size);
    // Writes the whole document to the remembered file, replacing it atomically
    // (a temporary file in the same folder renamed over it). False when nothing
    // was opened or the file could not be written; the old file is then intact.
    bool Save();
    const std::string &FileName() const { return m_fileName; }

    XmlNode SelectSingleNode(const std::string &path) const;
    std::vector<XmlNode> SelectNodes(const std::string &path) const;
    // All descendant text joined, without leading and trailing white space.
    static std::string GetNodeText(XmlNode node);
    // Replaces the node's whole content by one text.
    static bool SetNodeText(XmlNode node, const std::string &text);
    // True and the value when the node has an attribute of exactly that name.
    static bool GetAttribute(XmlNode node, const std::string &name, std::string &value);
    // A new element, not yet in the tree; AppendChild places it.
    XmlNode CreateElement(const std::string &name);
    // Appends `child` (from CreateElement) as the last child of `parent`; returns
    // the node as it now sits in the tree (the handle passed in is used up).
    XmlNode AppendChild(XmlNode parent, XmlNode child);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_fileName;
};

// Capacities of the buffers settings are read into, terminator included.
inline constexpr size_t kSettingTextCapacity = 260;
inline constexpr size_t kSettingIntCapacity = 64;

class XmlExtern : public CXml {
public:
    // False when no node matches; otherwise the node's text cut to capacity - 1
    // bytes (never inside a UTF-8 character), terminated, and true.
    bool GetString(const std::string &path, char *buffer, size_t capacity) const;
    bool GetString(const std::string &path, std::string &out, size_t capacity = kSettingTextCapacity) const;
    // The default when no node matches; otherwise the text read as a decimal
    // integer (leading digits); when that gives 0, read again as hexadecimal
    // (optional 0x prefix). An empty element reads as 0.
    int GetInt(const std::string &path, int defaultValue) const;
};

// The integer rule of XmlExtern::GetInt applied to one text (cut to 63 bytes first).
int ParseSettingInt(const std::string &text);
// Copies `text` into buffer, cut to capacity - 1 bytes at a UTF-8 character boundary.
void CopyTextBounded(const std::string &text, char *buffer, size_t capacity);
// `text` cut to at most maxBytes bytes at a UTF-8 character boundary.
std::string CutUtf8(const std::string &text, size_t maxBytes);

} // namespace orx

#endif
