// The list widget and the alarm-type dialog under the offscreen platform:
// painting, mouse selection, the play signals, scrolling, and the dialog's
// rows, select-all, OK and Cancel.
#include "CalendarTime.h"
#include "DatetimeFileListCtrl.h"
#include "FakeIndexLibrary.h"
#include "FileAlarmTypeSet.h"
#include "FileListController.h"
#include "QtBackupUi.h"
#include "FileListPalette.h"

#include "orx/common/LanguageX.h"
#include "orx/ui/CXListCtrl.h"
#include "orx/ui/ControlId.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orx::player;

namespace {

// Seconds for a May 2024 day plus an hour and minute offset; for example at(12, 9, 1) is
// DateSeconds(2024, 5, 12) + 9 * 3600 + 60.
int64_t at(int day, int hour, int minute = 0) { return DateSeconds(2024, 5, day) + hour * 3600 + minute * 60; }

// Rows: 0 year, 1 month, 2 day 12, 3-5 recordings, 6 day 13, 7-8 recordings.
void fill(CDatetimeFileListModel &model)
{
    // Three one-minute "Normal" recordings on day 12, starting at 08:00, 09:00 and 10:00, with
    // paths ending F8, F9 and F10.
    for (int h : {8, 9, 10})
        model.AddOrUpdate(at(12, h), at(12, h, 1), "Normal", "/sd/2024-05-12/F" + std::to_string(h));
    // Two one-minute "Alarm" recordings on day 13 at 08:00 and 09:00. They fall under a second day
    // row, so they sit at rows 7 and 8, not straight after row 5.
    for (int h : {8, 9})
        model.AddOrUpdate(at(13, h), at(13, h, 1), "Alarm", "/sd/2024-05-13/F" + std::to_string(h));
}

// Centre of a row in viewport coordinates. It ignores scrolling, so it only hits the right row
// while the list is scrolled to the top; for example, row 4 gives y = kListHeaderHeight + 4 *
// kListRowHeight + kListRowHeight / 2.
QPoint rowPoint(int row, int x = 150) { return QPoint(x, kListHeaderHeight + row * kListRowHeight + kListRowHeight / 2); }

// Returns whatever LoadText writes for text number n, starting from an empty string.
std::string pack(const orx::CLanguageX &language, int n)
{
    std::string t;
    language.LoadText(n, t);
    return t;
}

} // namespace

// Qt Test runs each private slot as a separate test case, in declaration order, under the
// application created by QTEST_MAIN.
class FileListWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void headingsFromThePack();
    void paintsRowsAndSelection();
    void clicksFollowTheSelectionRules();
    void doubleClickPlaysARecording();
    void allSelectedModeIgnoresTheMouse();
    void scrollsToTheLastRow();
    void relayoutFromAnotherThread();
    void tooltips();
    void dialogShowsTheTypes();
    void dialogOkStoresByRow();
    void dialogSelectAll();
    void dialogCancelStoresNothing();
    void editingTheTypesReachesTheController();
    void workRunnerKeepsTheWindowResponsive();
};

void FileListWidgetsTest::headingsFromThePack()
{
    // The list is never shown here, since only the heading strings are compared.
    CDatetimeFileListCtrl list;
    QStringList defaults;
    for (const QString &h : list.Headings())
        defaults << h;
    QCOMPARE(defaults.join('|'), QString("Year|Month|Day|Start Time|End Time|Type"));
    orx::CLanguageX language;
    QVERIFY(language.LoadLanguage(ORX_SOURCE_DIR "/resources/lang/zq-lang-cn.xml"));
    list.LoadHeadings(&language);
    // The pack numbers are not in column order: End Time, the fifth column, takes 205 and Type,
    // the sixth, takes 204.
    const int numbers[6] = {200, 201, 202, 203, 205, 204};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(list.Headings()[size_t(i)].toStdString(), pack(language, numbers[i]));
}

