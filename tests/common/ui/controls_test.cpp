// The skinned controls: notifications of the press-message button and the
// slider, picture switching, text-button states, lamps, the frame and the
// picture loader, against the pictures the build generated.
#include "MessageSink.h"

#include "orx/ui/CBitmapSlider.h"
#include "orx/ui/CButtonST.h"
#include "orx/ui/CSkinFrame.h"
#include "orx/ui/CStaticEx.h"
#include "orx/ui/CTButton.h"
#include "orx/ui/CTransParentButton.h"
#include "orx/ui/ControlId.h"
#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"
#include "orx/ui/SkinStyle.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace orx::ui;
using Picture = CButtonST::Picture;


namespace {

// Builds the move event by hand so the held buttons can be chosen; the global position is mapped
// from the widget position.
void SendMove(QWidget *widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Left edge of the slider's channel plus `fraction` of its span, for a slider
// of the default thumb width.
int SliderX(const CBitmapSlider &slider, double fraction)
{
    // The thumb centre travels from half a thumb in on the left to half a thumb in on the right,
    // minus one for the last pixel index. Adding 0.5 before truncating rounds to the nearest
    // pixel, so on a range of 0..200 a fraction of 0.5 maps back to 100.
    const int half = skin::kSliderThumb.width / 2;
    const int span = slider.width() - 2 * half - 1;
    return half + static_cast<int>(fraction * span + 0.5);
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every later test loads pictures generated by the build; a failure here stops the run
        // early, with the missing path in the message.
        QVERIFY2(!PictureFolder().isEmpty(), "no data folder");
        QVERIFY2(QFile::exists(PicturePath("Play1")), qPrintable(PicturePath("Play1")));
    }

    void pictureLoaderPrefersTheTwiceSizePictureOnDenseScreens()
    {
        // A bare name and the same name with .bmp must load the same 32 by 32 picture at ratio 1.
        const QPixmap one = LoadPicture("Play1");
        QCOMPARE(one.size(), QSize(32, 32));
        QCOMPARE(one.devicePixelRatio(), 1.0);
        QCOMPARE(LoadPicture("Play1.bmp").size(), QSize(32, 32));
        // At ratio 2 the loader returns a 64 by 64 pixmap marked with ratio 2, so it still covers
        // 32 logical pixels.
        const QPixmap two = LoadPicture("Play1", 2.0);
        QCOMPARE(two.size(), QSize(64, 64));
        QCOMPARE(two.devicePixelRatio(), 2.0);
        // A missing name at either ratio, or an empty name, yields a null pixmap rather than a
        // placeholder.
        QVERIFY(LoadPicture("NoSuchPicture").isNull());
        QVERIFY(LoadPicture("NoSuchPicture", 2.0).isNull());
        QVERIFY(LoadPicture("").isNull());
        // The 1x bitmap keeps its transparent corners: buttons sit on any surface.
        const QImage image = one.toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The opaque centre proves the transparent corner is not just an empty image.
        QCOMPARE(qAlpha(image.pixel(16, 16)), 255);
    }

    void styleSheetDrawsArrowsFromTheSkin()
    {
        // The sheet must refer to the twice-size arrow pictures by their paths.
        const QString sheet = SkinStyleSheet();
        QVERIFY(sheet.contains(PicturePath2x("SpinDown")));
        QVERIFY(sheet.contains(PicturePath2x("SpinUp")));
        QLineEdit edit;
        edit.setStyleSheet(sheet);
        edit.ensurePolished(); // the sheet parses
        // The line edit's text color must come from the skin palette after the sheet is applied.
        QCOMPARE(edit.palette().color(QPalette::Text), Color(palette::kText));
    }

    void stretchedFaceKeepsItsCorners()
    {
        const QPixmap face = LoadPicture("empty1");
        QVERIFY(!face.isNull());
        // 160 by 22 is wider than the 64-pixel face, so its middle is stretched while the corners
        // are compared unscaled.
        QImage canvas(160, 22, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            // The margin is kFaceRadius + 2; the test then checks a 6 by 6 block in each top
            // corner.
            DrawStretched(painter, canvas.rect(), face, skin::kFaceRadius + 2);
        }
        const QImage source = face.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Each top corner block must equal the source pixel for pixel; on the right, canvas column
        // 159 - x is matched with source column 63 - x.
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                QCOMPARE(canvas.pixel(x, y), source.pixel(x, y));
                QCOMPARE(canvas.pixel(159 - x, y), source.pixel(63 - x, y));
            }
        }
    }

    // Each row lists space-separated steps replayed in order, and the number of notifications the
    // button must send.
    void pressMessageButtonNotifiesOnlyAfterAPressOnIt_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<int>("expected");
        QTest::newRow("click") << "press release" << 1;
        // Only the press has to be on the button; a release away from it still counts.
        QTest::newRow("release outside after press") << "press releaseOutside" << 1;
        QTest::newRow("release without press") << "release" << 0;
        QTest::newRow("press elsewhere, release here") << "pressOther release" << 0;
        QTest::newRow("right button") << "rightPress rightRelease" << 0;
        QTest::newRow("two clicks") << "press release press release" << 2;
        QTest::newRow("disabled") << "disable press release" << 0;
    }

    void pressMessageButtonNotifiesOnlyAfterAPressOnIt()
    {
        QFETCH(QString, sequence);
        QFETCH(int, expected);
        MessageSink parent;
        parent.resize(200, 100);
        // Owned by parent through Qt's parent-child ownership, so no delete is needed.
        auto *button = new CTButton(&parent);
        button->SetSkin("Rew");
        // This number must come back unchanged in the signal and as the posted message, whose two
        // parameters are 0.
        button->SetMessage(5128);
        button->setGeometry(10, 10, 32, 32);
        auto *other = new QWidget(&parent);
        other->setGeometry(100, 10, 32, 32);
        parent.show();
        QSignalSpy spy(button, &CTButton::pressMessage);
        const QPoint inside(16, 16);
        // Steps not named below are ignored; each step sends its event straight to the named
        // widget.
        for (const QString &step : sequence.split(' ')) {
            if (step == "press") QTest::mousePress(button, Qt::LeftButton, {}, inside);
            if (step == "release") QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
            if (step == "releaseOutside") QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(80, 80));
            if (step == "pressOther") QTest::mousePress(other, Qt::LeftButton, {}, inside);
            if (step == "rightPress") QTest::mousePress(button, Qt::RightButton, {}, inside);
            if (step == "rightRelease") QTest::mouseRelease(button, Qt::RightButton, {}, inside);
            if (step == "disable") button->EnableButton(false);
        }
        QCOMPARE(spy.count(), expected);
        // Every signal must carry the message number set above.
        for (const auto &args : spy) QCOMPARE(args.at(0).toInt(), 5128);
        // Posted messages reach the sink only through the event loop, so they are counted after
        // processEvents.
        QCoreApplication::processEvents();
        QCOMPARE(static_cast<int>(parent.messages.size()), expected);
        for (const PostedMessage &m : parent.messages) QVERIFY((m == PostedMessage{5128, 0, 0}));
    }

    void sliderNotifiesOnReleaseNotWhileDragging()
    {
        MessageSink parent;
        parent.resize(300, 60);
        auto *slider = new CBitmapSlider(&parent);
        SetControlId(slider, 1112);
        // A range of 0..200 over 215 pixels makes the fractions used below land on whole
        // positions: 0.5 on 100, 0.75 on 150.
        slider->SetRange(0, 200);
        slider->setGeometry(0, 0, 215, 20);
        parent.show();
        QSignalSpy released(slider, &CBitmapSlider::positionReleased);
        QSignalSpy changing(slider, &CBitmapSlider::positionChanging);

        // Drag the thumb from 0 to the middle.
        const int y = 10;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.0), y));
        SendMove(slider, QPoint(SliderX(*slider, 0.25), y), Qt::LeftButton);
        SendMove(slider, QPoint(SliderX(*slider, 0.5), y), Qt::LeftButton);
        // While dragging, the position follows the pointer and positionChanging fires, but nothing
        // is released or posted.
        QVERIFY(slider->IsDragging());
        QCOMPARE(slider->GetPos(), 100);
        QVERIFY(changing.count() >= 2);
        QCOMPARE(released.count(), 0);
        slider->SetPos(10); // a progress report while the user holds the thumb
        // A programmatic position is ignored during a drag, so progress reports cannot pull the
        // thumb from under the user.
        QCOMPARE(slider->GetPos(), 100);
        QCoreApplication::processEvents();
        QVERIFY(parent.messages.empty());
        // Release emits positionReleased with the control id first and the position second, and
        // posts the same pair as the message parameters.
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.5), y));
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).toInt(), 1112);
        QCOMPARE(released.at(0).at(1).toInt(), 100);
        QCoreApplication::processEvents();
        QCOMPARE(parent.messages.size(), size_t(1));
        QVERIFY((parent.messages[0] == PostedMessage{kSliderReleasedMessage, 1112, 100}));

        // A click on the channel jumps there and notifies on release.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.75), y));
        // A click on the channel jumps straight to the clicked point instead of stepping towards
        // it.
        QCOMPARE(slider->GetPos(), 150);
        QCOMPARE(released.count(), 2);
        QCOMPARE(released.at(1).at(1).toInt(), 150);

        // Dragging past the ends stops at them.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.75), y));
        // x 400 lies past the 215-pixel width, so the position clamps to the range maximum of 200.
        SendMove(slider, QPoint(400, y), Qt::LeftButton);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(400, y));
        QCOMPARE(slider->GetPos(), 200);
        QCOMPARE(released.last().at(1).toInt(), 200);
    }

    // Arrow keys step by 1, page keys by 10, Home and End go to the range ends; a step past either
    // end stops there, so 5 minus 10 gives 0.
    void sliderKeysMoveAndNotify_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        QTest::newRow("right") << int(Qt::Key_Right) << 50 << 51;
        QTest::newRow("up") << int(Qt::Key_Up) << 50 << 51;
        QTest::newRow("left") << int(Qt::Key_Left) << 50 << 49;
        QTest::newRow("down") << int(Qt::Key_Down) << 50 << 49;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 50 << 60;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 5 << 0;
        QTest::newRow("home") << int(Qt::Key_Home) << 50 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 50 << 100;
        // Even when the position cannot move, the key still notifies once with the unchanged
        // value.
        QTest::newRow("right at the end") << int(Qt::Key_Right) << 100 << 100;
    }

    void sliderKeysMoveAndNotify()
    {
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, expected);
        MessageSink parent;
        auto *slider = new CBitmapSlider(&parent);
        SetControlId(slider, 1113);
        slider->SetRange(0, 100);
        // Set before the spy exists, so only the key's notification is counted.
        slider->SetPos(start);
        parent.show();
        QSignalSpy released(slider, &CBitmapSlider::positionReleased);
        // keyClick sends a press and a release; exactly one notification is expected for the pair.
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        QCOMPARE(slider->GetPos(), expected);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).toInt(), 1113);
        QCOMPARE(released.at(0).at(1).toInt(), expected);
        QCoreApplication::processEvents();
        QCOMPARE(parent.messages.size(), size_t(1));
        QVERIFY((parent.messages[0] == PostedMessage{kSliderReleasedMessage, 1113, expected}));
    }

    void disabledSliderDoesNothing()
    {
        MessageSink parent;
        auto *slider = new CBitmapSlider(&parent);
        slider->SetRange(0, 100);
        slider->SetPos(40);
        slider->setGeometry(0, 0, 215, 20);
        // Disabled, the slider must ignore the mouse drag and the End key below: no signal, no
        // message and no change of position.
        slider->Enable(false);
        parent.show();
        QSignalSpy released(slider, &CBitmapSlider::positionReleased);
        QSignalSpy changing(slider, &CBitmapSlider::positionChanging);
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.9), 10));
        SendMove(slider, QPoint(SliderX(*slider, 0.1), 10), Qt::LeftButton);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.1), 10));
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(slider->GetPos(), 40);
        QCOMPARE(released.count(), 0);
        QCOMPARE(changing.count(), 0);
        QCoreApplication::processEvents();
        QVERIFY(parent.messages.empty());
        // Programmatic moves still show progress; enabling again restores input.
        slider->SetPos(45);
        // SetPos still moves a disabled slider, so playback progress keeps showing.
        QCOMPARE(slider->GetPos(), 45);
        slider->Enable(true);
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(slider->GetPos(), 0);
        // Once enabled again, Home goes to 0 and notifies once.
        QCOMPARE(released.count(), 1);
    }

    void sliderRangeClampsPosition()
    {
        CBitmapSlider slider;
        // Setting a range clamps the current position into it: 0 rises to 10, later 20 drops to 5.
        slider.SetRange(10, 20);
        QCOMPARE(slider.GetPos(), 10);
        slider.SetPos(50);
        QCOMPARE(slider.GetPos(), 20);
        slider.SetRange(0, 5);
        QCOMPARE(slider.GetPos(), 5);
        // With max below min, max is raised to min, so the range collapses to the single position
        // 8.
        slider.SetRange(8, 3); // max below min
        QCOMPARE(slider.GetRangeMax(), 8);
        QCOMPARE(slider.GetPos(), 8);
    }

    void sliderCoversTheWholeIntRange()
    {
        MessageSink parent;
        auto *slider = new CBitmapSlider(&parent);
        slider->setGeometry(0, 0, 215, 20);
        // The span max - min is 4294967295, which does not fit in int; a page step of a tenth is
        // 429496729.5, truncated to 429496729.
        slider->SetRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        slider->SetPos(0);
        parent.show();
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->GetPos(), 429496729);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(slider->GetPos(), std::numeric_limits<int>::max());
        // Clicks at the two channel ends must land exactly on the int limits.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 0.0), 10));
        QCOMPARE(slider->GetPos(), std::numeric_limits<int>::min());
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(SliderX(*slider, 1.0), 10));
        QCOMPARE(slider->GetPos(), std::numeric_limits<int>::max());
    }

    void buttonSwitchesPictures()
    {
        QWidget parent;
        auto *button = new CButtonST(&parent);
        // SetSkin derives the picture names from the base name with the suffixes 1, 3 and 4.
        button->SetSkin("Play");
        parent.show();
        QCOMPARE(button->PictureName(Picture::Normal), QString("Play1"));
        QCOMPARE(button->PictureName(Picture::Pressed), QString("Play3"));
        QCOMPARE(button->PictureName(Picture::Disabled), QString("Play4"));
        // The size hint is the picture size.
        QCOMPARE(button->sizeHint(), QSize(32, 32));
        button->resize(button->sizeHint());
        QCOMPARE(button->CurrentPicture(), Picture::Normal);
        const QImage normal = button->grab().toImage();
        // setDown alone switches to the pressed picture, without any click.
        button->setDown(true);
        QCOMPARE(button->CurrentPicture(), Picture::Pressed);
        button->setDown(false);
        button->EnableButton(false);
        QCOMPARE(button->CurrentPicture(), Picture::Disabled);
        QVERIFY(!button->isEnabled());
        const QImage disabled = button->grab().toImage();
        // The grabs differ, so the disabled picture is really drawn; re-enabling must restore the
        // exact normal image.
        QVERIFY(normal != disabled);
        button->EnableButton(true);
        QCOMPARE(button->CurrentPicture(), Picture::Normal);
        QCOMPARE(button->grab().toImage(), normal);

        // Inactive: the disabled picture, still clickable.
        button->SetInactive(true);
        QCOMPARE(button->CurrentPicture(), Picture::Disabled);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
        // Inactive only changes the picture; clicks still emit clicked.
        QCOMPARE(clicked.count(), 1);
        button->SetInactive(false);
        QCOMPARE(button->CurrentPicture(), Picture::Normal);

        // The window layout buttons name their pictures one by one.
        button->SetBitmaps("1", "13", "14");
        QCOMPARE(button->CurrentPicture(), Picture::Normal);
        // The new pictures are 24 by 24, and the size hint follows them.
        QCOMPARE(button->sizeHint(), QSize(24, 24));
    }

    void missingPictureLeavesTheButtonWithoutOne()
    {
        QWidget parent;
        auto *button = new CButtonST("Backup", &parent);
        button->SetSkin("NoSuchPicture");
        button->setToolTip("Backup");
        parent.show();
        // With no picture found, the state stays None even when disabled; no other picture is
        // substituted.
        QCOMPARE(button->CurrentPicture(), Picture::None);
        // With text and no picture the button still has a usable size and paints.
        QVERIFY(!button->sizeHint().isEmpty());
        button->resize(80, 22);
        QVERIFY(!button->grab().isNull());
        button->EnableButton(false);
        QCOMPARE(button->CurrentPicture(), Picture::None);
        QVERIFY(!button->grab().isNull());
        auto *bare = new CButtonST(&parent); // no pictures at all, no text
        bare->resize(bare->sizeHint());
        QVERIFY(!bare->grab().isNull());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->EnableButton(true);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        // A button without pictures stays clickable once enabled again.
        QCOMPARE(clicked.count(), 1);
    }

    void textButtonStates()
    {
        QWidget parent;
        auto *button = new CTransParentButton("File", &parent);
        button->setGeometry(0, 0, 60, 24);
        parent.show();
        using State = CTransParentButton::State;
        // Hover needs a move with no buttons held; Leave returns the state to Normal.
        QCOMPARE(button->CurrentState(), State::Normal);
        SendMove(button, QPoint(10, 10));
        QCOMPARE(button->CurrentState(), State::Hover);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(button->CurrentState(), State::Normal);
        // A move with the button held does not start the hover state.
        SendMove(button, QPoint(10, 10), Qt::LeftButton);
        QCOMPARE(button->CurrentState(), State::Normal);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(button->CurrentState(), State::Pressed);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
        // After a release inside, the state returns to Hover, since the pointer is still over the
        // button.
        QCOMPARE(button->CurrentState(), State::Hover);
        QCOMPARE(clicked.count(), 1);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        // A release outside cancels: no click is emitted and the state goes straight to Normal.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(button->CurrentState(), State::Normal);
        QCOMPARE(clicked.count(), 1);
    }

    void lampShowsThePictureOfItsState()
    {
        QWidget parent;
        auto *lamp = new CStaticEx(&parent);
        // The first name is the lit picture, the second the unlit one; a new lamp starts unlit.
        lamp->SetBitmaps("Left_light.bmp", "Left_Unlight.bmp");
        lamp->setGeometry(0, 0, 24, 24);
        parent.show();
        QVERIFY(!lamp->State());
        QCOMPARE(lamp->CurrentPictureName(), QString("Left_Unlight.bmp"));
        const QImage unlit = lamp->grab().toImage();
        lamp->SetState(true);
        QCOMPARE(lamp->CurrentPictureName(), QString("Left_light.bmp"));
        const QImage lit = lamp->grab().toImage();
        QVERIFY(lit != unlit);
        lamp->SetState(false);
        QCOMPARE(lamp->grab().toImage(), unlit);
        lamp->SetBitmaps("NoSuchLamp", "NoSuchLamp");
        // Unknown picture names must still leave a paintable lamp.
        QVERIFY(!lamp->grab().isNull());
    }

    void frameFillsTheInsideAndUsesTheTopBarHeight()
    {
        CSkinFrame frame;
        frame.setWindowTitle("ORX Player");
        frame.resize(300, 200);
        QCOMPARE(frame.TopBarHeight(), skin::kTopBarHeight);
        // For 300 by 200 the inside is the frame without the top bar and without a border on the
        // left, right and bottom.
        QCOMPARE(frame.InsideRect(), QRect(skin::kFrameBorder, skin::kTopBarHeight, 300 - 2 * skin::kFrameBorder,
                                           200 - skin::kTopBarHeight - skin::kFrameBorder));
        const QImage image = frame.grab().toImage();
        // (150, 120) lies inside that rectangle and must show the fill; the left and bottom edges
        // are drawn in other colors.
        QCOMPARE(image.pixel(150, 120), palette::kSkinFill);
        QVERIFY(image.pixel(1, 120) != palette::kSkinFill);   // left edge
        QVERIFY(image.pixel(150, 198) != palette::kSkinFill); // bottom edge
        // The title: white pixels in the middle of the top bar, none at its ends.
        auto whiteIn = [&](int x0, int x1) {
            int count = 0;
            for (int y = 0; y < skin::kTopBarHeight; ++y)
                for (int x = x0; x < x1; ++x)
                    if (qRed(image.pixel(x, y)) > 240 && qGreen(image.pixel(x, y)) > 240) ++count;
            return count;
        };
        // A pixel counts as white when red and green both exceed 240; more than 20 in columns 110
        // to 189 and none in the first 60 show a centred title.
        QVERIFY(whiteIn(110, 190) > 20);
        QCOMPARE(whiteIn(0, 60), 0);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot, each
// _data slot feeding rows to its test.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
