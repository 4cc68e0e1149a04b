// The file list's data below the widgets: item records, the alarm types, the
// filters, the rows with their groups and the mouse selection rules.
#include "AlarmTypeSet.h"
#include "CalendarTime.h"
#include "DatetimeFileListModel.h"
#include "FakeIndexLibrary.h"
#include "IndexItem.h"
#include "ItemFilter.h"

#include <QTest>

#include <atomic>
#include <sstream>
#include <thread>

using namespace orx::player;
using filelisttest::ItemBytes;

namespace {

// Seconds of the date plus the time of day; the defaults give midnight.
int64_t at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateSeconds(y, mo, d) + h * 3600 + mi * 60 + s;
}

// Selection as "HH:MM:SS,..." in selection order.
QString selection(const CDatetimeFileListModel &model)
{
    QStringList parts;
    for (const CDatetimeFileItem &item : model.SelectedItems())
        parts << QString::fromStdString(TimeText(item.startFields));
    return parts.join(',');
}

// Two days of one month: rows 0 year, 1 month, 2 day 12, 3-5 recordings at
// 08:00, 09:00, 10:00, 6 day 13, 7-8 recordings at 08:00, 09:00.
void fillTwoDays(CDatetimeFileListModel &model)
{
    // Added out of order, as a folder listing may deliver them.
    model.AddOrUpdate(at(2024, 5, 13, 9), at(2024, 5, 13, 9, 1), "Normal", "b2");
    // Paths beginning with a are on 12 May and paths beginning with b are on 13 May, numbered in
    // time order. This is how the mouse-selection data names its results.
    model.AddOrUpdate(at(2024, 5, 12, 8), at(2024, 5, 12, 8, 1), "Normal", "a1");
    model.AddOrUpdate(at(2024, 5, 12, 10), at(2024, 5, 12, 10, 1), "Alarm", "a3");
    model.AddOrUpdate(at(2024, 5, 12, 9), at(2024, 5, 12, 9, 1), "Normal", "a2");
    model.AddOrUpdate(at(2024, 5, 13, 8), at(2024, 5, 13, 8, 1), "Normal", "b1");
}

} // namespace

class FileListModelTest : public QObject {
    Q_OBJECT

private slots:
    void parsesItemRecords();
    void refusesShortRecords();
    void boundsThePath_data();
    void boundsThePath();
    void alarmTypeSetHoldsFortyTypes();
    void dialogRowsMapToNumbers_data();
    void dialogRowsMapToNumbers();
    void filterDecisions_data();
    void filterDecisions();
    void splitsCalendarTimes_data();
    void splitsCalendarTimes();
    void columnsShareTheWidth_data();
    void columnsShareTheWidth();
    void rowsAreGroupedInTimeOrder();
    void groupOf1970ShowsNothing();
    void mouseSelection_data();
    void mouseSelection();
    void monthGroupEndsAtTheYearsEnd();
    void sameStartUpdatesTheRow();
    void allSelectedModeIgnoresClicksAndTakesNewRows();
    void selectFirstTakesTheEarliest();
    void clearKeepsTheMode();
    void addsWhileAnotherThreadReads();
};

void FileListModelTest::parsesItemRecords()
{
    // The start and end have all-distinct bytes, and the end is above 0x7FFFFFFF. Both must come
    // back unchanged.
    const std::vector<uint8_t> bytes = ItemBytes("/sd/2024-05-12/F080000A1c100.asf", 0x01020304u, 0xF1020380u, 2);
    IndexItem item;
    QVERIFY(ParseIndexItem(bytes.data(), bytes.size(), &item));
    QCOMPARE(item.path, std::string("/sd/2024-05-12/F080000A1c100.asf"));
    QCOMPARE(item.start, 0x01020304u);
    QCOMPARE(item.end, 0xF1020380u);
    QCOMPARE(int(item.kind), 2);
}

