// The configuration keys: defaults, derived values, writes and their parent rules.
#include "orx/common/Settings.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Read fresh on each call, so every test edits its own copy.
std::string DefaultConfig() { return ReadFile(test::ResourcePath("config/ORX_Player.xml")); }

// Replaces only the first occurrence and fails the test when the pattern is missing, so an
// expected text cannot silently equal the original.
std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos) text.replace(pos, from.size(), to);
    return text;
}

// The values a missing, malformed or shipped default file must yield; the parameter block holds
// the keep flag as 1 and the threshold as 2.
void ExpectPlayerDefaults(const PlayerSettings &s)
{
    EXPECT_TRUE(s.Path.empty());
    EXPECT_TRUE(s.BackupPath.empty());
    EXPECT_EQ(s.DefaultWindowNum, 4);
    EXPECT_EQ(s.LayoutValue(), 4);
    EXPECT_EQ(s.MapType, kMapGoogle);
    EXPECT_TRUE(s.SupportSuffix.empty());
    EXPECT_TRUE(s.SupportFileNameLen.empty());
    EXPECT_EQ(s.FindDirLevel, 1);
    EXPECT_EQ(s.SpeedUnit, 0);
    EXPECT_TRUE(s.bIsTearImage);
    EXPECT_TRUE(s.bIsKeepLastFrame);
    EXPECT_EQ(s.SkipFrameThreshold, 2);
    EXPECT_EQ(s.ParameterBlock().bIsKeepLastFrame, 1);
    EXPECT_EQ(s.ParameterBlock().SkipFrameThreshold, 2);
}

TEST(PlayerSettings, MissingOrMalformedFileGivesDefaults)
{
    TempDir dir;
    // A missing file is not an error: defaults come back and the language key is marked absent.
    PlayerSettings missing = LoadPlayerSettings(dir.file("none.xml"));
    ExpectPlayerDefaults(missing);
    EXPECT_FALSE(missing.HasLanguageFileName);

    // The 200-byte prefix of the default file is expected not to parse, so every field falls back
    // to its default.
    WriteFile(dir.file("bad.xml"), DefaultConfig().substr(0, 200));
    PlayerSettings malformed = LoadPlayerSettings(dir.file("bad.xml"));
    ExpectPlayerDefaults(malformed);
    EXPECT_FALSE(malformed.HasLanguageFileName);

    ClientSettings client = LoadClientSettings(dir.file("none.xml"));
    EXPECT_EQ(client.SkipFrameThreshold, 2);
    EXPECT_TRUE(client.bIsKeepLastFrame);
    EXPECT_TRUE(client.bIsTearImage);
    EXPECT_EQ(client.ConvertFileFrameRate, 0);
}

TEST(PlayerSettings, InstalledDefaultFileHoldsTheDefaults)
{
    PlayerSettings s = LoadPlayerSettings(test::ResourcePath("config/ORX_Player.xml"));
    ExpectPlayerDefaults(s);
    EXPECT_TRUE(s.HasLanguageFileName);
    EXPECT_EQ(s.LanguageFileName, "zq-lang-en.xml");
}

TEST(PlayerSettings, DerivedLayoutAndMapType)
{
    // Each value goes into both keys. LayoutValue gives 9 only for 3, and "0x3" also reads as 3,
    // so hexadecimal is accepted here; every other value, absent ones included, gives 4. MapType
    // keeps 2 and turns every other value into 1.
    struct Case {
        const char *element; // empty: key absent
        int layout;
        int mapType;
    } cases[] = {
        {"", 4, 1}, {"1", 4, 1}, {"2", 4, 2}, {"3", 9, 1}, {"4", 4, 1}, {"7", 4, 1}, {"0", 4, 1}, {"0x3", 9, 1},
    };
    for (const Case &c : cases) {
        // An empty element omits both keys instead of writing empty ones.
        std::string xml = "<system><Parameter>";
        if (*c.element)
            xml += std::string("<DefaultWindowNum>") + c.element + "</DefaultWindowNum><MapType>" + c.element +
                   "</MapType>";
        xml += "</Parameter></system>";
        XmlExtern doc;
        ASSERT_TRUE(doc.OpenFromBuffer(xml.data(), xml.size()));
        PlayerSettings s = ReadPlayerSettings(doc);
        EXPECT_EQ(s.LayoutValue(), c.layout) << c.element;
        EXPECT_EQ(s.MapType, c.mapType) << c.element;
    }
    // The free functions must apply the same rules as the members.
    EXPECT_EQ(LayoutValueFor(3), 9);
    EXPECT_EQ(MapTypeFor(7), 1);
}

