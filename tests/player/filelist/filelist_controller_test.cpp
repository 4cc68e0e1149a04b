// Receiving the library's listing through the filters, the "All Files" and
// "Selectable" actions and handing the selection to the library, with the
// library's calls recorded.
#include "CalendarTime.h"
#include "FakeIndexLibrary.h"
#include "FileListController.h"
#include "FileListTexts.h"

#include "orx/common/LanguageX.h"

#include <QTest>

using namespace orx::player;
using filelisttest::FakeHandle;
using filelisttest::FakeIndexLibrary;
using filelisttest::ItemBytes;

namespace {

// Seconds at midnight of the given May 2024 day plus whole hours. For example, at(12, 8) is
// DateSeconds(2024, 5, 12) + 28800.
uint32_t at(int day, int hour) { return static_cast<uint32_t>(DateSeconds(2024, 5, day) + hour * 3600); }

// One recording of each interesting kind, an hour apart on 12 May, listed
// out of time order.
struct Listed {
    uint8_t kind;
    int hour;
};
// Kind 10 sits at 14:00 and kind 11 appears twice, at 11:00 and 12:00. The entries are not in hour
// order, so list order and call order differ.
const std::vector<Listed> kListing = {{1, 8}, {0, 7}, {2, 9}, {7, 10}, {11, 11}, {11, 12}, {12, 13}, {10, 14}, {45, 15}};

void give(FakeIndexLibrary &library)
{
    // Clears any earlier items first, so each test sees exactly one item per listing entry, each a
    // minute long.
    library.items.clear();
    for (const Listed &l : kListing)
        library.items.push_back(
            ItemBytes("/sd/2024-05-12/F" + std::to_string(l.hour), at(12, l.hour), at(12, l.hour) + 60, l.kind));
}

// The kinds in the list, in list order.
QString listedKinds(CDatetimeFileListModel &list)
{
    QStringList kinds;
    // Walks only recording rows in list order, which is time order, and maps each start back to
    // the kind listed for that hour.
    for (const CDatetimeFileItem &r : list.Rows(0, 100))
        if (r.level == kLevelRecording)
            for (const Listed &l : kListing)
                if (r.start == at(12, l.hour)) kinds << QString::number(l.kind);
    return kinds.join(' ');
}

// The deselect calls made, as the kinds of the items they name.
QString deselectedKinds(const FakeIndexLibrary &library)
{
    QStringList kinds;
    // Keeps the "select h <start> 0" calls in call order, which follows the listing order. That is
    // why "normal off" expects "1 0 10" and not time order.
    for (const std::string &call : library.Calls())
        for (const Listed &l : kListing)
            if (call == "select h " + std::to_string(at(12, l.hour)) + " 0") kinds << QString::number(l.kind);
    return kinds.join(' ');
}

} // namespace

class FileListControllerTest : public QObject {
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void typeTextsComeFromThePack();
    void sameStartUpdatesInsteadOfAdding();
    void allFilesSelectsEverythingAndIgnoresClicks();
    void selectableLeavesTheEarliest();
    void handsTheSelectionOverInOrder();
    void handsNothingWithoutSelectionOrHandle();
    void neverSendsItemNumberZeroForOneItem();
    void aListingUsesTheFilterOfItsStart();
};

void FileListControllerTest::filters_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<int>("disabled"); // a text number switched off in the dialog, or 0
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("deselected");
    // With every filter on, only kind 10 is dropped: it is not an alarm type, so it is deselected
    // rather than shown.
    QTest::newRow("everything on") << true << true << 0 << "0 1 2 7 11 11 12 45" << "10";
    QTest::newRow("normal off") << true << false << 0 << "2 7 11 11 12 45" << "1 0 10";
    // With alarms off, only kinds 0 and 1 stay listed. Every other kind is deselected in listing
    // order.
    QTest::newRow("alarm off") << false << true << 0 << "0 1" << "2 7 11 11 12 10 45";
    QTest::newRow("both off") << false << false << 0 << "" << "1 0 2 7 11 11 12 10 45";
    // Disabling text number 3011 removes both kind-11 recordings. Kind 10 is still dropped as
    // before.
    QTest::newRow("type 11 off") << true << true << 3011 << "0 1 2 7 12 45" << "11 11 10";
    QTest::newRow("type 45 off") << true << true << 3045 << "0 1 2 7 11 11 12" << "10 45";
}

void FileListControllerTest::filters()
{
    QFETCH(bool, alarm);
    QFETCH(bool, normal);
    QFETCH(int, disabled);
    QFETCH(QString, shown);
    QFETCH(QString, deselected);
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    // A stale row with start 1 is added before filling. The recording count at the check below
    // only matches if filling removes it.
    list.AddOrUpdate(1, 2, "stale", "from an earlier listing");
    CFileListController controller(library, list, nullptr);
    controller.SetAlarm(alarm);
    controller.SetNormal(normal);
    AlarmTypeSet types;
    if (disabled) types.SetEnabled(disabled, false);
    controller.SetAlarmTypes(types);
    QCOMPARE(controller.FillFromLibrary(FakeHandle()), 1);
    QCOMPARE(listedKinds(list), shown);
    QCOMPARE(list.RecordingCount(), size_t(shown.isEmpty() ? 0 : shown.split(' ').size()));
    QCOMPARE(deselectedKinds(library), deselected);
    // Nothing else was asked of the library: the listing and the deselections.
    QCOMPARE(library.Calls().size(), size_t(1 + (deselected.isEmpty() ? 0 : deselected.split(' ').size())));
    QCOMPARE(library.Calls().front(), std::string("list h"));
}

