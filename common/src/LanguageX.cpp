/*
 * Loads a language pack XML and serves translated texts from it. LoadLanguage, called directly or
 * through LoadFromConfig (which takes the file name from the settings and joins it to the language
 * folder), indexes every string entry by its numeric id. LoadText and TextAttribute look numbers
 * up in that index. TranslateDialog finds the dialog entry with a given number and walks the
 * window tree, giving each control the text of the first child entry that carries its control id.
 * Every lookup returns false or does nothing until a load has succeeded.
 */
#include "orx/common/LanguageX.h"

#include "orx/common/Settings.h"

#include <pugixml.hpp>

#include <climits>
#include <cstdlib>

namespace orx {
namespace {

// Id of an entry; 0 when the node has no id attribute or is not an element.
int NodeId(XmlNode node)
{
    std::string value;
    if (!CXml::GetAttribute(node, "id", value)) return 0;
    return PackIdValue(value);
}

bool IsBlankText(pugi::xml_node node)
{
    if (node.type() != pugi::node_pcdata) return false;
    for (const char *p = node.value(); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// The children a dialog's controls are matched against: elements and texts,
// without the layout white space between elements.
std::vector<XmlNode> DialogChildren(XmlNode dialog)
{
    std::vector<XmlNode> children;
    for (pugi::xml_node child : pugi::xml_node(dialog.Raw()).children()) {
        bool text = child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata;
        if ((child.type() == pugi::node_element || text) && !IsBlankText(child))
            children.emplace_back(child.internal_object());
    }
    return children;
}

bool IsPlainFileName(const std::string &name)
{
    // Rejects names that could leave the language folder: empty, ".", "..", or any name holding
    // either kind of slash.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

} // namespace

// Text that cannot be parsed gives 0, and numbers out of range are clamped, e.g. "5000000000"
// gives INT_MAX.
int PackIdValue(const std::string &text)
{
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

bool CLanguageX::LoadLanguage(const std::string &fileName)
{
    // Clears the previous pack's index first, so a failed load leaves no stale entries behind.
    m_strings.clear();
    m_dialogChildren.clear();
    m_loaded = m_pack.Open(fileName);
    if (m_loaded) {
        for (XmlNode node : m_pack.SelectNodes("language//strings//string"))
            m_strings.emplace(NodeId(node), node); // emplace keeps the first of a number
    }
    return m_loaded;
}

bool CLanguageX::LoadFromConfig(const XmlExtern &config, const std::string &languageDir)
{
    std::string name;
    if (!config.GetString(kKeyLanguageFileName, name)) return false;
    // Set from the name before the name is checked, so it holds even when the name is then
    // rejected.
    m_isChineseUi = IsChinesePackName(name);
    // A rejected name returns false without touching a pack that is already loaded.
    if (!IsPlainFileName(name)) return false;
    std::string dir = languageDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return LoadLanguage(dir + name);
}

void CLanguageX::TranslateDialog(TranslatableWindow &dialog, int dialogNumber)
{
    if (!m_loaded) return;
    m_dialogChildren.clear();
    bool found = false;
    for (XmlNode node : m_pack.SelectNodes("language//dialogs//dialog")) {
        if (NodeId(node) != dialogNumber) continue;
        m_dialogChildren = DialogChildren(node);
        found = true;
        std::string caption;
        if (CXml::GetAttribute(node, "caption", caption)) dialog.SetWindowText(caption);
        break;
    }
    // An unknown dialog number leaves every window's text unchanged, the caption included.
    if (!found) return;
    // Recursive: each window is matched, then its own children, so controls nested inside other
    // windows are reached; a control with no matching entry keeps its text.
    std::function<void(TranslatableWindow &)> visit = [&](TranslatableWindow &window) {
        int id = window.ControlId();
        for (XmlNode child : m_dialogChildren) {
            if (NodeId(child) == id) {
                window.SetWindowText(CXml::GetNodeText(child));
                break;
            }
        }
        window.ForEachChild(visit);
    };
    dialog.ForEachChild(visit);
}

bool CLanguageX::LoadText(int number, std::string &text) const
{
    if (!m_loaded) return false;
    auto it = m_strings.find(number);
    if (it == m_strings.end()) return false;
    text = CXml::GetNodeText(it->second);
    return true;
}

bool CLanguageX::TextAttribute(int number, const std::string &attribute, std::string &text) const
{
    if (!m_loaded) return false;
    auto it = m_strings.find(number);
    if (it == m_strings.end()) return false;
    return CXml::GetAttribute(it->second, attribute, text);
}

} // namespace orx
