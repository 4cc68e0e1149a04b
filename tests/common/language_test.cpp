// Language packs: numbered texts, dialog translation, the Chinese-interface flag.
#include "orx/common/LanguageX.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace orx {
namespace {

using test::TempDir;
using test::WriteFile;

// A dialog as a tree of windows held in memory.
class FakeWindow : public TranslatableWindow {
public:
    FakeWindow(int id, std::string text) : m_id(id), m_text(std::move(text)) {}
    int ControlId() const override { return m_id; }
    // Counts every call, so a test can tell an untouched window from one rewritten with the same
    // text.
    void SetWindowText(const std::string &text) override
    {
        m_text = text;
        ++m_sets;
    }
    // Visits direct children only; grandchildren are reached only if TranslateDialog descends
    // through each child itself.
    void ForEachChild(const std::function<void(TranslatableWindow &)> &visit) override
    {
        for (auto &child : m_children) visit(*child);
    }
    // Returns the new child so tests can add grandchildren to it; the unique_ptr keeps that
    // reference valid while the vector grows.
    FakeWindow &Add(int id, std::string text)
    {
        m_children.push_back(std::make_unique<FakeWindow>(id, std::move(text)));
        return *m_children.back();
    }
    const std::string &Text() const { return m_text; }
    int Sets() const { return m_sets; }

private:
    int m_id;
    std::string m_text;
    int m_sets = 0;
    std::vector<std::unique_ptr<FakeWindow>> m_children;
};

// The pack holds deliberate traps: a second dialog 102, a repeated control id, a hexadecimal id,
// nested markup, an item and a string without id, a repeated string 104 and an id with a leading
// space.
const char kPack[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<language>
  <dialogs>
    <dialog id="151" caption="Other">
      <item id="1000">wrong dialog</item>
    </dialog>
    <dialog id="102">
      <item id="1044">Refresh</item>
      <button id="1045">Backup</button>
      <item id="1044">second refresh</item>
      <item id="0x10">hex id</item>
      <nested id="1046">a<b>b</b></nested>
    </dialog>
    <dialog id="132" caption="Remote PlayBack">
      <item id="1077">Select</item>
      <item>no id</item>
    </dialog>
    <dialog id="102" caption="duplicate">
      <item id="1044">never used</item>
    </dialog>
  </dialogs>
  <strings>
    <string id="103" tip="hint">Notice</string>
    <string id="104">first</string>
    <string id="104">second</string>
    <string id=" 105">spaced</string>
    <string>no id</string>
  </strings>
</language>
)";

class LanguageTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder and a loaded pack; a fatal failure in SetUp keeps the test
    // body from running against an unloaded object.
    void SetUp() override
    {
        WriteFile(m_dir.file("pack.xml"), kPack);
        ASSERT_TRUE(m_language.LoadLanguage(m_dir.file("pack.xml")));
    }
    TempDir m_dir;
    CLanguageX m_language;
};

TEST_F(LanguageTest, FirstStringOfANumberWins)
{
    std::string text;
    ASSERT_TRUE(m_language.LoadText(104, text));
    EXPECT_EQ(text, "first");
    // The id " 105" still matches 105, so leading white space in an id is tolerated.
    ASSERT_TRUE(m_language.LoadText(105, text));
    EXPECT_EQ(text, "spaced");
    ASSERT_TRUE(m_language.LoadText(0, text)); // a string without id counts as 0
    EXPECT_EQ(text, "no id");
}

TEST_F(LanguageTest, UnknownNumberLeavesTheTextUnchanged)
{
    std::string text = "before";
    // A failed lookup must not clear the output argument, so callers can preset a built-in text.
    EXPECT_FALSE(m_language.LoadText(9999, text));
    EXPECT_EQ(text, "before");
}

TEST_F(LanguageTest, TextAttribute)
{
    std::string text;
    ASSERT_TRUE(m_language.TextAttribute(103, "tip", text));
    EXPECT_EQ(text, "hint");
    text = "kept";
    // Attribute names are case sensitive; a miss on either the attribute or the id keeps the
    // previous text.
    EXPECT_FALSE(m_language.TextAttribute(103, "Tip", text));
    EXPECT_FALSE(m_language.TextAttribute(9999, "tip", text));
    EXPECT_EQ(text, "kept");
}