void FileListControllerTest::typeTextsComeFromThePack()
{
    orx::CLanguageX language;
    // Loads the Chinese pack from the resources folder, so the texts must come from the pack and
    // not from the built-in fallback.
    QVERIFY(language.LoadLanguage(ORX_SOURCE_DIR "/resources/lang/zq-lang-cn.xml"));
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    CFileListController controller(library, list, &language);
    controller.FillFromLibrary(FakeHandle());
    std::map<int64_t, std::string> texts;
    for (const CDatetimeFileItem &r : list.Rows(0, 100))
        texts[r.start] = r.typeText;
    auto pack = [&](int n) {
        std::string t;
        language.LoadText(n, t);
        return t;
    };
    // Kinds 0 and 1 share text 133, kind 2 gets 138, and the other kinds get 3000 plus the kind,
    // as with 3007 and 3045.
    QCOMPARE(texts[at(12, 7)], pack(133));
    QCOMPARE(texts[at(12, 8)], pack(133));
    QCOMPARE(texts[at(12, 9)], pack(138));
    QCOMPARE(texts[at(12, 10)], pack(3007));
    QCOMPARE(texts[at(12, 15)], pack(3045));
    QVERIFY(!pack(3045).empty());
    QVERIFY(pack(133) != "Normal"); // the Chinese pack, not the fallback
    // Without a pack: English texts.
    CDatetimeFileListModel plain;
    CFileListController english(library, plain, nullptr);
    english.FillFromLibrary(FakeHandle());
    // Row 3 is the first recording after the year, month and day rows: the 07:00 recording, kind
    // 0.
    QCOMPARE(plain.Row(3)->typeText, std::string("Normal"));
    // Without a pack, TypeText builds an English text from the number; 3007 gives "Alarm 7".
    QCOMPARE(TypeText(nullptr, 3007), std::string("Alarm 7"));
}

void FileListControllerTest::sameStartUpdatesInsteadOfAdding()
{
    FakeIndexLibrary library;
    library.items = {ItemBytes("/sd/a/F1", at(12, 8), at(12, 8) + 60, 1),
                     ItemBytes("/sd/a/F1-again", at(12, 8), at(12, 8) + 90, 2)};
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    controller.FillFromLibrary(FakeHandle());
    QCOMPARE(list.RecordingCount(), size_t(1));
    const auto row = list.Row(3);
    QCOMPARE(row->path, std::string("/sd/a/F1-again"));
    QCOMPARE(row->typeText, std::string("Alarm"));
    QCOMPARE(row->end, int64_t(at(12, 8) + 90));
}

void FileListControllerTest::allFilesSelectsEverythingAndIgnoresClicks()
{
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    controller.FillFromLibrary(FakeHandle());
    library.ClearCalls();
    controller.ShowAllFiles(FakeHandle());
    // A single call with item number 0 and flag 1 selects every item in the library.
    QCOMPARE(library.Calls(), std::vector<std::string>{"select h 0 1"});
    QVERIFY(list.IsAllSelectedMode());
    QCOMPARE(list.SelectedCount(), list.RecordingCount());
    // In all-selected mode clicks are refused and the selection count stays unchanged.
    QVERIFY(!list.Click(4, ClickKind::Plain));
    QVERIFY(!list.Click(2, ClickKind::Plain));
    QCOMPARE(list.SelectedCount(), list.RecordingCount());
    // A rebuild in this mode selects the refilled rows.
    controller.FillFromLibrary(FakeHandle());
    QCOMPARE(list.SelectedCount(), list.RecordingCount());
}

void FileListControllerTest::selectableLeavesTheEarliest()
{
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    controller.FillFromLibrary(FakeHandle());
    controller.ShowAllFiles(FakeHandle());
    library.ClearCalls();
    controller.ShowSelectable(FakeHandle());
    // The library is cleared with item number 0 and flag 0, and the list leaves all-selected mode.
    QCOMPARE(library.Calls(), std::vector<std::string>{"select h 0 0"});
    QVERIFY(!list.IsAllSelectedMode());
    QCOMPARE(list.SelectedCount(), size_t(1));
    // Of everything selected, only the earliest start stays selected: 07:00, even though it is
    // listed second.
    QCOMPARE(list.SelectedItemNumber(0), int64_t(at(12, 7))); // kind 0 at 07:00, listed second
    QVERIFY(list.Click(5, ClickKind::Toggle));
    QCOMPARE(list.SelectedCount(), size_t(2));
}

