// Classification of recordings by name and the times older names carry.
#include "recording/FileType.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A path of total length len: "/" and a file name of '_' with texts placed at
// positions counted back from the end.
std::string pathWith(size_t len, const std::vector<std::pair<size_t, std::string>> &fields,
                     const std::string &prefix = "/")
{
    std::string p(len, '_');
    p.replace(0, prefix.size(), prefix);
    for (const auto &[fromEnd, text] : fields) p.replace(len - fromEnd, text.size(), text);
    return p;
}

// Layout A: date at -39/-37/-35, rate digits at -28, start -23, end -16, standard -9.
std::string madPath(const std::string &rates, const std::string &standard, const std::string &start = "102030",
                    const std::string &end = "112030")
{
    return pathWith(48, {{39, "110512"}, {28, rates}, {23, start}, {16, end}, {9, standard}, {4, ".mad"}});
}

TEST(FileClassification, ExtensionTableInOrder)
{
    struct Case {
        const char *path;
        bool known;
        int type, subType;
        NameLayout layout;
    } cases[] = {
        {"/d/a.mad", true, 3, 10, NameLayout::A},
        {"/d/a.car", true, 4, 8, NameLayout::None},
        {"/d/a.stm", true, 1, 10, NameLayout::B},
        {"/d/a.atm", true, 2, 6, NameLayout::C},
        {"/d/a.m65", true, 4, 9, NameLayout::None},
        {"/d/a.asf", false, 0, 10, NameLayout::None},
        // ".car" anywhere wins, also in a folder name of an ".asf" file
        {"/disk.car/2011-05-12/F10203000c1xx.asf", true, 4, 8, NameLayout::None},
        // the first extension of the table wins, not the last in the path
        {"/x.stm/y.mad", true, 3, 10, NameLayout::A},
        {"/x.m65/y.atm", true, 2, 6, NameLayout::C},
        {"/d/a.MAD", false, 0, 10, NameLayout::None},
    };
    for (const Case &c : cases) {
        const FileClass fc = ClassifyFileName(c.path, 10, false);
        EXPECT_EQ(fc.known, c.known) << c.path;
        EXPECT_EQ(fc.fileType, c.type) << c.path;
        EXPECT_EQ(fc.subType, c.subType) << c.path;
        EXPECT_EQ(fc.layout, c.layout) << c.path;
    }
}

TEST(FileClassification, RateAnalysisVariant)
{
    EXPECT_FALSE(ClassifyFileName("/d/a.m65", 10, true).known);
    EXPECT_EQ(ClassifyFileName("/d/a.atm", 10, true).subType, 10);
    EXPECT_EQ(ClassifyFileName("/d/a.car", 3, true).subType, 3);
    EXPECT_FALSE(ClassifyFileName("/d/F10203000c1xx.asf", 10, true).known);
}

TEST(FrameIntervals, Table)
{
    const int k25[] = {40, 80, 160, 320, 640, 1280};
    const int k30[] = {33, 67, 133, 267, 533, 1067};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FrameIntervalFor(i, 0), k25[i]);
        EXPECT_EQ(FrameIntervalFor(i, 1), k30[i]);
        EXPECT_EQ(FrameIntervalFor(i, 5), k30[i]);
    }
    EXPECT_EQ(FrameIntervalFor(6, 0), 40);
    EXPECT_EQ(FrameIntervalFor(7, 1), 40);
    EXPECT_EQ(FrameIntervalFor(-1, 0), 40);
}

TEST(OldNames, LayoutAReadsDateTimesAndPerChannelRate)
{
    NameTimes t;
    ASSERT_TRUE(ParseOldName(madPath("0123", "0"), NameLayout::A, 0, &t));
    const int start[6] = {11, 5, 12, 10, 20, 30};
    const int end[6] = {11, 5, 12, 11, 20, 30};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.start[i], start[i]) << i;
        EXPECT_EQ(t.end[i], end[i]) << i;
    }
    EXPECT_EQ(t.frameIntervalMs, 40);
    ASSERT_TRUE(ParseOldName(madPath("0123", "0"), NameLayout::A, 3, &t));
    EXPECT_EQ(t.frameIntervalMs, 320);
    // standard flag 1: the 30-frame row
    ASSERT_TRUE(ParseOldName(madPath("0123", "1"), NameLayout::A, 1, &t));
    EXPECT_EQ(t.frameIntervalMs, 67);
    ASSERT_TRUE(ParseOldName(madPath("0123", "1"), NameLayout::A, 0, &t));
    EXPECT_EQ(t.frameIntervalMs, 33);
    // a rate digit of 7
    ASSERT_TRUE(ParseOldName(madPath("7777", "1"), NameLayout::A, 2, &t));
    EXPECT_EQ(t.frameIntervalMs, 40);
}