void FileListModelTest::refusesShortRecords()
{
    std::vector<uint8_t> bytes = ItemBytes("x", 1, 2, 1);
    IndexItem item;
    item.path = "kept";
    // A null buffer, or a record one byte shorter than kIndexItemMinSize, is refused and leaves
    // the item untouched. Exactly the minimum size parses.
    QVERIFY(!ParseIndexItem(nullptr, bytes.size(), &item));
    QVERIFY(!ParseIndexItem(bytes.data(), kIndexItemMinSize - 1, &item));
    QCOMPARE(item.path, std::string("kept"));
    QVERIFY(ParseIndexItem(bytes.data(), kIndexItemMinSize, &item));
    QCOMPARE(item.path, std::string("x"));
}

void FileListModelTest::boundsThePath_data()
{
    QTest::addColumn<int>("written");  // bytes of path text put into the record
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<int>("expected"); // characters read
    QTest::newRow("short") << 20 << true << 20;
    QTest::newRow("longest") << 259 << true << 259;
    QTest::newRow("unterminated field") << 260 << false << 259;
    QTest::newRow("text running into the name") << 284 << false << 259;
}

void FileListModelTest::boundsThePath()
{
    QFETCH(int, written);
    QFETCH(bool, terminated);
    QFETCH(int, expected);
    // A zeroed record of full size gets path text written from offset 34, with letters cycling a
    // to z, and the kind set at offset 333.
    std::vector<uint8_t> bytes(QL_INDEX_ITEM_SIZE, 0);
    for (int i = 0; i < written; ++i)
        bytes[34 + i] = static_cast<uint8_t>('a' + i % 26);
    // The unterminated rows must really have text at offset 34 + 259, so the 259-character limit
    // comes from the parser and not from a zero byte.
    if (!terminated) QVERIFY(bytes[34 + 259] != 0);
    bytes[333] = 5; // the path text never reaches the kind
    IndexItem item;
    QVERIFY(ParseIndexItem(bytes.data(), bytes.size(), &item));
    QCOMPARE(int(item.path.size()), expected);
    // The path never carries an embedded NUL, and the kind byte is read apart from any overlong
    // text.
    QCOMPARE(item.path.find('\0'), std::string::npos);
    QCOMPARE(int(item.kind), 5);
}

void FileListModelTest::alarmTypeSetHoldsFortyTypes()
{
    AlarmTypeSet set;
    const std::vector<int> numbers = set.Numbers();
    // The numbers run from 3003 to 3045 without 3010, 3028 and 3029: 43 numbers minus 3 gives 40.
    QCOMPARE(numbers.size(), size_t(40));
    QCOMPARE(numbers.front(), 3003);
    QCOMPARE(numbers.back(), 3045);
    for (int n = 3000; n <= 3050; ++n) {
        const bool member = n >= 3003 && n <= 3045 && n != 3010 && n != 3028 && n != 3029;
        QCOMPARE(set.Contains(n), member);
        QCOMPARE(set.IsEnabled(n), member); // all enabled at start
    }
    // Enabling a number outside the set returns false and changes nothing. A member returns true.
    QVERIFY(!set.SetEnabled(3010, true));
    QVERIFY(!set.IsEnabled(3010));
    QVERIFY(set.SetEnabled(3011, false));
    QVERIFY(!set.IsEnabled(3011));
    // A set with one type switched off compares unequal to a default set.
    QVERIFY(set != AlarmTypeSet());
}

void FileListModelTest::dialogRowsMapToNumbers_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::newRow("first") << 0 << 3003;
    // Rows 0 to 6 map to 3003 to 3009. Rows 7 to 23 map to 3011 to 3027, skipping 3010. Rows 24 to
    // 39 map to 3030 to 3045, skipping 3028 and 3029.
    QTest::newRow("last of the first run") << 6 << 3009;
    QTest::newRow("after 3010") << 7 << 3011;
    QTest::newRow("type 12 at row 8") << 8 << 3012;
    QTest::newRow("last of the second run") << 23 << 3027;
    QTest::newRow("after 3028 and 3029") << 24 << 3030;
    QTest::newRow("last") << 39 << 3045;
}