void FileListControllerTest::handsTheSelectionOverInOrder()
{
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    controller.FillFromLibrary(FakeHandle());
    controller.ShowSelectable(FakeHandle());
    // Rows 3 to 8 are 07:00 to 12:00, so the clicks select 10:00, 07:00 and 12:00 in that order.
    QVERIFY(list.Click(6, ClickKind::Plain)); // 10:00
    QVERIFY(list.Click(3, ClickKind::Toggle)); // 07:00
    QVERIFY(list.Click(8, ClickKind::Toggle)); // 12:00
    library.ClearCalls();
    QVERIFY(controller.HandSelectionToLibrary(FakeHandle()));
    // The library is cleared first, then the starts are selected one by one in selection order,
    // not in time order.
    QCOMPARE(library.Calls(), (std::vector<std::string>{"select h 0 0", "select h " + std::to_string(at(12, 10)) + " 1",
                                                        "select h " + std::to_string(at(12, 7)) + " 1",
                                                        "select h " + std::to_string(at(12, 12)) + " 1"}));
}

void FileListControllerTest::handsNothingWithoutSelectionOrHandle()
{
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    controller.FillFromLibrary(FakeHandle());
    library.ClearCalls();
    // Without a selection nothing is handed over and the library gets no call.
    QVERIFY(!controller.HandSelectionToLibrary(FakeHandle()));
    QVERIFY(library.Calls().empty());
    // A null handle skips the library call, but the list still switches to all selected.
    controller.ShowAllFiles(nullptr);
    QVERIFY(library.Calls().empty()); // the list still follows
    QCOMPARE(list.SelectedCount(), list.RecordingCount());
    // A null handle refuses the hand-over even though rows are selected.
    QVERIFY(!controller.HandSelectionToLibrary(nullptr));
    QVERIFY(library.Calls().empty());
}

// Item number 0 means "every item" to the library: a recording stamped at the
// first second of 1970 neither clears nor selects the whole list alone.
void FileListControllerTest::neverSendsItemNumberZeroForOneItem()
{
    FakeIndexLibrary library;
    // One recording starts at second 0 and another at 3600, both kind 1.
    library.items = {ItemBytes("/x/F0", 0, 60, 1), ItemBytes("/x/F1", 3600, 3660, 1)};
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    controller.SetNormal(false);
    controller.FillFromLibrary(FakeHandle());
    // With normal recordings filtered out, both items fail. Only the 3600 deselect is sent,
    // because a single-item call with number 0 would clear the whole library.
    QCOMPARE(library.Calls(), (std::vector<std::string>{"list h", "select h 3600 0"}));
    controller.SetNormal(true);
    controller.FillFromLibrary(FakeHandle());
    controller.ShowAllFiles(FakeHandle());
    library.ClearCalls();
    QVERIFY(controller.HandSelectionToLibrary(FakeHandle()));
    // After the clear, only 3600 is selected. Start 0 is never sent as an item number, since
    // number 0 stands for every item.
    QCOMPARE(library.Calls(), (std::vector<std::string>{"select h 0 0", "select h 3600 1"}));
}

void FileListControllerTest::aListingUsesTheFilterOfItsStart()
{
    FakeIndexLibrary library;
    give(library);
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    const FilterState filter = controller.Filter();
    // The default filter lets alarms and normal recordings through and has every alarm type
    // enabled.
    QVERIFY(filter.alarm && filter.normal);
    QCOMPARE(filter.alarmTypes, AlarmTypeSet());
    FilterState normalOnly = filter;
    normalOnly.alarm = false;
    IndexItem item;
    const std::vector<uint8_t> bytes = ItemBytes("/x/F", at(13, 1), at(13, 1) + 5, 2);
    QVERIFY(ParseIndexItem(bytes.data(), bytes.size(), &item));
    // An explicit filter overrides the controller's own. With alarms off, the kind-2 item returns
    // true but adds no row.
    QVERIFY(controller.ReceiveItem(FakeHandle(), item, normalOnly));
    QCOMPARE(list.RecordingCount(), size_t(0));
    // Without an explicit filter the controller's current filter is used, so the same item is
    // added.
    QVERIFY(controller.ReceiveItem(FakeHandle(), item));
    QCOMPARE(list.RecordingCount(), size_t(1));
    // The raw record as the library passes it, with the current filter.
    controller.SetAlarm(false);
    const std::vector<uint8_t> alarm = ItemBytes("/x/G", at(13, 2), at(13, 2) + 5, 2);
    library.ClearCalls();
    // ReceiveIndexItem parses the raw record itself and uses the current filter. With alarms off,
    // the kind-2 item is deselected by its start.
    QVERIFY(controller.ReceiveIndexItem(FakeHandle(), alarm.data()));
    QCOMPARE(library.Calls(), std::vector<std::string>{"select h " + std::to_string(at(13, 2)) + " 0"});
    controller.SetAlarm(true);
    QVERIFY(controller.ReceiveIndexItem(FakeHandle(), alarm.data()));
    QCOMPARE(list.RecordingCount(), size_t(2));
    // A null record is refused.
    QVERIFY(!controller.ReceiveIndexItem(FakeHandle(), nullptr));
}

QTEST_GUILESS_MAIN(FileListControllerTest)
#include "filelist_controller_test.moc"
