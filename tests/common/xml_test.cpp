// The XML document component: paths, typed getters, editing, saving.
#include "orx/common/Xml.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace orx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Parses a string as a whole document. A parse failure is recorded as a non-fatal test failure, so
// the caller still gets a document object to return and inspect.
XmlExtern FromText(const std::string &xml)
{
    XmlExtern doc;
    EXPECT_TRUE(doc.OpenFromBuffer(xml.data(), xml.size())) << xml;
    return doc;
}

// Places the value as the text of system/Parameter/V, the element that most tests read through
// "system//Parameter//V".
std::string WithValue(const std::string &value)
{
    return "<system><Parameter><V>" + value + "</V></Parameter></system>";
}

// The cases fit one rule: read decimal first, and fall back to hexadecimal only when the decimal
// reading is zero. "12abc" stops at the letters and gives 12, while "00dc" reads as decimal 0 and
// so becomes 0xdc = 220. "ffffffff" wraps to -1, and an out-of-range decimal clamps to INT_MAX or
// INT_MIN.
TEST(XmlExternGetInt, DecimalThenHexadecimal)
{
    struct Case {
        const char *text;
        int expected;
    } cases[] = {
        {"0x10", 16},       {"12abc", 12},      {"abc", 2748},     {"", 0},           {"0", 0},
        {"0x1F", 31},       {"7", 7},           {"-5", -5},        {" 42 ", 42},      {"\n\t3\n", 3},
        {"xyz", 0},         {"00dc", 220},      {"ffffffff", -1},  {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case &c : cases) {
        XmlExtern doc = FromText(WithValue(c.text));
        // The default 77 is never the expected result here, so a node that exists always yields a
        // parsed value, even when its text is empty or unreadable.
        EXPECT_EQ(doc.GetInt("system//Parameter//V", 77), c.expected) << "text '" << c.text << "'";
    }
}

// An absent element yields the caller's default, while an element that is present but empty yields
// 0. Both the self-closing form and the empty start/end pair count as present.
TEST(XmlExternGetInt, MissingNodeGivesDefaultButEmptyElementGivesZero)
{
    XmlExtern doc = FromText("<system><Parameter><Empty/><Empty2></Empty2></Parameter></system>");
    EXPECT_EQ(doc.GetInt("system//Parameter//Missing", 77), 77);
    EXPECT_EQ(doc.GetInt("system//Parameter//Empty", 77), 0);
    EXPECT_EQ(doc.GetInt("system//Parameter//Empty2", 77), 0);
}

TEST(XmlExternGetInt, OnlyTheFirst63CharactersAreRead)
{
    // 63 zeros then a digit: the digit lies beyond the integer buffer.
    XmlExtern doc = FromText(WithValue(std::string(63, '0') + "5"));
    // The 63 zeros alone parse to 0, and the trailing 5 is dropped. Had it been read, the result
    // would be 5.
    EXPECT_EQ(doc.GetInt("system//Parameter//V", 77), 0);
}

// The fixed-buffer form writes at most the given capacity, terminator included. So 300 characters
// come back as capacity - 1 bytes, and the std::string form is capped the same way.
TEST(XmlExternGetString, CutsAtCapacityWithoutOverflow)
{
    XmlExtern doc = FromText(WithValue(std::string(300, 'a')));
    // Eight spare bytes past the capacity are filled with '#' as a guard, and the loop below
    // checks that none of them are touched.
    char buffer[kSettingTextCapacity + 8];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(doc.GetString("system//Parameter//V", buffer, kSettingTextCapacity));
    EXPECT_EQ(std::strlen(buffer), kSettingTextCapacity - 1);
    for (size_t i = kSettingTextCapacity; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;

    std::string text;
    ASSERT_TRUE(doc.GetString("system//Parameter//V", text));
    EXPECT_EQ(text.size(), kSettingTextCapacity - 1);
}

// Each character takes three bytes, and the cut is rounded down to a character boundary. 258 bytes
// hold exactly 86 whole characters, so no partial UTF-8 sequence is left at the end.
TEST(XmlExternGetString, NeverSplitsAUtf8Character)
{
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "中"; // three bytes each
    XmlExtern doc = FromText(WithValue(wide));
    char buffer[kSettingTextCapacity];
    ASSERT_TRUE(doc.GetString("system//Parameter//V", buffer, sizeof buffer));
    EXPECT_EQ(std::strlen(buffer), 258u); // 86 whole characters
    EXPECT_EQ(std::string(buffer), wide.substr(0, 258));
}

TEST(XmlExternGetString, MissingNodeLeavesBufferAlone)
{
    XmlExtern doc = FromText(WithValue("x"));
    char buffer[8] = "keep";
    EXPECT_FALSE(doc.GetString("system//Parameter//Nope", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
    // With capacity 1 there is room only for the terminator, yet the call still reports success
    // because the node exists.
    EXPECT_TRUE(doc.GetString("system//Parameter//V", buffer, 1));
    EXPECT_STREQ(buffer, "");
}

// A "//" step searches all descendants, not only children. The first match in document order is
// the deeper Path inside <a>, while SelectNodes returns both matches.
TEST(CXmlPaths, DescendantStepsFirstMatchInDocumentOrder)
{
    XmlExtern doc = FromText("<system><a><local><b><Path>deep</Path></b></local></a>"
                             "<local><Path>second</Path></local></system>");
    std::string text;
    ASSERT_TRUE(doc.GetString("system//local//Path", text));
    EXPECT_EQ(text, "deep");
    EXPECT_EQ(doc.SelectNodes("system//local//Path").size(), 2u);
}

// The first step must name the document's root element itself. A matching element nested under a
// different root is not found.
TEST(CXmlPaths, FirstStepIsTheRootElement)
{
    XmlExtern doc = FromText("<other><system><local><Path>x</Path></local></system></other>");
    EXPECT_FALSE(doc.SelectSingleNode("system//local//Path"));
}

TEST(CXmlPaths, BadOrEmptyPathsFindNothing)
{
    XmlExtern doc = FromText(WithValue("1"));
    // Empty, unbalanced or nonsense paths must find no node, return an empty list, and make GetInt
    // fall back to the default.
    for (const char *path : {"", "system//[", "///", "system//Parameter//V[", "'", "system//@@"}) {
        EXPECT_FALSE(doc.SelectSingleNode(path)) << path;
        EXPECT_TRUE(doc.SelectNodes(path).empty()) << path;
        EXPECT_EQ(doc.GetInt(path, 9), 9) << path;
    }
}

TEST(CXmlNodes, TextJoinsDescendantsAndAttributesAreCaseSensitive)
{
    // GetNodeText joins text from the element, its children and CDATA sections in order. Attribute
    // names must match case exactly, and a null node never has an attribute.
    XmlExtern doc = FromText("<r><s id=\"5\" Caption=\"c\">ab<i>cd</i><![CDATA[ef]]></s></r>");
    XmlNode node = doc.SelectSingleNode("r//s");
    ASSERT_TRUE(node);
    EXPECT_EQ(CXml::GetNodeText(node), "abcdef");
    std::string value;
    EXPECT_TRUE(CXml::GetAttribute(node, "Caption", value));
    EXPECT_EQ(value, "c");
    EXPECT_FALSE(CXml::GetAttribute(node, "caption", value));
    EXPECT_FALSE(CXml::GetAttribute(XmlNode(), "id", value));
}

// SetNodeText drops child elements such as <i> and stores markup characters as literal text, not
// as new elements.
TEST(CXmlNodes, SetNodeTextReplacesAllContent)
{
    XmlExtern doc = FromText("<r><s>ab<i>cd</i>ef</s></r>");
    XmlNode node = doc.SelectSingleNode("r//s");
    ASSERT_TRUE(CXml::SetNodeText(node, "a<b>&c"));
    EXPECT_EQ(CXml::GetNodeText(node), "a<b>&c");
    EXPECT_FALSE(doc.SelectSingleNode("r//s//i"));
}

// CreateElement returns a detached node, which paths cannot reach until AppendChild places it.
// Appending to a null parent returns a null node.
TEST(CXmlNodes, CreateAndAppendElement)
{
    XmlExtern doc = FromText("<system><local/></system>");
    XmlNode element = doc.CreateElement("Path");
    ASSERT_TRUE(element);
    EXPECT_FALSE(doc.SelectSingleNode("system//local//Path")); // not in the tree yet
    XmlNode placed = doc.AppendChild(doc.SelectSingleNode("system//local"), element);
    ASSERT_TRUE(placed);
    CXml::SetNodeText(placed, "/media/disk");
    std::string text;
    EXPECT_TRUE(doc.GetString("system//local//Path", text));
    EXPECT_EQ(text, "/media/disk");
    EXPECT_FALSE(doc.AppendChild(XmlNode(), doc.CreateElement("X")));
}

// Opening an empty path, a missing file, a directory or malformed content must fail. The same
// document is reused across every case, and after each failure it acts empty: getters give
// defaults, there is no root, and Save refuses.
TEST(CXmlOpen, MissingAndMalformedFilesFailSoftly)
{
    TempDir dir;
    XmlExtern doc;
    EXPECT_FALSE(doc.Open(""));
    EXPECT_FALSE(doc.Open(dir.file("missing.xml")));
    EXPECT_FALSE(doc.Open(dir.path().string())); // a folder
    const char *malformed[] = {"", "garbage", "<system>", "<system><local></system>", "<?xml version=\"1.0\"?>",
                               "\x00\x01\x02\xff", "<a></b>", "<system attr=></system>"};
    for (const char *bytes : malformed) {
        WriteFile(dir.file("bad.xml"), bytes);
        EXPECT_FALSE(doc.Open(dir.file("bad.xml"))) << bytes;
        EXPECT_EQ(doc.GetInt("system//Parameter//MapType", 1), 1);
        EXPECT_FALSE(doc.SelectSingleNode("system"));
        EXPECT_FALSE(doc.Save());
    }
}

// Parses every prefix of the default settings file, from empty up to one byte short. Running the
// getters on each one exercises partly built documents, and at most one prefix may parse as a
// whole document.
TEST(CXmlOpen, EveryTruncationOfTheDefaultFileIsSafe)
{
    std::string full = ReadFile(test::ResourcePath("config/ORX_Player.xml"));
    ASSERT_FALSE(full.empty());
    size_t opened = 0;
    for (size_t n = 0; n < full.size(); ++n) {
        XmlExtern doc;
        if (doc.OpenFromBuffer(full.data(), n)) ++opened;
        (void)doc.GetInt("system//Parameter//SkipFrameThreshold", 2);
        std::string text;
        (void)doc.GetString("system//local//Path", text);
    }
    // Only a cut inside the trailing newline leaves a whole document.
    EXPECT_LE(opened, 1u);
}

// Open followed by Save must keep the BOM, declaration, CRLF line ends, comments, processing
// instructions, backslashes and entities byte for byte.
TEST(CXmlSave, KeepsTheBytesOfAnUnchangedDocument)
{
    TempDir dir;
    const std::string files[] = {
        ReadFile(test::ResourcePath("config/ORX_Player.xml")),
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- settings -->\r\n<system>\r\n"
        "  <local><Path>C:\\rec\\</Path><?pi data?></local>\r\n  <Parameter a=\"1\"/>\r\n</system>\r\n",
        "<system><local>x &amp; y</local></system>",
    };
    for (const std::string &bytes : files) {
        std::string path = dir.file("keep.xml");
        WriteFile(path, bytes);
        CXml doc;
        ASSERT_TRUE(doc.Open(path));
        ASSERT_TRUE(doc.Save());
        std::string saved = ReadFile(path);
        if (bytes.find("<Parameter a=\"1\"/>") != std::string::npos) {
            // An empty element is written with an end tag; nothing else changes.
            std::string expected = bytes;
            // 18 is the length of the self-closing tag being replaced by its start/end pair.
            expected.replace(expected.find("<Parameter a=\"1\"/>"), 18, "<Parameter a=\"1\"></Parameter>");
            EXPECT_EQ(saved, expected);
        } else {
            EXPECT_EQ(saved, bytes);
        }
    }
}

// Save must leave exactly one directory entry, with no leftover temporary file. It must keep the
// 0640 mode and write the new value.
TEST(CXmlSave, LeavesNoTemporaryFilesAndKeepsPermissions)
{
    TempDir dir;
    std::string path = dir.file("ORX_Player.xml");
    WriteFile(path, WithValue("1"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    CXml doc;
    ASSERT_TRUE(doc.Open(path));
    CXml::SetNodeText(doc.SelectSingleNode("system//Parameter//V"), "2");
    ASSERT_TRUE(doc.Save());
    size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path().string())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The 07777 mask also covers the setuid, setgid and sticky bits, so a change to any of them
    // would fail the check.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path), WithValue("2"));
}

// Saving through a symbolic link must rewrite the target and leave the link in place as a link.
TEST(CXmlSave, ThroughASymbolicLinkUpdatesTheTarget)
{
    TempDir dir;
    std::string target = dir.file("real.xml");
    std::string link = dir.file("link.xml");
    WriteFile(target, WithValue("1"));
    std::filesystem::create_symlink(target, link);
    CXml doc;
    ASSERT_TRUE(doc.Open(link));
    CXml::SetNodeText(doc.SelectSingleNode("system//Parameter//V"), "5");
    ASSERT_TRUE(doc.Save());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), WithValue("5"));
}

// The document outlives the folder it was opened from. Save must then fail and must not create the
// file anew.
TEST(CXmlSave, FailsWhenTheFolderIsGone)
{
    std::string path;
    CXml doc;
    {
        TempDir dir;
        path = dir.file("gone.xml");
        WriteFile(path, WithValue("1"));
        ASSERT_TRUE(doc.Open(path));
    }
    EXPECT_FALSE(doc.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Text is read in the declared legacy encoding and returned as UTF-8. Saving converts new text
// back into that encoding and keeps the declaration unchanged.
TEST(CXmlEncoding, LegacyChineseFileIsReadAndWrittenInItsEncoding)
{
    TempDir dir;
    std::string path = dir.file("gbk.xml");
    // "中文" in GBK.
    WriteFile(path, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<system><local><Path>\xD6\xD0\xCE\xC4</Path>"
                    "<BackupPath/></local></system>\n");
    XmlExtern doc;
    ASSERT_TRUE(doc.Open(path));
    std::string text;
    ASSERT_TRUE(doc.GetString("system//local//Path", text));
    EXPECT_EQ(text, "中文");
    CXml::SetNodeText(doc.SelectSingleNode("system//local//BackupPath"), "路径");
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<system><local><Path>\xD6\xD0\xCE\xC4</Path>"
                              "<BackupPath>\xC2\xB7\xBE\xB6</BackupPath></local></system>\n");
}

// New text that GB2312 cannot hold makes Save rewrite the whole file as UTF-8 and change the
// declaration to match. Reopening the file gives back the same bytes.
TEST(CXmlEncoding, TextTheLegacyEncodingCannotHoldIsSavedAsUtf8)
{
    TempDir dir;
    std::string path = dir.file("gbk.xml");
    WriteFile(path, "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<system><local><Path>a</Path></local></system>\n");
    XmlExtern doc;
    ASSERT_TRUE(doc.Open(path));
    CXml::SetNodeText(doc.SelectSingleNode("system//local//Path"), "\xF0\x9F\x9A\x8C"); // a bus emoji
    ASSERT_TRUE(doc.Save());
    EXPECT_NE(ReadFile(path).find("encoding=\"UTF-8\""), std::string::npos);
    XmlExtern again;
    ASSERT_TRUE(again.Open(path));
    std::string text;
    ASSERT_TRUE(again.GetString("system//local//Path", text));
    EXPECT_EQ(text, "\xF0\x9F\x9A\x8C");
}

// An unknown charset name fails to open, and so does a lone lead byte with no trail byte in the
// legacy encoding.
TEST(CXmlEncoding, UnknownOrBrokenLegacyEncodingFailsToOpen)
{
    XmlExtern doc;
    std::string unknown = "<?xml version=\"1.0\" encoding=\"no-such-charset\"?><system/>";
    EXPECT_FALSE(doc.OpenFromBuffer(unknown.data(), unknown.size()));
    std::string broken = "<?xml version=\"1.0\" encoding=\"GBK\"?><system>\xD6</system>";
    EXPECT_FALSE(doc.OpenFromBuffer(broken.data(), broken.size()));
}

} // namespace
} // namespace orx