void FileListModelTest::dialogRowsMapToNumbers()
{
    QFETCH(int, row);
    QFETCH(int, number);
    QCOMPARE(AlarmTypeSet::NumberForRow(row), number);
    // Every row lands on the entry shown there.
    const std::vector<int> numbers = AlarmTypeSet().Numbers();
    for (int r = 0; r < 40; ++r)
        QCOMPARE(AlarmTypeSet::NumberForRow(r), numbers[size_t(r)]);
}

void FileListModelTest::filterDecisions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<int>("disabledType"); // 0: none
    QTest::addColumn<int>("text");
    QTest::addColumn<bool>("passes");
    // Kinds 0 and 1 pass only while normal recordings are on, with text 133; the alarm switch does
    // not touch them. Kind 2 uses text 138 and follows the alarm switch only.
    QTest::newRow("0 normal on") << 0 << true << true << 0 << 133 << true;
    QTest::newRow("1 normal on") << 1 << true << true << 0 << 133 << true;
    QTest::newRow("0 normal off") << 0 << true << false << 0 << 133 << false;
    QTest::newRow("1 normal off") << 1 << true << false << 0 << 133 << false;
    QTest::newRow("1 alarm off") << 1 << false << true << 0 << 133 << true;
    QTest::newRow("2 alarm on") << 2 << true << true << 0 << 138 << true;
    QTest::newRow("2 alarm off") << 2 << false << true << 0 << 138 << false;
    QTest::newRow("2 normal off") << 2 << true << false << 0 << 138 << true;
    // Any other kind gets text 3000 plus the kind. It passes only when alarms are on and the
    // number is a set member that is enabled, so 10, 28, 46 and 255 never pass.
    QTest::newRow("7") << 7 << true << true << 0 << 3007 << true;
    QTest::newRow("7 alarm off") << 7 << false << true << 0 << 3007 << false;
    QTest::newRow("11 disabled") << 11 << true << true << 3011 << 3011 << false;
    QTest::newRow("12 with 11 disabled") << 12 << true << true << 3011 << 3012 << true;
    QTest::newRow("10 is no type") << 10 << true << true << 0 << 3010 << false;
    QTest::newRow("28 is no type") << 28 << true << true << 0 << 3028 << false;
    QTest::newRow("45") << 45 << true << true << 0 << 3045 << true;
    QTest::newRow("46 is no type") << 46 << true << true << 0 << 3046 << false;
    QTest::newRow("255") << 255 << true << true << 0 << 3255 << false;
}

void FileListModelTest::filterDecisions()
{
    QFETCH(int, kind);
    QFETCH(bool, alarm);
    QFETCH(bool, normal);
    QFETCH(int, disabledType);
    QFETCH(int, text);
    QFETCH(bool, passes);
    FilterState filter;
    filter.alarm = alarm;
    filter.normal = normal;
    if (disabledType) filter.alarmTypes.SetEnabled(disabledType, false);
    const ItemDecision d = DecideItem(static_cast<uint8_t>(kind), filter);
    QCOMPARE(d.typeText, text);
    QCOMPARE(d.passes, passes);
}

void FileListModelTest::splitsCalendarTimes_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("fields");
    // Covers the epoch, a leap day, the last second of a year, the day after a century leap day,
    // and the largest 32-bit start.
    QTest::newRow("epoch") << qint64(0) << "1970-01-01 00:00:00";
    QTest::newRow("leap day") << qint64(1709210096) << "2024-02-29 12:34:56";
    QTest::newRow("last second of a year") << qint64(1704067199) << "2023-12-31 23:59:59";
    QTest::newRow("2000-03-01") << qint64(951868800) << "2000-03-01 00:00:00";
    QTest::newRow("end of u32") << qint64(4294967295) << "2106-02-07 06:28:15";
}