void FileListWidgetsTest::paintsRowsAndSelection()
{
    CDatetimeFileListCtrl list;
    fill(list.Model());
    list.resize(420, 260);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Relayout runs after the window is exposed, so the click lands on rows laid out for the
    // filled model.
    list.Relayout();
    // Row 4 is F9 on day 12, the middle recording of the first day.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(4));
    const QImage image = list.viewport()->grab().toImage();
    QCOMPARE(image.width(), list.viewport()->width());
    // The selected row's cells are filled, in the focused or the unfocused colour;
    // its date columns stay clear.
    const QColor fill = image.pixelColor(rowPoint(4, 107));
    // x = 10 is in the year column, which is drawn with the list background even on a selected
    // row.
    QCOMPARE(image.pixelColor(rowPoint(4, 10)).rgb(), palette::ListBackground().rgb());
    // x = 415 is near the right edge, so the fill reaches the last column.
    QCOMPARE(image.pixelColor(rowPoint(4, 415)).rgb(), fill.rgb());
    // Whether the list has focus after the click depends on the platform, so either fill colour is
    // accepted.
    const QColor expected = list.hasFocus() ? palette::ListSelectedFocusFill() : palette::ListSelectedFill();
    QCOMPARE(fill.rgb(), expected.rgb());
    // An unselected recording row keeps the background; group rows their own fill.
    QCOMPARE(image.pixelColor(rowPoint(3, 107)).rgb(), palette::ListBackground().rgb());
    // Row 2 is the day-12 group row.
    QCOMPARE(image.pixelColor(rowPoint(2, 60)).rgb(), palette::ListGroupFill().rgb());
    // Text is drawn in the selected row's cells: some pixels there are neither fill nor frame.
    int textPixels = 0;
    // Scans a 90-pixel-wide band, 11 pixels high, around row 4's centre. More than ten pixels that
    // are neither fill nor frame means text was drawn.
    for (int x = 110; x < 200; ++x)
        for (int y = rowPoint(4).y() - 5; y <= rowPoint(4).y() + 5; ++y) {
            const QRgb p = image.pixel(x, y);
            textPixels += p != expected.rgb() && p != palette::ListFrame().rgb() ? 1 : 0;
        }
    QVERIFY(textPixels > 10);
    // The focus colours: the focused fill when the list has focus, the other without.
    list.activateWindow();
    list.setFocus();
    // If focus does not arrive within 1000 ms, the focused and unfocused comparisons are skipped
    // rather than failed.
    if (QTest::qWaitFor([&] { return list.hasFocus(); }, 1000)) {
        const QImage focused = list.viewport()->grab().toImage();
        QCOMPARE(focused.pixelColor(rowPoint(4, 107)).rgb(), palette::ListSelectedFocusFill().rgb());
        list.clearFocus();
        QTRY_VERIFY(!list.hasFocus());
        const QImage unfocused = list.viewport()->grab().toImage();
        QCOMPARE(unfocused.pixelColor(rowPoint(4, 107)).rgb(), palette::ListSelectedFill().rgb());
    }
    // Narrower than the columns: paints with a horizontal scroll range, Chinese headings shrink to fit.
    orx::CLanguageX language;
    QVERIFY(language.LoadLanguage(ORX_SOURCE_DIR "/resources/lang/zq-lang-cn.xml"));
    list.LoadHeadings(&language);
    list.resize(200, 120);
    // At 200 pixels wide the columns no longer fit, so a horizontal scroll range must appear. QTRY
    // lets the resize be processed first.
    QTRY_VERIFY(list.horizontalScrollBar()->maximum() > 0);
    QVERIFY(!list.viewport()->grab().isNull());
}

void FileListWidgetsTest::clicksFollowTheSelectionRules()
{
    CDatetimeFileListCtrl list;
    fill(list.Model());
    list.resize(420, 260);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    int changes = 0;
    // Counts selectionChanged emissions, so that clicks which change nothing can be shown to emit
    // nothing.
    connect(&list, &CDatetimeFileListCtrl::selectionChanged, [&] { ++changes; });
    auto selected = [&] {
        QStringList paths;
        for (const CDatetimeFileItem &i : list.Model().SelectedItems())
            paths << QString::fromStdString(i.path).section('/', -1) + "@" + QString::number(i.startFields.day);
        return paths.join(' ');
    };
    // A plain click replaces the selection with the clicked recording.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(4));
    QCOMPARE(selected(), QString("F9@12"));
    // Ctrl adds row 7 (F8 on day 13) without dropping row 4.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(7));
    QCOMPARE(selected(), QString("F9@12 F8@13"));
    // Shift extends from row 4, the last plain click, to row 8. It picks up row 5 (F10@12) and row
    // 8 (F9@13). Day row 6 is not a recording, so it adds no item.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(8));
    QCOMPARE(selected(), QString("F9@12 F10@12 F8@13 F9@13"));
    // Clicking a day row selects that day's recordings and drops the rest.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(6));
    QCOMPARE(selected(), QString("F8@13 F9@13"));
    // Each of the four clicks above emitted exactly one change.
    QCOMPARE(changes, 4);
    // The header and the right button change nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(150, 5));
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, rowPoint(3));
    // rowPoint(30) is far below row 8, the last row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(30)); // below the last row
    QCOMPARE(selected(), QString("F8@13 F9@13"));
    QCOMPARE(changes, 4);
    // y = 5 is in the header, which belongs to no row.
    QCOMPARE(list.RowAt(QPoint(10, 5)), -1);
    QCOMPARE(list.RowAt(rowPoint(8)), 8);
    // Rows run from 0 to 8, so row 9's position maps to no row.
    QCOMPARE(list.RowAt(rowPoint(9)), -1);
}