TEST(PlayerSettings, DecoderParameterBlockBytes)
{
    // Expected bytes: the keep flag is 1 for any nonzero value, such as 5 or -1, and the threshold
    // keeps its low byte, so 0x1234 gives 0x34 and -1 gives 0xFF. Empty elements give 0 for both,
    // unlike missing keys, which give the defaults 1 and 2.
    struct Case {
        const char *keep;
        const char *threshold;
        uint8_t byte0, byte1;
    } cases[] = {
        {"1", "2", 1, 2}, {"0", "2", 0, 2}, {"5", "0x1234", 1, 0x34}, {"-1", "-1", 1, 0xFF}, {"", "", 0, 0},
    };
    for (const Case &c : cases) {
        std::string xml = std::string("<system><Parameter><bIsKeepLastFrame>") + c.keep +
                          "</bIsKeepLastFrame><SkipFrameThreshold>" + c.threshold +
                          "</SkipFrameThreshold></Parameter></system>";
        XmlExtern doc;
        ASSERT_TRUE(doc.OpenFromBuffer(xml.data(), xml.size()));
        DecoderParameterBlock player = ReadPlayerSettings(doc).ParameterBlock();
        // The player and client readers must build the same block from one document.
        DecoderParameterBlock client = ReadClientSettings(doc).ParameterBlock();
        EXPECT_EQ(player.bIsKeepLastFrame, c.byte0) << c.keep;
        EXPECT_EQ(player.SkipFrameThreshold, c.byte1) << c.threshold;
        EXPECT_EQ(client.bIsKeepLastFrame, c.byte0);
        EXPECT_EQ(client.SkipFrameThreshold, c.byte1);
    }
}

TEST(PlayerSettings, OverlongTextsAreCutAtTheirBuffers)
{
    // 400 characters exceed every text field; each must come back cut to 259 characters.
    std::string longText(400, 'p');
    std::string xml = "<system><local><Path>" + longText + "</Path><BackupPath>" + longText +
                      "</BackupPath></local><Parameter><SupportSuffix>" + longText + "</SupportSuffix>" +
                      "<SupportFileNameLen>" + longText + "</SupportFileNameLen></Parameter></system>";
    XmlExtern doc;
    ASSERT_TRUE(doc.OpenFromBuffer(xml.data(), xml.size()));
    PlayerSettings s = ReadPlayerSettings(doc);
    for (const std::string *text : {&s.Path, &s.BackupPath, &s.SupportSuffix, &s.SupportFileNameLen})
        EXPECT_EQ(*text, std::string(259, 'p'));
}

TEST(ClientSettings, ReadsItsKeys)
{
    // Every value differs from its default, so a field the reader skips would fail its check.
    std::string xml = "<system><local><LanguageFileName>zq-lang-cn.xml</LanguageFileName><Path>/rec/a.asf</Path>"
                      "</local><Parameter><SkipFrameThreshold>5</SkipFrameThreshold><bIsKeepLastFrame>0"
                      "</bIsKeepLastFrame><bIsTearImage>0</bIsTearImage><ConvertFileFrameRate>25"
                      "</ConvertFileFrameRate></Parameter></system>";
    XmlExtern doc;
    ASSERT_TRUE(doc.OpenFromBuffer(xml.data(), xml.size()));
    ClientSettings s = ReadClientSettings(doc);
    EXPECT_TRUE(s.HasLanguageFileName);
    EXPECT_EQ(s.LanguageFileName, "zq-lang-cn.xml");
    EXPECT_EQ(s.Path, "/rec/a.asf");
    EXPECT_EQ(s.SkipFrameThreshold, 5);
    EXPECT_FALSE(s.bIsKeepLastFrame);
    EXPECT_FALSE(s.bIsTearImage);
    EXPECT_EQ(s.ConvertFileFrameRate, 25);
}