void FileListModelTest::splitsCalendarTimes()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, fields);
    const CalendarFields f = SplitSeconds(seconds);
    QCOMPARE(QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second),
             fields);
    // Joining the fields back into seconds must give the input, so splitting and DateSeconds
    // agree.
    QCOMPARE(DateSeconds(f.year, f.month, f.day) + f.hour * 3600 + f.minute * 60 + f.second, int64_t(seconds));
}

void FileListModelTest::columnsShareTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("type");
    // The year, month and day columns are fixed at 35 each, 105 in all, and the other three share
    // the rest. 405 - 105 = 300 gives 100 each; for 407 the 2 left over go to the type column.
    QTest::newRow("wide") << 405 << 100 << 100;
    QTest::newRow("remainder to type") << 407 << 100 << 102;
    // Below three times 60 the time columns stay at 60 each. totalWidth is then 105 + 180 = 285
    // instead of the given width.
    QTest::newRow("narrow") << 200 << 60 << 60;
    QTest::newRow("none") << 0 << 60 << 60;
}

void FileListModelTest::columnsShareTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, share);
    QFETCH(int, type);
    const FileListColumns c = ComputeColumns(width);
    QCOMPARE(c.width[kColumnYear], 35);
    QCOMPARE(c.width[kColumnMonth], 35);
    QCOMPARE(c.width[kColumnDay], 35);
    QCOMPARE(c.width[kColumnStart], share);
    QCOMPARE(c.width[kColumnEnd], share);
    QCOMPARE(c.width[kColumnType], type);
    // Each column starts where the previous one ends.
    for (int i = 1; i < kColumnCount; ++i)
        QCOMPARE(c.x[i], c.x[i - 1] + c.width[i - 1]);
    QCOMPARE(c.totalWidth, std::max(width, 105 + 180));
}

void FileListModelTest::rowsAreGroupedInTimeOrder()
{
    CDatetimeFileListModel model;
    fillTwoDays(model);
    // With a width of 405 the time columns are 100 wide, as in the column test.
    model.Layout(405);
    QCOMPARE(model.RecordingCount(), size_t(5));
    const std::vector<CDatetimeFileItem> rows = model.Rows(0, 100);
    QStringList shown;
    for (const CDatetimeFileItem &r : rows)
        shown << QString::number(r.level) + ":" +
                     QString::fromStdString(r.level == kLevelRecording ? TimeText(r.startFields) : GroupText(r));
    // Levels 1 to 4 are year, month, day and recording. Rows come out in time order, although they
    // were added out of order.
    QCOMPARE(shown.join(' '), QString("1:2024 2:5 3:12 4:08:00:00 4:09:00:00 4:10:00:00 3:13 4:08:00:00 4:09:00:00"));
    // An 18-pixel header plus 9 rows of 18 pixels: 180 in all.
    QCOMPARE(model.ContentHeight(), 18 + 9 * 18);
    // Cells of a recording: its row's place below the header, the three time columns.
    const CDatetimeFileItem &third = rows[5];
    QCOMPARE(third.path, std::string("a3"));
    QCOMPARE(third.typeText, std::string("Alarm"));
    // rows[5] is the 10:00 recording in row 5, so its cells sit at y = 18 + 5 * 18 = 108. Start
    // begins at x 105 after the three 35-wide columns, end at 205 and type at 305.
    QCOMPARE(third.startRect, (CellRect{105, 18 + 5 * 18, 100, 18}));
    QCOMPARE(third.endRect, (CellRect{205, 18 + 5 * 18, 100, 18}));
    QCOMPARE(third.typeRect, (CellRect{305, 18 + 5 * 18, 100, 18}));
    QCOMPARE(TimeText(third.endFields), std::string("10:01:00"));
    // A row past the end gives no pointer, and a range starting there is empty.
    QVERIFY(!model.Row(9));
    QVERIFY(model.Rows(9, 5).empty());
}