void FileListWidgetsTest::doubleClickPlaysARecording()
{
    CDatetimeFileListCtrl list;
    fill(list.Model());
    list.resize(420, 260);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QStringList events;
    // The strings are only labels; the joined list checks that aboutToPlay comes before
    // playRequested.
    connect(&list, &CDatetimeFileListCtrl::aboutToPlay, [&] { events << "5155"; });
    connect(&list, &CDatetimeFileListCtrl::playRequested, [&] {
        // Records how many items are selected at the moment play is requested.
        events << "5154:" + QString::number(list.Model().SelectedCount());
    });
    // Row 5 is F10 on day 12, so the single selected item starts at 10:00.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowPoint(5));
    QCOMPARE(events.join(' '), QString("5155 5154:1"));
    QCOMPARE(list.Model().SelectedItems().front().start, at(12, 10));
    // Group rows and the header do not ask to play.
    events.clear();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowPoint(2));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(150, 5));
    QVERIFY(events.isEmpty());
    // The double click on day row 2 still selected day 12's three recordings through its click,
    // but emitted no play signal.
    QCOMPARE(list.Model().SelectedCount(), size_t(3)); // the day row's click did select
}

void FileListWidgetsTest::allSelectedModeIgnoresTheMouse()
{
    CDatetimeFileListCtrl list;
    fill(list.Model());
    // With all selected, every one of the five recordings counts as selected before any click.
    list.Model().SelectAll(true);
    list.resize(420, 260);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    int emitted = 0;
    connect(&list, &CDatetimeFileListCtrl::selectionChanged, [&] { ++emitted; });
    connect(&list, &CDatetimeFileListCtrl::playRequested, [&] { ++emitted; });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(4));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(5));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(6));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowPoint(7));
    // Plain, Ctrl and day-row clicks and a double click all leave the five selected and emit
    // nothing.
    QCOMPARE(list.Model().SelectedCount(), size_t(5));
    QCOMPARE(emitted, 0);
}

void FileListWidgetsTest::scrollsToTheLastRow()
{
    CDatetimeFileListCtrl list;
    // 200 recordings five minutes apart from midnight span 200 * 300 = 60000 seconds, under one
    // day. That gives one year, month and day row plus 200 recordings, 203 rows in all.
    for (int i = 0; i < 200; ++i)
        list.Model().AddOrUpdate(at(12, 0) + i * 300, at(12, 0) + i * 300 + 60, "Normal", "p" + std::to_string(i));
    list.resize(420, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.Relayout();
    QScrollBar *bar = list.verticalScrollBar();
    // The scroll maximum is the content height (header plus 203 rows) minus the viewport height.
    QCOMPARE(bar->maximum(), kListHeaderHeight + 203 * kListRowHeight - list.viewport()->height());
    bar->setValue(bar->maximum());
    // Row 202 is the last row; subtracting the scroll value turns its content position into a
    // viewport position.
    const int lastRowY = kListHeaderHeight + 202 * kListRowHeight - bar->value() + kListRowHeight / 2;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(150, lastRowY));
    QCOMPARE(list.Model().SelectedCount(), size_t(1));
    // Clicking the last row selects the 200th recording, p199.
    QCOMPARE(list.Model().SelectedItems()[0].path, std::string("p199"));
    QVERIFY(!list.viewport()->grab().isNull());
}