TEST(WriteSetting, RoundTripChangesOnlyTheWrittenValues)
{
    TempDir dir;
    std::string file = dir.file("ORX_Player.xml");
    std::string original = DefaultConfig();
    WriteFile(file, original);
    // Values with spaces, non-ASCII text and XML special characters; the expected file below shows
    // &, < and > escaped on write and read back unchanged.
    const std::string path = "/media/ORX disk/2024-05-01/";
    const std::string backup = "/home/user/备份 & <copies>";
    ASSERT_TRUE(WritePath(file, path));
    ASSERT_TRUE(WriteBackupPath(file, backup));
    ASSERT_TRUE(WriteMapType(file, 2));

    PlayerSettings s = LoadPlayerSettings(file);
    EXPECT_EQ(s.Path, path);
    EXPECT_EQ(s.BackupPath, backup);
    EXPECT_EQ(s.MapType, 2);

    // Only the three elements may change; the declaration, indentation and every other byte must
    // match the original.
    std::string expected = Replace(original, "<Path></Path>", "<Path>" + path + "</Path>");
    expected = Replace(expected, "<BackupPath></BackupPath>",
                       "<BackupPath>/home/user/备份 &amp; &lt;copies&gt;</BackupPath>");
    expected = Replace(expected, "<MapType>1</MapType>", "<MapType>2</MapType>");
    EXPECT_EQ(ReadFile(file), expected);
}

TEST(WriteSetting, CreatesAMissingKeyUnderItsParent)
{
    TempDir dir;
    std::string file = dir.file("ORX_Player.xml");
    // The parents exist but are empty, so the writers must create the child element inside them.
    WriteFile(file, "<system><local></local><Parameter></Parameter></system>");
    ASSERT_TRUE(WritePath(file, "/a"));
    ASSERT_TRUE(WriteDefaultWindowNum(file, 3));
    EXPECT_EQ(ReadFile(file), "<system><local><Path>/a</Path></local><Parameter><DefaultWindowNum>3"
                              "</DefaultWindowNum></Parameter></system>");
    // The written 3 reads back as layout 9.
    EXPECT_EQ(LoadPlayerSettings(file).LayoutValue(), 9);
}

// Path and BackupPath live under local; with no local element the writes fail and the bytes,
// trailing newline included, stay as they were.
TEST(WriteSetting, KeyWhoseParentIsMissingIsNotWritten)
{
    TempDir dir;
    std::string file = dir.file("ORX_Player.xml");
    const std::string original = "<system><Parameter><MapType>1</MapType></Parameter></system>\n";
    WriteFile(file, original);
    EXPECT_FALSE(WritePath(file, "/a"));
    EXPECT_FALSE(WriteBackupPath(file, "/b"));
    EXPECT_EQ(ReadFile(file), original);

    const std::string noParameter = "<system><local></local></system>";
    WriteFile(file, noParameter);
    // The same rule applies to DefaultWindowNum and its Parameter parent.
    EXPECT_FALSE(WriteDefaultWindowNum(file, 3));
    EXPECT_EQ(ReadFile(file), noParameter);
}

TEST(WriteSetting, MissingOrMalformedFileIsLeftAlone)
{
    TempDir dir;
    // A write to a missing file fails and must not create it.
    EXPECT_FALSE(WritePath(dir.file("none.xml"), "/a"));
    EXPECT_FALSE(WriteMapType(dir.file("none.xml"), 2));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.xml")));

    // An unclosed document fails to parse, and the failed write leaves its bytes untouched.
    const std::string broken = "<system><local><Path>x</Path>";
    WriteFile(dir.file("bad.xml"), broken);
    EXPECT_FALSE(WritePath(dir.file("bad.xml"), "/a"));
    EXPECT_EQ(ReadFile(dir.file("bad.xml")), broken);
}

TEST(WriteSetting, MapTypeIsOnlyWrittenWhenItsElementExists)
{
    TempDir dir;
    std::string file = dir.file("ORX_Player.xml");
    const std::string original = "<system><local/><Parameter><SpeedUnit>1</SpeedUnit></Parameter></system>\n";
    WriteFile(file, original);
    // Unlike the other writers, WriteMapType reports success when its element is absent and
    // creates none; reading then yields the default 1.
    EXPECT_TRUE(WriteMapType(file, 2)); // saved, nothing created
    EXPECT_EQ(LoadPlayerSettings(file).MapType, 1);
    EXPECT_EQ(ReadFile(file).find("MapType"), std::string::npos);
}

} // namespace
} // namespace orx