void FileListModelTest::groupOf1970ShowsNothing()
{
    CDatetimeFileListModel model;
    model.AddOrUpdate(5, 65, "Normal", "early");
    model.AddOrUpdate(at(1970, 2, 2), at(1970, 2, 2, 0, 1), "Normal", "later");
    QStringList groups;
    for (const CDatetimeFileItem &r : model.Rows(0, 100))
        if (r.level != kLevelRecording) groups << QString::fromStdString(GroupText(r));
    // The year, January and its first day show nothing; February and its 2nd do.
    QCOMPARE(groups.join('|'), QString("|||2|2"));
}

void FileListModelTest::mouseSelection_data()
{
    // Rows: 0 year, 1 month, 2 day 12, 3 a1 08:00, 4 a2 09:00, 5 a3 10:00,
    // 6 day 13, 7 b1 08:00, 8 b2 09:00. Clicks: P plain, C Ctrl, S Shift.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("selected"); // paths in selection order
    QTest::addColumn<QString>("anchor");
    // Rows 3 to 5 and 7 to 8 are recordings. A plain click replaces the selection and sets the
    // anchor. A toggle click adds or removes rows in click order.
    QTest::newRow("plain") << "P4" << "a2" << "a2";
    QTest::newRow("plain replaces") << "P4 P7" << "b1" << "b1";
    QTest::newRow("ctrl adds in click order") << "P7 C3" << "b1 a1" << "b1";
    QTest::newRow("ctrl toggles off") << "P4 C7 C4" << "b1" << "a2";
    QTest::newRow("ctrl alone keeps no anchor") << "C5" << "a3" << "";
    // A shift click selects every recording between the anchor and the clicked row in time order,
    // whichever way it runs, and keeps the anchor.
    QTest::newRow("shift forward across days") << "P4 S8" << "a2 a3 b1 b2" << "a2";
    QTest::newRow("shift backward") << "P8 S4" << "a2 a3 b1 b2" << "b2";
    QTest::newRow("shift replaces the selection") << "P3 C8 P4 S5" << "a2 a3" << "a2";
    QTest::newRow("shift keeps its anchor") << "P5 S3 S7" << "a3 b1" << "a3";
    QTest::newRow("shift without anchor") << "S5" << "a3" << "";
    QTest::newRow("shift on the anchor") << "P5 S5" << "a3" << "a3";
    // A click on a group row selects that group's recordings, even with Ctrl. The anchor set by an
    // earlier plain click is kept.
    QTest::newRow("day row") << "P3 P6" << "b1 b2" << "a1";
    QTest::newRow("day row with ctrl still replaces") << "P3 C6" << "b1 b2" << "a1";
    QTest::newRow("first day row") << "P2" << "a1 a2 a3" << "";
    QTest::newRow("year row") << "P0" << "a1 a2 a3 b1 b2" << "";
    QTest::newRow("month row") << "P1" << "a1 a2 a3 b1 b2" << "";
    QTest::newRow("ctrl after a group") << "P6 C3" << "b1 b2 a1" << "";
    // Clicks on rows 9 and 99 are refused and leave the selection and anchor as they were.
    QTest::newRow("past the rows") << "P4 P9 P99" << "a2" << "a2";
}