void FileListWidgetsTest::relayoutFromAnotherThread()
{
    CDatetimeFileListCtrl list;
    list.resize(420, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // An empty list has no vertical scroll range.
    QCOMPARE(list.verticalScrollBar()->maximum(), 0);
    // The model is cleared, filled and a relayout requested off the GUI thread. The 100
    // one-minute-apart recordings all fall on day 12, giving 103 rows.
    std::thread worker([&] {
        list.Clear(true);
        for (int i = 0; i < 100; ++i)
            list.Model().AddOrUpdate(at(12, 0) + i * 60, at(12, 0) + i * 60 + 30, "Normal", "w");
        list.RequestRelayout();
    });
    worker.join();
    // QTRY_COMPARE runs the event loop until the range matches, since the relayout is only
    // requested from the worker.
    QTRY_COMPARE(list.verticalScrollBar()->maximum(),
                 kListHeaderHeight + 103 * kListRowHeight - list.viewport()->height());
}

void FileListWidgetsTest::tooltips()
{
    CDatetimeFileListCtrl list;
    fill(list.Model());
    list.resize(420, 260);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Sent straight to the viewport, as the tooltip machinery does.
    auto tipAt = [&](const QPoint &p) {
        // The event carries both the viewport position and its global position, as a real tooltip
        // event does.
        QHelpEvent help(QEvent::ToolTip, p, list.viewport()->mapToGlobal(p));
        QCoreApplication::sendEvent(list.viewport(), &help);
        // Reports whether the viewport accepted the event.
        return help.isAccepted();
    };
    QVERIFY(tipAt(rowPoint(4)));
    QVERIFY(QToolTip::text().contains("2024-05-12 09:00:00 - 2024-05-12 09:01:00"));
    QVERIFY(QToolTip::text().contains("/sd/2024-05-12/F9"));
    QVERIFY(QToolTip::text().contains("Normal"));
    // A day row's tip is just its date.
    QVERIFY(tipAt(rowPoint(6)));
    QCOMPARE(QToolTip::text(), QString("2024-05-13"));
    // A header tip is the heading under the pointer; x = 150 falls in Start Time.
    QVERIFY(tipAt(QPoint(150, 5)));
    QCOMPARE(QToolTip::text(), QString("Start Time"));
    // Below the rows the event is still accepted, but the tooltip must end up hidden; QTRY waits
    // for it to close.
    QVERIFY(tipAt(rowPoint(20))); // below the rows: no tip
    QTRY_VERIFY(!QToolTip::isVisible());
}

void FileListWidgetsTest::dialogShowsTheTypes()
{
    orx::CLanguageX language;
    QVERIFY(language.LoadLanguage(ORX_SOURCE_DIR "/resources/lang/zq-lang-en.xml"));
    AlarmTypeSet types;
    // One type is disabled before the dialog is built, so its row should start unchecked.
    types.SetEnabled(3020, false);
    CFileAlarmTypeSet dialog(types, &language);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle().toStdString(), pack(language, 135));
    orx::ui::CXListCtrl *list = dialog.List();
    QCOMPARE(list->topLevelItemCount(), 40);
    QCOMPARE(list->headerItem()->text(0).toStdString(), pack(language, 131));
    QCOMPARE(list->headerItem()->text(1).toStdString(), pack(language, 132));
    QCOMPARE(list->columnWidth(0), 70);
    QCOMPARE(list->columnWidth(1), 250);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // The select-all box starts checked even though one type is disabled.
    QVERIFY(dialog.SelectAllBox()->isChecked());
    QCOMPARE(dialog.SelectAllBox()->text().toStdString(), pack(language, 134));
    QCOMPARE(dialog.OkButton()->text().toStdString(), pack(language, 136));
    QCOMPARE(dialog.CancelButton()->text().toStdString(), pack(language, 137));
    // FindControl looks controls up by their numeric ids within the dialog.
    QCOMPARE(orx::ui::FindControl(&dialog, 1248), static_cast<QWidget *>(dialog.SelectAllBox()));
    QCOMPARE(orx::ui::FindControl(&dialog, 1243), static_cast<QWidget *>(dialog.OkButton()));
    // Numbers gives the type numbers in row order. Each row shows that number's text from the
    // pack, stores the number as item data, and is checked unless the type is disabled.
    const std::vector<int> numbers = types.Numbers();
    for (int row = 0; row < 40; ++row) {
        const int number = numbers[size_t(row)];
        QCOMPARE(list->topLevelItem(row)->text(1).toStdString(), pack(language, number));
        QCOMPARE(dialog.IsRowChecked(row), number != 3020);
        QCOMPARE(list->GetItemData(row), qint64(number));
    }
    // Every control is wide enough for its text.
    for (QWidget *w : {static_cast<QWidget *>(dialog.SelectAllBox()), static_cast<QWidget *>(dialog.OkButton()),
                       static_cast<QWidget *>(dialog.CancelButton())})
        QVERIFY(w->width() >= w->sizeHint().width());
    // The viewport must fit both fixed column widths, 70 + 250 = 320 pixels.
    QVERIFY(list->viewport()->width() >= 70 + 250);
}

