/*
 * Table-driven checks of the display geometry helpers: how a decoded picture is fitted into a
 * canvas, how a camera bit mask and a layout kind choose the number and arrangement of split
 * windows, and which part of a picture each window shows. Each case table is walked under
 * SCOPED_TRACE, so a failing row names its own inputs.
 */
#include <gtest/gtest.h>

#include "video/display/DisplayGeometry.h"

using ql::PictureRect;

TEST(DestinationRect, InsetAspectAndTheFieldDoublingRule)
{
    struct Case {
        int cw, ch, pw, ph;
        bool fill;
        PictureRect want;
    };
    // The expected rectangles show a 2-pixel inset on every side and centring on the spare axis.
    // For 352x288 in 400x400, width 396 gives height 396*288/352 = 324 and y = 2 + (396 - 324)/2 =
    // 38. 704x288 and 720x240 both come out 4:3 at 396x297. With fill the whole inset area is
    // used, and a 3x3 canvas leaves zero size.
    const Case cases[] = {
        // 704x288 is a field of a 4:3 frame: 396 wide, 297 high, centred vertically.
        {400, 400, 704, 288, false, {2, 51, 396, 297}},
        {400, 400, 704, 288, true, {2, 2, 396, 396}},
        {400, 400, 720, 240, false, {2, 51, 396, 297}},
        {400, 400, 352, 288, false, {2, 38, 396, 324}},
        {1000, 300, 352, 288, false, {319, 2, 362, 296}},
        {704, 576, 704, 576, false, {2, 2, 699, 572}},
        {704, 576, 1920, 1080, false, {2, 91, 700, 394}},
        {3, 3, 352, 288, false, {2, 2, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.cw) + "x" + std::to_string(c.ch) + " " + std::to_string(c.pw) + "x" +
                     std::to_string(c.ph));
        const PictureRect r = ql::destinationRect(c.cw, c.ch, c.pw, c.ph, c.fill);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
}

TEST(SplitLayout, FromCameraMaskAndKind)
{
    struct Case {
        int mask, kind, windows;
        bool sideBySide;
    };
    // Per the table, an empty or one-bit mask gives one window and two bits give two windows, side
    // by side only with kind 7. Three or four bits give four windows, and masks with bit 4 set
    // (0x13, 0x1F) fall back to one window.
    const Case cases[] = {{0x0, 0, 1, false}, {0x1, 0, 1, false}, {0x8, 7, 1, false}, {0x3, 7, 2, true},
                          {0x3, 1, 2, false}, {0x9, 0, 2, false}, {0x7, 0, 4, false}, {0xF, 7, 4, false},
                          {0x13, 7, 1, false}, {0x1F, 0, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        const ql::SplitLayout l = ql::splitFromCameraMask(c.mask, c.kind);
        EXPECT_EQ(l.windows, c.windows);
        EXPECT_EQ(l.sideBySide, c.sideBySide);
    }
}

TEST(SplitLayout, PartsOfThePicture)
{
    const ql::SplitLayout leftRight{2, true}, topBottom{2, false}, quad{4, false}, whole{1, false};
    // Halves split 704x576 at column 352 or row 288; quad indices run left to right, then top to
    // bottom.
    EXPECT_EQ(ql::splitPart(704, 576, leftRight, 0), (PictureRect{0, 0, 352, 576}));
    EXPECT_EQ(ql::splitPart(704, 576, leftRight, 1), (PictureRect{352, 0, 352, 576}));
    EXPECT_EQ(ql::splitPart(704, 576, topBottom, 1), (PictureRect{0, 288, 704, 288}));
    EXPECT_EQ(ql::splitPart(704, 576, quad, 0), (PictureRect{0, 0, 352, 288}));
    EXPECT_EQ(ql::splitPart(704, 576, quad, 1), (PictureRect{352, 0, 352, 288}));
    EXPECT_EQ(ql::splitPart(704, 576, quad, 2), (PictureRect{0, 288, 352, 288}));
    EXPECT_EQ(ql::splitPart(704, 576, quad, 3), (PictureRect{352, 288, 352, 288}));
    // A one-window layout and an index past the last window (7 of a quad) both give the whole
    // picture.
    EXPECT_EQ(ql::splitPart(704, 576, whole, 2), (PictureRect{0, 0, 704, 576}));
    EXPECT_EQ(ql::splitPart(704, 576, quad, 7), (PictureRect{0, 0, 704, 576}));
}