void FileListModelTest::mouseSelection()
{
    QFETCH(QString, clicks);
    QFETCH(QString, selected);
    QFETCH(QString, anchor);
    CDatetimeFileListModel model;
    fillTwoDays(model);
    for (const QString &click : clicks.split(' ')) {
        // P stands for a plain click, C for Ctrl (toggle) and anything else for Shift (range).
        const ClickKind kind = click[0] == 'P' ? ClickKind::Plain : click[0] == 'C' ? ClickKind::Toggle : ClickKind::Range;
        const size_t row = click.mid(1).toUInt();
        // Click returns true for every row that exists, including group rows, and false past the
        // end.
        QCOMPARE(model.Click(row, kind), row < model.RowCount());
    }
    QStringList paths;
    for (const CDatetimeFileItem &item : model.SelectedItems()) {
        QVERIFY(item.selected);
        paths << QString::fromStdString(item.path);
    }
    QCOMPARE(paths.join(' '), selected);
    QCOMPARE(model.SelectedCount(), size_t(paths.size()));
    // Exactly the selected rows carry the flag.
    int flagged = 0;
    for (const CDatetimeFileItem &r : model.Rows(0, 100))
        flagged += r.selected ? 1 : 0;
    QCOMPARE(flagged, int(paths.size()));
    QString anchorPath;
    // The anchor is a start time, not a row, so it is mapped back to the path of the recording
    // with that start.
    for (const CDatetimeFileItem &r : model.Rows(0, 100))
        if (model.Anchor() && r.level == kLevelRecording && r.start == *model.Anchor())
            anchorPath = QString::fromStdString(r.path);
    QCOMPARE(anchorPath, anchor);
    // SelectedItemNumber(i) is the start of the i-th selected item. One past the count gives -1.
    for (size_t i = 0; i < model.SelectedCount(); ++i)
        QCOMPARE(model.SelectedItemNumber(i), model.SelectedItems()[i].start);
    QCOMPARE(model.SelectedItemNumber(model.SelectedCount()), int64_t(-1));
}

void FileListModelTest::monthGroupEndsAtTheYearsEnd()
{
    CDatetimeFileListModel model;
    // The December recording ends in January but is grouped by its start, which gives 8 rows.
    model.AddOrUpdate(at(2023, 12, 31, 23, 59), at(2024, 1, 1, 0, 1), "Normal", "dec");
    model.AddOrUpdate(at(2024, 1, 1, 0, 1), at(2024, 1, 1, 0, 2), "Normal", "jan");
    // 0 year 2023, 1 month 12, 2 day 31, 3 dec, 4 year 2024, 5 month 1, 6 day 1, 7 jan
    QCOMPARE(model.RowCount(), size_t(8));
    // Clicking the December 2023 month row selects only "dec", because the month's group stops at
    // the year's end. Clicking the 2024 year row selects only "jan".
    QVERIFY(model.Click(1, ClickKind::Plain));
    QCOMPARE(model.SelectedCount(), size_t(1));
    QCOMPARE(model.SelectedItems()[0].path, std::string("dec"));
    QVERIFY(model.Click(4, ClickKind::Plain));
    QCOMPARE(model.SelectedItems()[0].path, std::string("jan"));
    QCOMPARE(model.SelectedCount(), size_t(1));
}

void FileListModelTest::sameStartUpdatesTheRow()
{
    CDatetimeFileListModel model;
    QVERIFY(model.AddOrUpdate(at(2024, 5, 12, 8), at(2024, 5, 12, 8, 1), "Normal", "first"));
    QVERIFY(model.Click(3, ClickKind::Plain));
    // Adding the same start again returns false and updates the row in place. The row keeps its
    // position and its selection, and its end fields are recomputed.
    QVERIFY(!model.AddOrUpdate(at(2024, 5, 12, 8), at(2024, 5, 12, 8, 5), "Alarm", "second"));
    QCOMPARE(model.RecordingCount(), size_t(1));
    QCOMPARE(model.RowCount(), size_t(4));
    const auto row = model.Row(3);
    QVERIFY(row);
    QCOMPARE(row->path, std::string("second"));
    QCOMPARE(row->typeText, std::string("Alarm"));
    QCOMPARE(row->end, at(2024, 5, 12, 8, 5));
    QCOMPARE(TimeText(row->endFields), std::string("08:05:00"));
    QVERIFY(row->selected);
    QCOMPARE(model.SelectedCount(), size_t(1));
}