void FileListWidgetsTest::dialogOkStoresByRow()
{
    AlarmTypeSet types;
    // A null language builds the dialog without pack texts.
    CFileAlarmTypeSet dialog(types, nullptr);
    for (int row : {0, 6, 7, 23, 24, 39})
        dialog.SetRowChecked(row, false);
    // Unchecking rows touches only the dialog; the set is written on OK.
    QCOMPARE(types, AlarmTypeSet()); // nothing stored before OK
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    std::vector<int> disabled;
    for (const auto &entry : types.Entries())
        if (!entry.second) disabled.push_back(entry.first);
    // The six rows map to these type numbers, which are not a fixed offset from the row index (row
    // 0 is 3003, row 39 is 3045).
    QCOMPARE(disabled, (std::vector<int>{3003, 3009, 3011, 3027, 3030, 3045}));
}

void FileListWidgetsTest::dialogSelectAll()
{
    AlarmTypeSet types;
    types.SetEnabled(3040, false);
    CFileAlarmTypeSet dialog(types, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Clicking the checked box unchecks it and clears every row.
    QTest::mouseClick(dialog.SelectAllBox(), Qt::LeftButton);
    QVERIFY(!dialog.SelectAllBox()->isChecked());
    for (int row = 0; row < 40; ++row)
        QVERIFY(!dialog.IsRowChecked(row));
    // After clearing, only row 10 is ticked, so accept stores exactly one enabled type.
    dialog.SetRowChecked(10, true);
    dialog.accept();
    for (const auto &entry : types.Entries())
        QCOMPARE(entry.second, entry.first == AlarmTypeSet::NumberForRow(10));

    CFileAlarmTypeSet again(types, nullptr);
    // Toggling off and then on makes sure the box ends checked through a state change, which ticks
    // all 40 rows.
    again.SelectAllBox()->setChecked(false);
    again.SelectAllBox()->setChecked(true);
    for (int row = 0; row < 40; ++row)
        QVERIFY(again.IsRowChecked(row));
    again.accept();
    // All types enabled compares equal to a default set, so the default has every type enabled.
    QCOMPARE(types, AlarmTypeSet());
}

void FileListWidgetsTest::dialogCancelStoresNothing()
{
    AlarmTypeSet types;
    types.SetEnabled(3005, false);
    const AlarmTypeSet before = types;
    CFileAlarmTypeSet dialog(types, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.SelectAllBox()->setChecked(false);
    dialog.SetRowChecked(2, true);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Cancel leaves the caller's set exactly as it was, including the earlier disabled type.
    QCOMPARE(types, before);
}

void FileListWidgetsTest::editingTheTypesReachesTheController()
{
    filelisttest::FakeIndexLibrary library;
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    // Schedules a zero-delay timer that fires inside the modal dialog's event loop. It finds the
    // active modal dialog, unticks row 7, and presses OK or Cancel.
    auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *dialog = qobject_cast<CFileAlarmTypeSet *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->SetRowChecked(7, false); // type 11
            (ok ? dialog->OkButton() : dialog->CancelButton())->click();
        });
    };
    answer(false);
    // After Cancel, EditAlarmTypes returns false and the controller's filter keeps the default
    // set.
    QVERIFY(!CFileAlarmTypeSet::EditAlarmTypes(controller, nullptr, nullptr));
    QCOMPARE(controller.Filter().alarmTypes, AlarmTypeSet());
    answer(true);
    QVERIFY(CFileAlarmTypeSet::EditAlarmTypes(controller, nullptr, nullptr));
    // After OK, row 7's type is disabled in the controller's filter, while its neighbour 3012
    // stays enabled.
    QVERIFY(!controller.Filter().alarmTypes.IsEnabled(3011));
    QVERIFY(controller.Filter().alarmTypes.IsEnabled(3012));
}

void FileListWidgetsTest::workRunnerKeepsTheWindowResponsive()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The runner is parented to the shown window and labelled "Backup".
    QtWorkRunner runner(&window, "Backup");
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 5 ms timer on the GUI thread counts ticks while Run waits.
    timer.start(5);
    std::atomic<bool> release{false};
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ran;
    // This timer fires while Run is blocked. QTRY spins the event loop until at least three ticks
    // have passed, then lets the work finish.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(ticks >= 3); // the window's timers run while the work waits
        release = true;
    });
    // Run executes the work on another thread and returns its boolean result.
    const bool result = runner.Run("/media/usb", [&] {
        ran = std::this_thread::get_id();
        // The work polls the atomic flag, so it cannot finish until the GUI timers have run.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    QVERIFY(result);
    QVERIFY(ran != gui);
    // A task that returns false makes Run return false.
    QVERIFY(!runner.Run("/media/usb", [] { return false; }));
}

QTEST_MAIN(FileListWidgetsTest)
#include "filelist_widgets_test.moc"