TEST(OldNames, LayoutALengthRules)
{
    NameTimes t;
    EXPECT_FALSE(ParseOldName(std::string(31, 'x') + "", NameLayout::A, 0, &t));
    // file name (with its separator) shorter than 33 fails
    EXPECT_FALSE(ParseOldName(pathWith(40, {{4, ".mad"}}, "/folder_x/"), NameLayout::A, 0, &t));
    // long enough name, path under 40: the date is -1, still a success
    ASSERT_TRUE(ParseOldName(pathWith(36, {{23, "102030"}, {16, "112030"}, {4, ".mad"}}), NameLayout::A, 0, &t));
    EXPECT_EQ(t.start[0], -1);
    EXPECT_EQ(t.start[1], -1);
    EXPECT_EQ(t.end[2], -1);
    EXPECT_EQ(t.start[3], 10);
    // "/stm" prefix: date at 8, 11 and 14, whatever the name's length
    const std::string stm = pathWith(40, {{32, "09"}, {29, "12"}, {26, "31"}, {23, "235959"}, {16, "000001"}, {4, ".mad"}},
                                     "/STM/x/");
    ASSERT_TRUE(ParseOldName(stm, NameLayout::A, 0, &t));
    EXPECT_EQ(t.start[0], 9);
    EXPECT_EQ(t.start[1], 12);
    EXPECT_EQ(t.start[2], 31);
    // end hour before start hour: the end date rolls over the year
    EXPECT_EQ(t.end[0], 10);
    EXPECT_EQ(t.end[1], 1);
    EXPECT_EQ(t.end[2], 1);
}

TEST(OldNames, LayoutBDateRollAndRate)
{
    // rate at -7, standard at -9, date at -35/-33/-31, start -23, end -16
    const std::string p =
        pathWith(44, {{35, "110228"}, {23, "230000"}, {16, "003000"}, {9, "1"}, {7, "2"}, {4, ".stm"}});
    NameTimes t;
    ASSERT_TRUE(ParseOldName(p, NameLayout::B, 0, &t));
    EXPECT_EQ(t.start[0], 11);
    EXPECT_EQ(t.start[1], 2);
    EXPECT_EQ(t.start[2], 28);
    EXPECT_EQ(t.start[3], 23);
    EXPECT_EQ(t.end[0], 11);
    EXPECT_EQ(t.end[1], 3);
    EXPECT_EQ(t.end[2], 1);
    EXPECT_EQ(t.end[3], 0);
    EXPECT_EQ(t.end[4], 30);
    EXPECT_EQ(t.frameIntervalMs, 133);
    const std::string pal = pathWith(44, {{35, "120228"}, {23, "230000"}, {16, "003000"}, {9, "0"}, {7, "1"}, {4, ".stm"}});
    ASSERT_TRUE(ParseOldName(pal, NameLayout::B, 0, &t));
    EXPECT_EQ(t.end[1], 2); // 2012 is a leap year
    EXPECT_EQ(t.end[2], 29);
    EXPECT_EQ(t.frameIntervalMs, 80);
    EXPECT_FALSE(ParseOldName(pathWith(40, {{4, ".stm"}}, "/folder_x/"), NameLayout::B, 0, &t));
}

TEST(OldNames, LayoutCFiveDigits)
{
    // date -52/-50/-48, start -36, end -29, digits at -22 (standard, x, rate, x, x)
    const std::string p = pathWith(60, {{52, "130704"}, {36, "080000"}, {29, "090000"}, {22, "10400"}, {4, ".atm"}});
    NameTimes t;
    ASSERT_TRUE(ParseOldName(p, NameLayout::C, 0, &t));
    EXPECT_EQ(t.start[0], 13);
    EXPECT_EQ(t.start[2], 4);
    EXPECT_EQ(t.end[3], 9);
    EXPECT_EQ(t.frameIntervalMs, 533);
    EXPECT_FALSE(ParseOldName(std::string(44, '_'), NameLayout::C, 0, &t));
    NameTimes shortDate;
    ASSERT_TRUE(ParseOldName(pathWith(50, {{36, "080000"}, {29, "090000"}, {22, "00000"}, {4, ".atm"}}), NameLayout::C, 0,
                             &shortDate));
    EXPECT_EQ(shortDate.start[0], -1);
    EXPECT_EQ(shortDate.frameIntervalMs, 40);
}

} // namespace
