// The pure pieces of the player: the moment a command-line location names,
// the video windows' rectangles, and calendar arithmetic on PlayTime.
#include "CommandLine.h"
#include "PlayTimes.h"
#include "SpeedModel.h"
#include "VideoLayout.h"

#include <QtTest>

using namespace orx::player;

// Registers std::string as a Qt meta type, so it can be held in a QVariant.
Q_DECLARE_METATYPE(std::string)

namespace {

// Uses the same layout as the fake library's seek line, so expected values read as plain dates.
QString Format(const PlayTime &t)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Prints left,top-right,bottom.
QString Format(const Rect &r)
{
    return QString::asprintf("%d,%d-%d,%d", r.left, r.top, r.right, r.bottom);
}

} // namespace

class LayoutAndTimesTest : public QObject {
    Q_OBJECT
private slots:
    // An empty expected value means TimeFromLocation gave year 0. The clock comes from the file
    // name: "F09301500c100.asf" gives 09:30:15, and a name one character shorter gives nothing.
    // The date comes from the folder: 2000-01-01 when the folder has no date or an impossible one,
    // year 2000 when the year is out of range, and month 13 and day 32 each clamped to 1.
    void timeFromLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("17-character name") << "/media/disk/2012-05-01/F09301500c100.asf" << "2012-05-01 09:30:15";
        QTest::newRow("backslashes") << "D:\\2012-05-01\\F09301500c100.asf" << "2012-05-01 09:30:15";
        QTest::newRow("16-character name") << "/media/disk/2012-05-01/F0930150c100.asf" << "";
        QTest::newRow("impossible date folder") << "/m/1969-13-00/F09301500c100.asf" << "2000-01-01 09:30:15";
        QTest::newRow("year out of range") << "/m/2040-05-02/F09301500c100.asf" << "2000-05-02 09:30:15";
        QTest::newRow("month and day clamp") << "/m/2012-13-32/F09301500c100.asf" << "2012-01-01 09:30:15";
        QTest::newRow("undated folder") << "/m/recordings/F09301500c100.asf" << "2000-01-01 09:30:15";
        QTest::newRow("folder only") << "/m/2012-05-01/" << "";
        QTest::newRow("no separator") << "F09301500c100.asf" << "2000-01-01 09:30:15";
        QTest::newRow("empty") << "" << "";
    }
    void timeFromLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        const PlayTime t = TimeFromLocation(location.toStdString());
        // A zero year stands for no time and compares as an empty string.
        QCOMPARE(t.year == 0 ? QString() : Format(t), expected);
    }

    void locationArgument()
    {
        // Expects an empty string when only the program name is given, and otherwise the first
        // argument after it.
        QCOMPARE(LocationArgument({"ORX_Player"}), std::string());
        QCOMPARE(LocationArgument({"ORX_Player", "/a/b.asf", "x"}), std::string("/a/b.asf"));
    }

    // The 800 by 600 area halves into 400 by 300 cells, each starting one pixel inside: the first
    // runs from 11,41 to 10+400,40+300, which is 410,340.
    void gridOfFourCells()
    {
        const Rect area{10, 40, 810, 640};
        const VideoPlacement p = PlaceVideoWindows(area, 4, false, 0);
        QCOMPARE(Format(p.windows[0]), QString("11,41-410,340"));
        QCOMPARE(Format(p.windows[1]), QString("411,41-810,340"));
        QCOMPARE(Format(p.windows[2]), QString("11,341-410,640"));
        QCOMPARE(Format(p.windows[3]), QString("411,341-810,640"));
    }

    // A width of 801 and a height of 601 still give 400 by 300 cells. Window 1 is expected to take
    // the whole right column down to the area's bottom at 641, and window 3 stays empty.
    void threeWindowsMergeTheRightColumn()
    {
        const Rect area{10, 40, 811, 641}; // odd sizes: cells truncate
        const VideoPlacement p = PlaceVideoWindows(area, 9, false, 2);
        QCOMPARE(Format(p.windows[0]), QString("11,41-410,340"));
        QCOMPARE(Format(p.windows[1]), QString("411,41-810,641"));
        QCOMPARE(Format(p.windows[2]), QString("11,341-410,640"));
        QVERIFY(p.windows[3].IsEmpty());
    }

    // Window 2 alone sits one pixel in from each edge, 11,41 to 809,639, and the other three
    // windows are empty.
    void singleWindowFillsTheAreaLessOnePixel()
    {
        const VideoPlacement p = PlaceVideoWindows({10, 40, 810, 640}, 4, true, 2);
        QCOMPARE(Format(p.windows[2]), QString("11,41-809,639"));
        QVERIFY(p.windows[0].IsEmpty() && p.windows[1].IsEmpty() && p.windows[3].IsEmpty());
    }

    void videoAreaFollowsTheDurationText()
    {
        // The expected right edge equals the text's right edge at 760, and the bottom at 590 is
        // ten pixels above the text's top at 600.
        const Rect area = VideoArea(30, {700, 600, 760, 618});
        QCOMPARE(Format(area), QString("10,40-760,590"));
    }

    void playTimesRoundTrip_data()
    {
        QTest::addColumn<qlonglong>("seconds");
        QTest::addColumn<QString>("text");
        // Each row must survive the round trip from seconds to PlayTime and back, including -1,
        // one second before the epoch, and a leap day.
        QTest::newRow("epoch") << 0LL << "1970-01-01 00:00:00";
        QTest::newRow("recording") << 1715500800LL << "2024-05-12 08:00:00";
        QTest::newRow("leap day") << 951782400LL << "2000-02-29 00:00:00";
        QTest::newRow("before epoch") << -1LL << "1969-12-31 23:59:59";
        QTest::newRow("last of 2036") << 2114380799LL << "2036-12-31 23:59:59";
    }
    void playTimesRoundTrip()
    {
        QFETCH(qlonglong, seconds);
        QFETCH(QString, text);
        QCOMPARE(Format(FromSeconds(seconds)), text);
        QCOMPARE(qlonglong(ToSeconds(FromSeconds(seconds))), seconds);
    }

    void spansAndEditorTime()
    {
        // 3725 s is 1 h 2 min 5 s. A whole day in 86400+61 is dropped, a negative span shows as
        // zero, and second 60 rolls over into the next minute.
        QCOMPARE(FormatSpan(3725), std::string("01:02:05"));
        QCOMPARE(FormatSpan(86400 + 61), std::string("00:01:01")); // hours within a day
        QCOMPARE(FormatSpan(-5), std::string("00:00:00"));
        QCOMPARE(FormatEditorTime(MakePlayTime(2024, 5, 12, 8, 3, 9)), std::string("2024-05-12_08:03:09"));
        QCOMPARE(ToSeconds(MakePlayTime(2024, 5, 12, 8, 0, 60)), ToSeconds(MakePlayTime(2024, 5, 12, 8, 1, 0)));
    }

    void speedStepsWrap()
    {
        // Steps show as powers of two, so step 3 is X8. After step -4 in rewind mode, the next
        // rewind step wraps to 0 and fast forward starts at 1. After step 3, slow starts at -1.
        SpeedModel m;
        m.Accept(-4, SpeedMode::Rewind);
        QCOMPARE(m.NextRewind(), 0);
        QCOMPARE(m.NextFastForward(), 1);
        m.Accept(3);
        QCOMPARE(m.NextSlow(), -1);
        QCOMPARE(m.SpeedText(), std::string("FF X8"));
        QCOMPARE(m.LabelText("Fast", "Back"), std::string("Fast X8"));
    }
};

QTEST_GUILESS_MAIN(LayoutAndTimesTest)
#include "layout_and_times_test.moc"