TEST_F(LanguageTest, DialogWithoutCaptionKeepsItsTitleAndTranslatesAllLevels)
{
    // Dialog 102 has no caption attribute, so its title must stay and SetWindowText must never be
    // called on it.
    FakeWindow dialog(102, "Built-in title");
    FakeWindow &refresh = dialog.Add(1044, "refresh");
    FakeWindow &group = dialog.Add(1151, "GPS");
    FakeWindow &backup = group.Add(1045, "backup"); // a grandchild
    FakeWindow &nested = group.Add(1046, "n");
    FakeWindow &unknown = dialog.Add(1999, "untouched");
    FakeWindow &zero = dialog.Add(0, "zero");
    // Only the first dialog with id 102 is used; its second 1044 item and the later dialog marked
    // duplicate must have no effect.
    m_language.TranslateDialog(dialog, 102);
    EXPECT_EQ(dialog.Text(), "Built-in title");
    EXPECT_EQ(dialog.Sets(), 0);
    EXPECT_EQ(refresh.Text(), "Refresh"); // the first child with that id
    EXPECT_EQ(backup.Text(), "Backup");   // element names do not matter
    // Nested markup is flattened to its text: "a" followed by the "b" of the inner element.
    EXPECT_EQ(nested.Text(), "ab");
    // The group's id 1151 is not in the pack, so its own text stays while its children are still
    // translated.
    EXPECT_EQ(group.Text(), "GPS");
    EXPECT_EQ(unknown.Text(), "untouched");
    // Ids are decimal: "0x10" reads as 0. White space between elements is no child.
    EXPECT_EQ(zero.Text(), "hex id");
    // One write only: of the id-0 candidates, the hexadecimal item is the single match.
    EXPECT_EQ(zero.Sets(), 1);
}

TEST_F(LanguageTest, CaptionSetsTheTitleAndChildWithoutIdCountsAsZero)
{
    // Dialog 132 carries a caption, which must become the window title; its item without id must
    // land on the child whose id is 0.
    FakeWindow dialog(132, "title");
    FakeWindow &select = dialog.Add(1077, "sel");
    FakeWindow &zero = dialog.Add(0, "zero");
    m_language.TranslateDialog(dialog, 132);
    EXPECT_EQ(dialog.Text(), "Remote PlayBack");
    EXPECT_EQ(select.Text(), "Select");
    EXPECT_EQ(zero.Text(), "no id");
}

TEST_F(LanguageTest, UnknownDialogChangesNothing)
{
    FakeWindow dialog(555, "title");
    FakeWindow &child = dialog.Add(1044, "refresh");
    m_language.TranslateDialog(dialog, 555);
    EXPECT_EQ(dialog.Text(), "title");
    EXPECT_EQ(child.Text(), "refresh");
}

TEST(LanguageX, WithoutAPackNothingChanges)
{
    CLanguageX language;
    TempDir dir;
    // Loading a missing file fails and leaves the object unloaded, so every later call is expected
    // to change nothing.
    EXPECT_FALSE(language.LoadLanguage(dir.file("missing.xml")));
    EXPECT_FALSE(language.IsLoaded());
    std::string text = "kept";
    EXPECT_FALSE(language.LoadText(103, text));
    EXPECT_EQ(text, "kept");
    FakeWindow dialog(102, "title");
    FakeWindow &child = dialog.Add(1044, "refresh");
    language.TranslateDialog(dialog, 102);
    EXPECT_EQ(dialog.Text(), "title");
    EXPECT_EQ(child.Text(), "refresh");
}

TEST(LanguageX, ChineseInterfaceFlagFromTheConfiguration)
{
    TempDir dir;
    WriteFile(dir.file("zq-lang-en.xml"), kPack);
    WriteFile(dir.file("zq-lang-cn.xml"), kPack);
    // Each case gives a configuration document, the expected Chinese flag and whether a pack
    // loads.
    struct Case {
        const char *config; // empty: no file
        bool chinese;
        bool loaded;
    } cases[] = {
        {"", false, false},
        {"<system><local/></system>", false, false},
        {"<system><local><LanguageFileName>zq-lang-en.xml</LanguageFileName></local></system>", false, true},
        {"<system><local><LanguageFileName>zq-lang-cn.xml</LanguageFileName></local></system>", true, true},
        {"<system><local><LanguageFileName>ZQ-LANG-EN.xml</LanguageFileName></local></system>", true, false},
        {"<system><local><LanguageFileName>other.xml</LanguageFileName></local></system>", true, false},
        {"<system><local><LanguageFileName>../zq-lang-en.xml</LanguageFileName></local></system>", true, false},
        {"<system><local><LanguageFileName>/etc/passwd</LanguageFileName></local></system>", true, false},
    };
    // Only the exact names of the two packs in the given folder load. Without a name the interface
    // stays non-Chinese; any other name, including a different case, a parent path or an absolute
    // path, is refused and sets the Chinese flag.
    for (const Case &c : cases) {
        XmlExtern config;
        // An empty config leaves the XmlExtern unopened, so LoadFromConfig is tested on a document
        // that holds nothing.
        if (*c.config) {
            ASSERT_TRUE(config.OpenFromBuffer(c.config, std::strlen(c.config)));
        }
        CLanguageX language;
        EXPECT_EQ(language.LoadFromConfig(config, dir.path().string()), c.loaded) << c.config;
        EXPECT_EQ(language.IsChineseUi(), c.chinese) << c.config;
        EXPECT_EQ(language.IsLoaded(), c.loaded) << c.config;
    }
    // The static check decides from the file name alone, without loading anything.
    EXPECT_FALSE(CLanguageX::IsChinesePackName("zq-lang-en.xml"));
    EXPECT_TRUE(CLanguageX::IsChinesePackName("zq-lang-cn.xml"));
}

} // namespace
} // namespace orx
