// Resize anchors, control ids, translation of widget trees, the palette, the
// check-box list and the menu.
#include "orx/common/LanguageX.h"
#include "orx/ui/CMyMenu.h"
#include "orx/ui/CSkinDialogResize.h"
#include "orx/ui/CXListCtrl.h"
#include "orx/ui/ControlId.h"
#include "orx/ui/Palette.h"
#include "orx/ui/WidgetTranslation.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orx::ui;

// Test class run by Qt Test: each private slot is one test case, and a slot ending in _data
// supplies the rows for the slot of the same name without that suffix.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void anchorsMoveAndStretchBySizeChange_data()
    {
        // Each row pairs an anchor mode with the geometry the control must have after the window
        // grows; the row names show 1 moves right, 2 moves down, 4 stretches right and 8 stretches
        // down, with the other modes combining them.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("expected");
        // Control at (10, 20) 50 x 30; the window grows by 60 x 40.
        QTest::newRow("0 stays") << 0 << QRect(10, 20, 50, 30);
        // Moving right adds the whole width change to x: 10 + 60 = 70.
        QTest::newRow("1 moves right") << 1 << QRect(70, 20, 50, 30);
        QTest::newRow("2 moves down") << 2 << QRect(10, 60, 50, 30);
        QTest::newRow("3 moves both") << 3 << QRect(70, 60, 50, 30);
        // Stretching right adds the width change to the width: 50 + 60 = 110.
        QTest::newRow("4 stretches right") << 4 << QRect(10, 20, 110, 30);
        // Mode 5 holds both the move-right and stretch-right bits; the x stays at 10 and only the
        // width grows.
        QTest::newRow("5 stretch wins over move") << 5 << QRect(10, 20, 110, 30);
        QTest::newRow("6 moves down, stretches right") << 6 << QRect(10, 60, 110, 30);
        // Stretching down adds the height change to the height: 30 + 40 = 70.
        QTest::newRow("8 stretches down") << 8 << QRect(10, 20, 50, 70);
        QTest::newRow("9 moves right, stretches down") << 9 << QRect(70, 20, 50, 70);
        QTest::newRow("12 stretches both") << 12 << QRect(10, 20, 110, 70);
    }

    void anchorsMoveAndStretchBySizeChange()
    {
        QFETCH(int, mode);
        QFETCH(QRect, expected);
        QWidget window;
        window.resize(400, 300);
        auto *control = new QWidget(&window);
        control->setGeometry(10, 20, 50, 30);
        // Anchoring by number only works once the id is set, because AddAnchor looks the id up
        // among the window's widgets.
        SetControlId(control, 1112);
        window.show();
        // The anchor is added while the window is at 400 x 300, the size the later 60 x 40 change
        // is measured from.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CSkinDialogResize resize(&window);
        QVERIFY(resize.AddAnchor(1112, mode));
        window.resize(460, 340);
        // QTRY_COMPARE runs the event loop until the resize arrives; no ApplyResize call is made,
        // so the anchors must react to the window's own resize.
        QTRY_COMPARE(window.size(), QSize(460, 340));
        QCOMPARE(control->geometry(), expected);
        // Updates must be enabled again once the controls have been moved.
        QVERIFY(window.updatesEnabled());
        // Shrinking back returns the control to where it was.
        window.resize(400, 300);
        // Shrinking by the same 60 x 40 must undo the move or stretch exactly.
        QTRY_COMPARE(control->geometry(), QRect(10, 20, 50, 30));
    }

    void anchorsFollowEachChangeSinceTheLastSize()
    {
        QWidget window;
        window.resize(400, 300);
        auto *right = new QWidget(&window);
        right->setGeometry(300, 10, 20, 20);
        auto *stretched = new QWidget(&window);
        stretched->setGeometry(10, 250, 100, 20);
        CSkinDialogResize resize(&window);
        // The widget-pointer overload anchors a control that has no id.
        resize.AddAnchor(right, kAnchorMoveRight);
        resize.AddAnchor(stretched, kAnchorMoveBottom | kAnchorStretchRight);
        QCOMPARE(resize.AnchorCount(), 2);
        // Each call applies the change since the previous size: widths 400, 500, 450 net +50, so
        // right goes 300 to 350; heights 300, 320, 330 net +30, so stretched goes from y 250 to
        // 280 and from width 100 to 150.
        resize.ApplyResize(QSize(500, 320));
        resize.ApplyResize(QSize(450, 330));
        QCOMPARE(right->geometry(), QRect(350, 10, 20, 20));
        QCOMPARE(stretched->geometry(), QRect(10, 280, 150, 20));
        // Narrower than the control's width: it shrinks to nothing, never negative.
        resize.ApplyResize(QSize(250, 330));
        QCOMPARE(stretched->width(), 0);
    }

    void nothingMovesWhileMinimised()
    {
        QWidget window;
        window.resize(400, 300);
        auto *control = new QWidget(&window);
        control->setGeometry(300, 250, 20, 20);
        CSkinDialogResize resize(&window);
        resize.AddAnchor(control, kAnchorMoveRight | kAnchorMoveBottom);
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        QVERIFY(window.isMinimized());
        // While minimised, the sizes passed in, 0 x 0 included, are ignored and the control stays
        // where it was.
        resize.ApplyResize(QSize(0, 0));
        resize.ApplyResize(QSize(160, 30));
        QCOMPARE(control->geometry(), QRect(300, 250, 20, 20));
        // Restored at the old size: still nothing to move; a real change moves.
        window.setWindowState(Qt::WindowNoState);
        // After restoring, 400 x 300 equals the size recorded before minimising, so nothing moves;
        // 410 x 305 then moves the control by 10 and 5.
        resize.ApplyResize(QSize(400, 300));
        QCOMPARE(control->geometry(), QRect(300, 250, 20, 20));
        resize.ApplyResize(QSize(410, 305));
        QCOMPARE(control->geometry(), QRect(310, 255, 20, 20));
    }

    void anchorByUnknownIdIsRefused()
    {
        QWidget window;
        CSkinDialogResize resize(&window);
        // An id that no widget under the window carries makes AddAnchor return false and add
        // nothing.
        QVERIFY(!resize.AddAnchor(4242, kAnchorMoveRight));
        QCOMPARE(resize.AnchorCount(), 0);
        // A control destroyed after anchoring is skipped.
        auto *gone = new QWidget(&window);
        resize.AddAnchor(gone, kAnchorMoveRight);
        delete gone;
        // There is nothing to compare here: the test passes if resizing does not touch the deleted
        // control.
        resize.ApplyResize(QSize(500, 500));
    }

    void controlIds()
    {
        QWidget root;
        auto *group = new QGroupBox(&root);
        auto *inner = new QLabel(group);
        // A widget never given an id reads as kNoControlId, and so does a null pointer; setting an
        // id on null must be accepted with no effect.
        QCOMPARE(ControlId(inner), kNoControlId);
        QCOMPARE(ControlId(nullptr), kNoControlId);
        SetControlId(nullptr, 5);
        SetControlId(inner, 1070);
        SetControlId(group, 1151);
        QCOMPARE(ControlId(inner), 1070);
        // FindControl reaches nested children, as the label inside the group box shows; an unused
        // id and kNoControlId both find nothing.
        QCOMPARE(FindControl(&root, 1070), inner);
        QCOMPARE(FindControl(&root, 1151), group);
        QCOMPARE(FindControl(&root, 9999), nullptr);
        QCOMPARE(FindControl(&root, kNoControlId), nullptr);
    }

    void translationSetsTextsById()
    {
        QTemporaryDir dir;
        const QString packPath = dir.filePath("pack.xml");
        QFile pack(packPath);
        QVERIFY(pack.open(QIODevice::WriteOnly));
        // The pack ties dialog 102 to a window caption and each item id to a text; the raw string
        // is written to the file as UTF-8, Chinese text included.
        pack.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<language><dialogs>
  <dialog id="102" caption="播放器">
    <item id="1044">刷新</item>
    <item id="1249">Duration</item>
    <item id="1135">IFrame Back</item>
    <item id="1136">Radio</item>
    <item id="1151">GPS</item>
    <item id="1070">Speed</item>
    <item id="1040">not for edit boxes</item>
  </dialog>
</dialogs></language>)");
        pack.close();
        orx::CLanguageX language;
        QVERIFY(language.LoadLanguage(packPath.toStdString()));

        QWidget dialog;
        dialog.setWindowTitle("before");
        // Sets the id and hands the widget back, so each line can create, tag and cast a control
        // at once.
        auto add = [&](QWidget *widget, int id) {
            SetControlId(widget, id);
            return widget;
        };
        auto *refresh = static_cast<QPushButton *>(add(new QPushButton("Refresh", &dialog), 1044));
        auto *duration = static_cast<QLabel *>(add(new QLabel("x", &dialog), 1249));
        auto *check = static_cast<QCheckBox *>(add(new QCheckBox("x", &dialog), 1135));
        auto *radio = static_cast<QRadioButton *>(add(new QRadioButton("x", &dialog), 1136));
        auto *group = static_cast<QGroupBox *>(add(new QGroupBox("x", &dialog), 1151));
        auto *nested = static_cast<QLabel *>(add(new QLabel("x", group), 1070));
        auto *edit = static_cast<QLineEdit *>(add(new QLineEdit("path", &dialog), 1040));
        auto *unknown = static_cast<QPushButton *>(add(new QPushButton("keep", &dialog), 7777));
        auto *noId = new QLabel("no id", &dialog);
        auto *childWindow = new QDialog(&dialog);
        // This control has the same id 1044 as refresh but sits inside a separate QDialog, so it
        // belongs to another window.
        auto *inChildWindow = static_cast<QPushButton *>(add(new QPushButton("other window", childWindow), 1044));

        WidgetTranslation window(&dialog);
        // The caption becomes the window title; push buttons, labels, check boxes, radio buttons
        // and group box titles take their item's text, nested ones included; the line edit, the id
        // missing from the pack, the control with no id and the control in the child window all
        // keep their text.
        language.TranslateDialog(window, 102);
        QCOMPARE(dialog.windowTitle(), QString("播放器"));
        QCOMPARE(refresh->text(), QString("刷新"));
        QCOMPARE(duration->text(), QString("Duration"));
        QCOMPARE(check->text(), QString("IFrame Back"));
        QCOMPARE(radio->text(), QString("Radio"));
        QCOMPARE(group->title(), QString("GPS"));
        QCOMPARE(nested->text(), QString("Speed"));
        QCOMPARE(edit->text(), QString("path"));
        QCOMPARE(unknown->text(), QString("keep"));
        QCOMPARE(noId->text(), QString("no id"));
        QCOMPARE(inChildWindow->text(), QString("other window"));

        // A dialog the pack does not hold changes nothing.
        language.TranslateDialog(window, 999);
        // The text stays as set by the earlier translation, so an unknown dialog id leaves the
        // widgets as they are.
        QCOMPARE(refresh->text(), QString("刷新"));
    }

    void paletteConvertsWindowsColourValues()
    {
        // The argument uses the Windows COLORREF layout, red in the low byte: 0x6D574F gives red
        // 0x4F, green 0x57 and blue 0x6D.
        QCOMPARE(FromColorRef(0x6D574F), qRgb(0x4F, 0x57, 0x6D));
        QCOMPARE(palette::kSkinFill, qRgb(0x4F, 0x57, 0x6D));
        QCOMPARE(palette::kMenuBackground, qRgb(0x55, 0x37, 0x37));
        QCOMPARE(palette::kSelectedVideoFrame, qRgb(0xFF, 0xFF, 0x80));
        QCOMPARE(palette::kListSelectedFocus, qRgb(0x33, 0x33, 0x99));
        QCOMPARE(palette::kListSelectedNoFocus, qRgb(0x33, 0x33, 0x33));
        QCOMPARE(palette::kListSelectedTextNoFocus, qRgb(0xC8, 0xC8, 0xC8));
        QCOMPARE(palette::kListText, qRgb(0, 0, 0));
        // Mix at 0 returns the first colour and at 100 the second, so the third argument is the
        // percentage taken from the second colour.
        QCOMPARE(Mix(palette::kSkinFill, 0xFFFFFFFFu, 0), palette::kSkinFill);
        QCOMPARE(Mix(palette::kSkinFill, 0xFFFFFFFFu, 100), 0xFFFFFFFFu);
        // Shade scales each channel by the percentage: at 50, 200, 100, 50 becomes 100, 50, 25; at
        // 200 red would be 400 and is clamped to 255.
        QCOMPARE(Shade(qRgb(200, 100, 50), 50), qRgb(100, 50, 25));
        QCOMPARE(Shade(qRgb(200, 100, 50), 200), qRgb(255, 200, 100));
        // Faces and the top bar are darker than the fill, pressed darker than normal.
        QVERIFY(qGray(palette::kFace) < qGray(palette::kSkinFill));
        QVERIFY(qGray(palette::kFacePressed) < qGray(palette::kFace));
        QVERIFY(qGray(palette::kTopBar) < qGray(palette::kSkinFill));
    }

    void checkBoxList()
    {
        CXListCtrl list;
        QVERIFY(list.InsertColumn(0, "Alarm", 120));
        QVERIFY(list.InsertColumn(1, "Type", 80));
        // With only two columns, inserting at index 5 must fail, so no gap can open between
        // columns.
        QVERIFY(!list.InsertColumn(5, "gap", 10));
        QCOMPARE(list.columnCount(), 2);
        QCOMPARE(list.columnWidth(0), 120);
        QCOMPARE(list.columnWidth(1), 80);
        QCOMPARE(list.headerItem()->text(1), QString("Type"));
        QSignalSpy changed(&list, &CXListCtrl::checkChanged);
        // An index past the end appends, so "Input 3" lands at row 1; inserting "Input 2" at row 1
        // then pushes it to row 2, the row later given "Sensor".
        QCOMPARE(list.InsertItem(0, "Input 1"), 0);
        QCOMPARE(list.InsertItem(99, "Input 3"), 1);
        QCOMPARE(list.InsertItem(1, "Input 2"), 1);
        QCOMPARE(list.GetItemCount(), 3);
        QCOMPARE(list.GetItemText(1, 0), QString("Input 2"));
        QVERIFY(list.SetItemText(2, 1, "Sensor"));
        // A column or a row out of range makes SetItemText return false.
        QVERIFY(!list.SetItemText(2, 7, "none"));
        QVERIFY(!list.SetItemText(9, 0, "none"));
        QCOMPARE(list.GetItemText(2, 1), QString("Sensor"));
        QVERIFY(!list.GetCheck(0));
        QVERIFY(list.SetCheck(2, true));
        QVERIFY(list.GetCheck(2));
        QVERIFY(!list.SetCheck(9, true));
        // SetCheck changes the box without emitting checkChanged.
        QCOMPARE(changed.count(), 0); // the program's own changes are not reported
        // Setting the check state on the item directly emits checkChanged with the row and the new
        // state, unlike SetCheck.
        list.topLevelItem(0)->setCheckState(0, Qt::Checked); // as a click on the box does
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 0);
        QCOMPARE(changed.at(0).at(1).toBool(), true);
        list.SetItemData(1, 42);
        QCOMPARE(list.GetItemData(1), qint64(42));
        QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
        list.DeleteAllItems();
        QCOMPARE(list.GetItemCount(), 0);
    }

    void menuItemsCarryCommands()
    {
        CMyMenu menu;
        // The third argument names a picture, so Dir gets an icon while Exit, appended without
        // one, has none.
        QAction *dir = menu.AppendItem(32802, "Dir", "Dir");
        menu.AppendSeparator();
        QAction *exit = menu.AppendItem(32810, "Exit");
        QCOMPARE(menu.ItemByCommand(32810), exit);
        QCOMPARE(menu.ItemByCommand(1), nullptr);
        QCOMPARE(CMyMenu::CommandOf(exit), 32810);
        // The separator is action 1 and carries no command, which CommandOf reports as -1.
        QCOMPARE(CMyMenu::CommandOf(menu.actions().at(1)), -1);
        QVERIFY(!dir->icon().isNull());
        QVERIFY(exit->icon().isNull());
        // SetItemPicture counts actions by position, separator included: 2 is Exit, while 3 is
        // past the end and -1 is negative, so both return false.
        QVERIFY(menu.SetItemPicture(2, "Exit"));
        QVERIFY(!exit->icon().isNull());
        QVERIFY(!menu.SetItemPicture(3, "Exit"));
        QVERIFY(!menu.SetItemPicture(-1, "Exit"));
        QSignalSpy command(&menu, &CMyMenu::command);
        // Triggering an item emits command with that item's command number.
        exit->trigger();
        QCOMPARE(command.count(), 1);
        QCOMPARE(command.at(0).at(0).toInt(), 32810);
        const QFont font = CMyMenu::MenuFont();
        QCOMPARE(font.pixelSize(), 14);
        QVERIFY(font.bold());
        QCOMPARE(font.families().value(0), QString("华文细黑"));
        // The pictures of the buttons are shown at the menu item size.
        QCOMPARE(CMyMenu::PictureIcon("Voro1").availableSizes().value(0), QSize(16, 16));
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
