// The language packs and the default configuration shipped with the programs.
#include "orx/common/LanguageX.h"
#include "orx/common/Settings.h"
#include "orx/common/TextIds.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orx {
namespace {

// Paths relative to the resources folder; the tests rely on index 0 being English and index 1
// Chinese.
const char *const kPacks[] = {"lang/zq-lang-en.xml", "lang/zq-lang-cn.xml"};

std::string PackPath(const char *relative) { return test::ResourcePath(relative); }

// dialog id -> control ids, and the string ids, as written in a pack.
struct PackShape {
    // A set per dialog, so a repeated control id makes the insert in ShapeOf report failure.
    std::map<int, std::set<int>> dialogs;
    // A multiset, so repeated string ids survive and can be counted.
    std::multiset<int> strings;
};

// Reads the pack with the raw XML reader rather than CLanguageX, whose lookups let the first match
// win and would hide duplicates. EXPECT instead of ASSERT lets one pass report every problem in a
// broken pack.
PackShape ShapeOf(const std::string &path)
{
    CXml pack;
    EXPECT_TRUE(pack.Open(path)) << path;
    PackShape shape;
    std::string id;
    for (XmlNode dialog : pack.SelectNodes("language//dialogs//dialog")) {
        EXPECT_TRUE(CXml::GetAttribute(dialog, "id", id));
        // operator[] creates an empty set; a non-empty one means this dialog id was already seen.
        std::set<int> &controls = shape.dialogs[PackIdValue(id)];
        EXPECT_TRUE(controls.empty()) << "dialog " << id << " twice in " << path;
        // Controls are selected by the dialog's id text, so a second dialog with the same id would
        // merge into the first; the empty check above reports that case.
        for (XmlNode control : pack.SelectNodes("language//dialogs//dialog[@id='" + id + "']/*")) {
            std::string controlId;
            EXPECT_TRUE(CXml::GetAttribute(control, "id", controlId));
            // insert returns false in second when the control id already exists in this dialog.
            EXPECT_TRUE(controls.insert(PackIdValue(controlId)).second) << "control " << controlId << " twice";
        }
    }
    for (XmlNode node : pack.SelectNodes("language//strings//string")) {
        EXPECT_TRUE(CXml::GetAttribute(node, "id", id));
        shape.strings.insert(PackIdValue(id));
    }
    return shape;
}

TEST(LanguagePacks, EveryTextTheProgramsAskForIsInBothPacks)
{
    for (const char *relative : kPacks) {
        CLanguageX language;
        ASSERT_TRUE(language.LoadLanguage(PackPath(relative))) << relative;
        // Every id the programs request must resolve to non-empty text in each pack.
        for (int id : text::kAllTextIds) {
            std::string value;
            EXPECT_TRUE(language.LoadText(id, value)) << relative << " lacks text " << id;
            EXPECT_FALSE(value.empty()) << relative << " text " << id;
            // Texts are arguments of formatted messages, never formats themselves.
            EXPECT_EQ(value.find('%'), std::string::npos) << relative << " text " << id;
        }
    }
}

TEST(LanguagePacks, BothPacksHaveTheSameShapeAndNoDuplicateNumbers)
{
    PackShape english = ShapeOf(PackPath(kPacks[0]));
    PackShape chinese = ShapeOf(PackPath(kPacks[1]));
    EXPECT_EQ(english.dialogs, chinese.dialogs);
    EXPECT_EQ(english.strings, chinese.strings);
    // Each string id must occur once; with the equality above, this also covers the Chinese pack.
    for (int id : english.strings) EXPECT_EQ(english.strings.count(id), 1u) << id;
    // The table is not contiguous: starting at 3003, index 7 would be 3010 but holds 3011, and
    // index 24 holds 3030.
    EXPECT_EQ(text::kAlarmTypeTexts.size(), 40u);
    EXPECT_EQ(text::kAlarmTypeTexts.front(), 3003);
    EXPECT_EQ(text::kAlarmTypeTexts[7], 3011);
    EXPECT_EQ(text::kAlarmTypeTexts[24], 3030);
    EXPECT_EQ(text::kAlarmTypeTexts.back(), 3045);
}

TEST(LanguagePacks, ChinesePackUsesTheProgramsOwnTexts)
{
    CLanguageX language;
    ASSERT_TRUE(language.LoadLanguage(PackPath(kPacks[1])));
    // These texts must appear exactly as written here, in UTF-8.
    const std::map<int, std::string> own = {
        {102, "请选择路径"}, {103, "提示"},         {104, "回放错误"},     {106, "前进"},
        {107, "后退"},       {109, "搜索失败"},     {110, "请选择文件夹"}, {111, "程序已经运行"},
        {113, "ORX_Player"},
    };
    for (const auto &[id, expected] : own) {
        std::string value;
        ASSERT_TRUE(language.LoadText(id, value));
        EXPECT_EQ(value, expected) << id;
    }
}

// Children are held by value in a vector, so the tests add them all before translating, when no
// reference into the vector is kept.
class Window : public TranslatableWindow {
public:
    explicit Window(int id) : m_id(id) {}
    int ControlId() const override { return m_id; }
    void SetWindowText(const std::string &text) override { m_text = text; }
    void ForEachChild(const std::function<void(TranslatableWindow &)> &visit) override
    {
        for (Window &child : m_children) visit(child);
    }
    std::vector<Window> m_children;
    std::string m_text;

private:
    int m_id;
};

TEST(LanguagePacks, MainDialogTranslates)
{
    struct Case {
        const char *pack;
        const char *refresh;
        const char *remoteCaption;
    } cases[] = {{kPacks[0], "Refresh", "Remote PlayBack"}, {kPacks[1], "刷新", "远程回放"}};
    for (const Case &c : cases) {
        CLanguageX language;
        ASSERT_TRUE(language.LoadLanguage(PackPath(c.pack)));
        Window main(102);
        main.m_children.emplace_back(1044);
        // Dialog 102 has a 1044 control in both packs, so only its text differs between the cases.
        language.TranslateDialog(main, 102);
        EXPECT_EQ(main.m_children[0].m_text, c.refresh);
        Window remote(132);
        // The remote window has no children; only its caption is checked.
        language.TranslateDialog(remote, 132);
        EXPECT_EQ(remote.m_text, c.remoteCaption);
    }
}

TEST(DefaultConfiguration, HoldsEveryKey)
{
    XmlExtern config;
    ASSERT_TRUE(config.Open(PackPath("config/ORX_Player.xml")));
    // Every key the settings readers use must be present in the shipped default, so a fresh copy
    // carries explicit values.
    for (const char *key : {kKeyLanguageFileName, kKeyPath, kKeyBackupPath, kKeyDefaultWindowNum, kKeyMapType,
                            kKeySupportSuffix, kKeySupportFileNameLen, kKeyFindDirLevel, kKeySpeedUnit, kKeyTearImage,
                            kKeyKeepLastFrame, kKeySkipFrameThreshold, kKeyConvertFileFrameRate})
        EXPECT_TRUE(config.SelectSingleNode(key)) << key;
    std::string pack;
    ASSERT_TRUE(config.GetString(kKeyLanguageFileName, pack));
    CLanguageX language;
    // The language file named by the default must load from the lang folder.
    EXPECT_TRUE(language.LoadLanguage(PackPath("lang/") + pack));
}

} // namespace
} // namespace orx