void FileListModelTest::allSelectedModeIgnoresClicksAndTakesNewRows()
{
    CDatetimeFileListModel model;
    fillTwoDays(model);
    model.SelectAll(true);
    QVERIFY(model.IsAllSelectedMode());
    QCOMPARE(selection(model), QString("08:00:00,09:00:00,10:00:00,08:00:00,09:00:00"));
    for (size_t row = 0; row < model.RowCount(); ++row)
        for (ClickKind kind : {ClickKind::Plain, ClickKind::Toggle, ClickKind::Range})
            QVERIFY(!model.Click(row, kind));
    QCOMPARE(model.SelectedCount(), size_t(5));
    // A new row joins the selection even though it starts earlier, on 11 May. It appears last in
    // selection order.
    model.AddOrUpdate(at(2024, 5, 11, 7), at(2024, 5, 11, 7, 1), "Normal", "new");
    QCOMPARE(model.SelectedCount(), size_t(6));
    QCOMPARE(model.SelectedItems().back().path, std::string("new"));
    // Leaving the mode empties the selection, and clicks are taken again.
    model.SelectAll(false);
    QVERIFY(!model.IsAllSelectedMode());
    QCOMPARE(model.SelectedCount(), size_t(0));
    QVERIFY(model.Click(4, ClickKind::Plain));
}

void FileListModelTest::selectFirstTakesTheEarliest()
{
    CDatetimeFileListModel model;
    // An empty list has nothing to select.
    QVERIFY(!model.SelectFirst());
    fillTwoDays(model);
    QVERIFY(model.Click(8, ClickKind::Plain));
    // SelectFirst replaces the earlier selection with the earliest recording and makes it the
    // anchor.
    QVERIFY(model.SelectFirst());
    QCOMPARE(model.SelectedCount(), size_t(1));
    QCOMPARE(model.SelectedItems()[0].path, std::string("a1"));
    QCOMPARE(*model.Anchor(), at(2024, 5, 12, 8));
}

void FileListModelTest::clearKeepsTheMode()
{
    CDatetimeFileListModel model;
    fillTwoDays(model);
    model.SelectAll(true);
    // Clear removes the rows, the selection and the anchor, but all-selected mode stays on.
    model.Clear();
    QCOMPARE(model.RowCount(), size_t(0));
    QCOMPARE(model.SelectedCount(), size_t(0));
    QVERIFY(!model.Anchor());
    QVERIFY(model.IsAllSelectedMode());
    fillTwoDays(model); // refilled as a rebuild does: every row joins
    QCOMPARE(model.SelectedCount(), size_t(5));
}

void FileListModelTest::addsWhileAnotherThreadReads()
{
    CDatetimeFileListModel model;
    model.SelectAll(true);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Starts 3000 seconds apart never coincide, so none of the 3000 adds merges with another.
        for (int i = 0; i < 3000; ++i)
            model.AddOrUpdate(at(2024, 1, 1) + int64_t(i) * 3000, at(2024, 1, 1) + int64_t(i) * 3000 + 60, "Normal",
                              "p" + std::to_string(i));
        done = true;
    });
    size_t lastRows = 0;
    // While the writer runs, the row count never goes down and every row read has a level from
    // year to recording.
    while (!done) {
        const size_t rows = model.RowCount();
        QVERIFY(rows >= lastRows);
        lastRows = rows;
        for (const CDatetimeFileItem &r : model.Rows(rows > 20 ? rows - 20 : 0, 20))
            QVERIFY(r.level >= kLevelYear && r.level <= kLevelRecording);
        model.Click(0, ClickKind::Plain); // ignored in all-selected mode
    }
    worker.join();
    // After the join all 3000 recordings are present and every one is selected, because the mode
    // was on from the start.
    QCOMPARE(model.RecordingCount(), size_t(3000));
    QCOMPARE(model.SelectedCount(), size_t(3000));
}

QTEST_GUILESS_MAIN(FileListModelTest)
#include "filelist_model_test.moc"
