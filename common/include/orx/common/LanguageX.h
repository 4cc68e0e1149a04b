// Language packs: numbered texts and dialog texts, chosen by the configuration.
//
// A pack is an XML document: root `language`; `dialogs` holding `dialog`
// elements (attribute `id`, optional `caption`) whose children carry a control
// `id` and the control's text; `strings` holding `string` elements (`id`, text).
//
// Threading: LoadLanguage, LoadFromConfig and TranslateDialog run on the GUI
// thread while no other call is running. LoadText and TextAttribute only read
// and may be called from any thread between loads.
#ifndef ORX_COMMON_LANGUAGEX_H
#define ORX_COMMON_LANGUAGEX_H

#include "orx/common/Xml.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orx {

// One window of a dialog as the translation sees it: the toolkit adapts its
// widgets to this (the dialog itself is the root of the tree).
class TranslatableWindow {
public:
    virtual ~TranslatableWindow() = default;
    virtual int ControlId() const = 0;
    virtual void SetWindowText(const std::string &text) = 0;
    // Calls `visit` for each direct child window.
    virtual void ForEachChild(const std::function<void(TranslatableWindow &)> &visit) = 0;
};

// The pack name that selects the English interface; any other name selects Chinese.
inline constexpr const char kEnglishPackName[] = "zq-lang-en.xml";
inline constexpr const char kChinesePackName[] = "zq-lang-cn.xml";

class CLanguageX {
public:
    // Opens the pack; the result is the pack-loaded flag.
    bool LoadLanguage(const std::string &fileName);
    bool IsLoaded() const { return m_loaded; }

    // Start-up: reads "system//local//LanguageFileName" from the configuration;
    // when present, IsChineseUi becomes (name != "zq-lang-en.xml") and the pack
    // of that name is loaded from `languageDir`. A name that is not a plain file
    // name (a folder part, "..") loads nothing. True when a pack was loaded.
    bool LoadFromConfig(const XmlExtern &config, const std::string &languageDir);

    // Sets the texts of `dialog` and its descendants from the pack's dialog
    // `dialogNumber`; without a pack or without that dialog nothing changes.
    void TranslateDialog(TranslatableWindow &dialog, int dialogNumber);

    // False (text unchanged) without a pack or without string `number`;
    // otherwise the text of the first string of that number.
    bool LoadText(int number, std::string &text) const;
    // Like LoadText, but the named attribute of that string element.
    bool TextAttribute(int number, const std::string &attribute, std::string &text) const;

    bool IsChineseUi() const { return m_isChineseUi; }
    void SetChineseUi(bool chinese) { m_isChineseUi = chinese; }
    static bool IsChinesePackName(const std::string &packName) { return packName != kEnglishPackName; }

private:
    CXml m_pack;
    bool m_loaded = false;
    bool m_isChineseUi = false;
    // First string element of each number, built when the pack loads.
    std::unordered_map<int, XmlNode> m_strings;
    // Child nodes of the dialog translated last, kept until the next translation.
    std::vector<XmlNode> m_dialogChildren;
};

// The decimal value of an `id` attribute as the packs use it: leading digits,
// a missing or non-numeric value reads as 0.
int PackIdValue(const std::string &text);

} // namespace orx

#endif
