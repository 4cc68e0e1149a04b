// Dates, times and channels from folder and file names, and the PlayTime calendar.
#include "recording/PlayTime.h"
#include "recording/RecordingName.h"

#include <gtest/gtest.h>

namespace {

// Builds a PlayTime from calendar fields; the rest is value-initialised to zero.
PlayTime at(int y, int mo, int d, int h, int mi, int s)
{
    PlayTime t{};
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

// Seconds are counted from 1970-01-01 UTC and may be negative: one second before the epoch is -1.
// A round trip through PlayTimeFromSeconds gives back the same fields, with microseconds zero.
TEST(PlayTimeCalendar, ConvertsAsUtcBothWays)
{
    struct Case {
        PlayTime t;
        int64_t seconds;
    } cases[] = {
        {at(1970, 1, 1, 0, 0, 0), 0},
        {at(2011, 5, 12, 10, 20, 30), 1305195630},
        {at(2024, 2, 29, 23, 59, 59), 1709251199},
        {at(2036, 12, 31, 0, 0, 0), 2114294400},
        {at(1969, 12, 31, 23, 59, 59), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PlayTimeToSeconds(c.t), c.seconds) << c.t.year;
        const PlayTime back = PlayTimeFromSeconds(c.seconds);
        EXPECT_EQ(ComparePlayTime(back, c.t), 0);
        EXPECT_EQ(back.year, c.t.year);
        EXPECT_EQ(back.second, c.t.second);
        EXPECT_EQ(PlayTimeMicroseconds(back), 0);
    }
}

// ComparePlayTime looks at whole seconds only, so 999999 microseconds still compare equal. One
// second after 31 January 23:59:59 is 1 February.
TEST(PlayTimeCalendar, IgnoresMicrosecondsAndRollsOverMonthEnds)
{
    PlayTime a = at(2011, 1, 31, 23, 59, 59);
    SetPlayTimeMicroseconds(&a, 999999);
    EXPECT_EQ(PlayTimeMicroseconds(a), 999999);
    EXPECT_EQ(ComparePlayTime(a, at(2011, 1, 31, 23, 59, 59)), 0);
    const PlayTime next = PlayTimeFromSeconds(PlayTimeToSeconds(a) + 1);
    EXPECT_EQ(next.month, 2);
    EXPECT_EQ(next.day, 1);
    EXPECT_LT(ComparePlayTime(a, next), 0);
    EXPECT_GT(ComparePlayTime(next, a), 0);
}

// Only the 17- and 19-character names here get a nonzero kind; 16 and 18 characters give 0. Both
// path separators are accepted, and a bare file name has an empty parent.
TEST(RecordingNames, KindsAndShapes)
{
    EXPECT_EQ(RecordingKind("F10203000c1x.asf"), 0); // 16 characters
    EXPECT_EQ(RecordingKind("F10203000c1xx.asf"), 1);
    EXPECT_EQ(RecordingKind("F10203000A1xx.asf"), 2);
    EXPECT_EQ(RecordingKind("F10203000c1x07.asf"), 0); // 18 characters
    EXPECT_EQ(RecordingKind("F10203000c1x07x.asf"), 7);
    EXPECT_TRUE(IsRecordingFileName("F10203000c1xx.asf"));
    EXPECT_FALSE(IsRecordingFileName("G10203000c1xx.asf"));
    EXPECT_TRUE(IsDateFolderName("2011-05-12"));
    EXPECT_FALSE(IsDateFolderName("2011-05-1"));
    EXPECT_FALSE(IsDateFolderName("2011_05_12"));
    EXPECT_EQ(PathFileName("a\\b/c.asf"), "c.asf");
    EXPECT_EQ(PathParentName("x/2011-05-12\\F.asf"), "2011-05-12");
    EXPECT_EQ(PathParentName("F.asf"), "");
}

TEST(RecordingNames, StartTimeAndChannelFromPath)
{
    // Read as two-digit year, month, day, hour, minute and second: {11, 6, 7, 8, 9, 10} becomes
    // 2011-06-07 08:09:10 wherever the stored start is used.
    const StoredStart stored{11, 6, 7, 8, 9, 10};
    struct Case {
        const char *path;
        PlayTime start;
        int channel;
    } cases[] = {
        // the day folder gives the date, the 17-character name the time and channel
        {"/d/2011-05-12/F10203000c1xx.asf", at(2011, 5, 12, 10, 20, 30), 1},
        {"d\\2011-05-12\\F10203000A3xx.asf", at(2011, 5, 12, 10, 20, 30), 3},
        {"/d/2011-05-12/F10203000c2x07x.asf", at(2011, 5, 12, 10, 20, 30), 2},
        // a folder that is not a date: the stored date
        {"/d/video/F10203000c1xx.asf", at(2011, 6, 7, 10, 20, 30), 1},
        // 18 characters, or not beginning with 'F': stored time, channel 1
        {"/d/2011-05-12/F10203000c4xxy.asf", at(2011, 5, 12, 8, 9, 10), 1},
        {"/d/2011-05-12/G10203000c4xx.asf", at(2011, 5, 12, 8, 9, 10), 1},
        // clamps
        {"/d/2040-01-01/F10203000c1xx.asf", at(2000, 1, 1, 10, 20, 30), 1},
        {"/d/1969-13-32/F10203000c1xx.asf", at(2000, 1, 1, 10, 20, 30), 1},
        {"/d/2011-00-00/F24606000c9xx.asf", at(2011, 1, 1, 0, 0, 0), 1},
        {"/d/2011-05-12/F23595900c0xx.asf", at(2011, 5, 12, 23, 59, 59), 1},
        {"F10203000c4xx.asf", at(2011, 6, 7, 10, 20, 30), 4},
    };
    // Out-of-range values are clamped: a year outside the accepted span gives 2000-01-01, and
    // month or day 0 becomes 1. Hour 24 and minute 60 from the name give 00:00:00, and channel 9
    // or 0 becomes 1.
    for (const Case &c : cases) {
        PlayTime start{};
        int channel = -1;
        StartFromPath(c.path, stored, &start, &channel);
        EXPECT_EQ(PlayTimeToSeconds(start), PlayTimeToSeconds(c.start)) << c.path;
        EXPECT_EQ(start.year, c.start.year) << c.path;
        EXPECT_EQ(channel, c.channel) << c.path;
    }
}

TEST(RecordingNames, StoredDateIsClampedToo)
{
    PlayTime start{};
    // Stored values are clamped the same way: year 40, month 0, day 99, hour 25, minute 61 and
    // second 60 give 2000-01-01 00:00:00. The channel pointer may be null.
    StartFromPath("/x/video/F.asf", StoredStart{40, 0, 99, 25, 61, 60}, &start, nullptr);
    EXPECT_EQ(start.year, 2000);
    EXPECT_EQ(start.month, 1);
    EXPECT_EQ(start.day, 1);
    EXPECT_EQ(start.hour, 0);
    EXPECT_EQ(start.minute, 0);
    EXPECT_EQ(start.second, 0);
}

} // namespace
