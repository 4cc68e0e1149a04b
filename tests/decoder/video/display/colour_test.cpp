/*
 * Checks that the colour conversions used for display agree with one another. The shared
 * ColourTables RGB565 lookup is compared with yuv_to_rgb reduced to RGB565, and yuv_to_rgb with
 * the BT.601 studio-range formulas. Planar and packed conversions to RGB565 are compared on whole
 * pictures and on parts, alongside widening to BGR24 with an optional flip and the integer
 * RGB-to-YUV used for overlays. The snapshot conversion is bounded against the shown picture, and
 * overlay colour words and Canvas16 blending are checked. Most sweeps run over all or a sampled
 * grid of the 0–255 range of Y, U and V.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ql/picture.h"
#include "video/colour/Canvas16.h"
#include "video/colour/ColourConvert.h"
#include "video/colour/ColourTables.h"

namespace {
// The picture the YUV presentation path shows for one pixel, reduced to RGB565.
uint16_t shown565(int y, int u, int v)
{
    // yuv_to_rgb fills three bytes, which are compared as red, green and blue.
    uint8_t rgb[3];
    ql::yuv_to_rgb(y, u, v, rgb);
    // Keeps the top 5, 6 and 5 bits. For grey 128 that gives fields 16, 32 and 16, which is
    // (16<<11)|(32<<5)|16.
    return static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}
}  // namespace

TEST(ColourTables, AreBuiltOnceAndGiveThePresentationPathsPictureForEveryInput)
{
    const ql::ColourTables &a = ql::ColourTables::instance();
    const ql::ColourTables &b = ql::ColourTables::instance();
    EXPECT_EQ(&a, &b);
    // A build count of 1 shows that both calls shared one build. The full sweep below then checks
    // all 256*256*256 inputs against it.
    EXPECT_EQ(ql::ColourTables::buildCount(), 1);
    int mismatches = 0;
    for (int y = 0; y < 256; ++y)
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v)
                mismatches += a.rgb565(y, u, v) != shown565(y, u, v);
    EXPECT_EQ(mismatches, 0);
    // Studio range: black at 16 and white at 235, and beyond them clamped.
    EXPECT_EQ(a.rgb565(16, 128, 128), 0x0000);
    EXPECT_EQ(a.rgb565(0, 128, 128), 0x0000);
    EXPECT_EQ(a.rgb565(235, 128, 128), 0xFFFF);
    EXPECT_EQ(a.rgb565(255, 128, 128), 0xFFFF);
    // Y 126 with neutral chroma comes out as 128 on all three components, since 1.164383 * 110 ≈
    // 128.1.
    EXPECT_EQ(a.rgb565(126, 128, 128), (16 << 11) | (32 << 5) | 16);  // mid grey, 128
    EXPECT_EQ(a.rgb565(81, 90, 240), 0xF800);                          // the red primary
    EXPECT_EQ(a.rgb565(41, 240, 110), 0x001F);                         // the blue primary
}

TEST(ColourTables, SharedMatrixIsTheBt601StudioRangeMatrix)
{
    // Within one level of the exact BT.601 limited-range formulas everywhere.
    int worst = 0;
    for (int y = 0; y < 256; y += 3)
        for (int u = 0; u < 256; u += 5)
            for (int v = 0; v < 256; v += 7) {
                // l scales the studio luma range so 16 maps to 0. d and e are the chroma offsets
                // from 128.
                const double l = 1.164383 * (y - 16), d = u - 128, e = v - 128;
                const double exact[3] = {l + 1.596027 * e, l - 0.391762 * d - 0.812968 * e, l + 2.017232 * d};
                uint8_t rgb[3];
                ql::yuv_to_rgb(y, u, v, rgb);
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, int(std::ceil(std::abs(rgb[k] - std::clamp(exact[k], 0.0, 255.0)))));
            }
    EXPECT_LE(worst, 1);
}

TEST(ColourConvert, PackingAndConversionAgreeOnEveryPixel)
{
    const int w = 6, h = 4;
    // A 6x4 picture has 3x2 chroma samples, so each chroma plane is six bytes with a stride of 3.
    uint8_t y[w * h], u[3 * 2], v[3 * 2];
    for (int i = 0; i < w * h; ++i)
        y[i] = static_cast<uint8_t>(i * 10);
    for (int i = 0; i < 6; ++i) {
        u[i] = static_cast<uint8_t>(40 + i * 30);
        v[i] = static_cast<uint8_t>(200 - i * 25);
    }
    ql::PlanarPicture p{y, u, v, w, 3, w, h};
    uint8_t uyvy[w * h * 2], fromPlanes[w * h * 2], fromPacked[w * h * 2];
    // Packing to UYVY and then converting must match converting the planes directly, byte for
    // byte.
    ql::packI420ToUyvy(p, {0, 0, w, h}, uyvy, w * 2);
    ql::convertI420ToRgb565(p, {0, 0, w, h}, fromPlanes, w * 2);
    ql::PackedPicture q{uyvy, w * 2, w, h, ql::PixelFormat::Uyvy};
    ql::convertUyvyToRgb565(q, {0, 0, w, h}, fromPacked, w * 2);
    EXPECT_EQ(0, std::memcmp(fromPlanes, fromPacked, sizeof fromPlanes));
    // A part starting at an odd row and an even column takes the right chroma.
    uint8_t part[2 * 2 * 2];
    // The part starts at x 2, y 1 and is 2 pixels by 2 rows, with a 4-byte output stride. Pixel
    // (2,1) uses chroma row 0, index 1. Output pixel 3 is (3,2), which uses chroma row 1, index
    // 3+1.
    ql::convertI420ToRgb565(p, {2, 1, 2, 2}, part, 4);
    const auto *px = reinterpret_cast<const uint16_t *>(part);
    EXPECT_EQ(px[0], ql::ColourTables::instance().rgb565(y[1 * w + 2], u[1], v[1]));
    EXPECT_EQ(px[3], ql::ColourTables::instance().rgb565(y[2 * w + 3], u[3 + 1], v[3 + 1]));
}

TEST(ColourConvert, WideningAndFlipping)
{
    const uint16_t pixels[2] = {0xF800, 0x07FF};  // red; green + blue
    uint8_t out[6];
    // Source stride 4 bytes, 2 pixels by 1 row, output stride 6. Fields are shifted up with zero
    // low bits and written blue, green, red: 0xF800 gives 0,0,248, and 0x07FF gives 248,252,0.
    ql::widenRgb565ToBgr24(reinterpret_cast<const uint8_t *>(pixels), 4, 2, 1, out, 6, false);
    const uint8_t want[6] = {0, 0, 248, 248, 252, 0};
    EXPECT_EQ(0, std::memcmp(out, want, 6));
    const uint16_t column[2] = {0xFFFF, 0x0000};
    uint8_t flipped[6];
    // One pixel per row, two rows, flipped: the black row comes out first and white second, its
    // blue widened to 248.
    ql::widenRgb565ToBgr24(reinterpret_cast<const uint8_t *>(column), 2, 1, 2, flipped, 3, true);
    EXPECT_EQ(flipped[0], 0);
    EXPECT_EQ(flipped[3], 248);
}

TEST(ColourConvert, Bt601IntegerFormulasForOverlays)
{
    struct Case {
        int r, g, b, y, u, v;
    };
    // Black and white map to studio 16 and 235 with neutral chroma 128.
    const Case cases[] = {{0, 0, 0, 16, 128, 128},
                          {255, 255, 255, 235, 128, 128},
                          {255, 0, 0, 81, 90, 239},
                          {0, 0, 255, 40, 239, 109}};
    for (const Case &c : cases) {
        const ql::Yuv yuv = ql::rgbToYuvBt601(c.r, c.g, c.b);
        EXPECT_EQ(yuv.y, c.y);
        EXPECT_EQ(yuv.u, c.u);
        EXPECT_EQ(yuv.v, c.v);
    }
}

TEST(ColourConvert, SnapshotConversionIsThePresentationMatrixRoundedDown)
{
    struct Case {
        uint8_t y, u, v;
        uint8_t rgb[3];
    };
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0}},       {235, 128, 128, {254, 254, 254}}, {126, 128, 128, {128, 128, 128}},
        {81, 90, 240, {254, 0, 0}},      {41, 240, 110, {0, 0, 254}},      {100, 128, 255, {255, 0, 97}},
        {64, 100, 160, {107, 40, 0}},    {0, 128, 128, {0, 0, 0}},         {255, 128, 128, {255, 255, 255}},
    };
    for (const Case &c : cases) {
        // The trace packs the three inputs into one number, so 81,90,240 shows as 81090240.
        SCOPED_TRACE(int(c.y) * 1000000 + c.u * 1000 + c.v);
        // U Y0 V Y1: both pixels of the pair.
        const uint8_t pair[4] = {c.u, c.y, c.v, c.y};
        uint8_t rgb[6];
        // A row stride of 4 bytes and a size of 2x1 convert both pixels of the pair.
        ql::convertUyvyToRgb24Snapshot(pair, 4, 2, 1, rgb);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(rgb[k], c.rgb[k % 3]) << k;
    }
    // Against the shown picture: never above it, and at most one level below.
    int above = 0, farBelow = 0;
    for (int y = 0; y < 256; y += 3)
        for (int u = 0; u < 256; u += 5)
            for (int v = 0; v < 256; v += 7) {
                const uint8_t pair[4] = {uint8_t(u), uint8_t(y), uint8_t(v), uint8_t(y)};
                uint8_t snap[6], shown[3];
                ql::convertUyvyToRgb24Snapshot(pair, 4, 2, 1, snap);
                ql::yuv_to_rgb(y, u, v, shown);
                for (int k = 0; k < 3; ++k) {
                    above += snap[k] > shown[k];
                    // A snapshot value exactly one level below the shown value is allowed; two or
                    // more below counts.
                    farBelow += snap[k] + 1 < shown[k];
                }
            }
    EXPECT_EQ(above, 0);
    EXPECT_EQ(farBelow, 0);
}

TEST(ColourConvert, PartsAtOddColumnsAndOddWidthsMatchPixelByPixel)
{
    const int w = 10, h = 4;
    // A width of 10 gives 5 chroma columns, so each chroma plane is 5x2.
    uint8_t y[w * h], u[5 * 2], v[5 * 2];
    for (int i = 0; i < w * h; ++i)
        y[i] = static_cast<uint8_t>(20 + i * 5);
    for (int i = 0; i < 10; ++i) {
        u[i] = static_cast<uint8_t>(30 + i * 20);
        v[i] = static_cast<uint8_t>(220 - i * 17);
    }
    const ql::PlanarPicture p{y, u, v, w, 5, w, h};
    uint8_t uyvy[w * h * 2];
    ql::packI420ToUyvy(p, {0, 0, w, h}, uyvy, w * 2);
    const ql::PackedPicture q{uyvy, w * 2, w, h, ql::PixelFormat::Uyvy};
    const ql::ColourTables &t = ql::ColourTables::instance();
    // Parts begin at odd and even columns and rows and have odd and even widths, down to one pixel
    // at (5,2). This covers pairs that a part edge cuts in two.
    const ql::PictureRect parts[] = {{1, 0, 9, 4}, {3, 1, 4, 3}, {0, 0, 7, 2}, {5, 2, 1, 1}, {1, 1, 8, 2}};
    for (const ql::PictureRect &part : parts) {
        SCOPED_TRACE(std::to_string(part.x) + "," + std::to_string(part.width));
        uint16_t fromPlanes[w * h], fromPacked[w * h];
        // The output stride is part.width*2, so rows of the result are packed and indexed as r *
        // part.width + c.
        ql::convertI420ToRgb565(p, part, reinterpret_cast<uint8_t *>(fromPlanes), part.width * 2);
        ql::convertUyvyToRgb565(q, part, reinterpret_cast<uint8_t *>(fromPacked), part.width * 2);
        for (int r = 0; r < part.height; ++r)
            for (int c = 0; c < part.width; ++c) {
                const int x = part.x + c, yy = part.y + r;
                // The reference takes chroma at (yy/2, x/2) through the same tables, so both paths
                // must match it exactly.
                const uint16_t want = t.rgb565(y[yy * w + x], u[(yy / 2) * 5 + x / 2], v[(yy / 2) * 5 + x / 2]);
                ASSERT_EQ(fromPlanes[r * part.width + c], want) << r << "," << c;
                ASSERT_EQ(fromPacked[r * part.width + c], want) << r << "," << c;
            }
    }
}

TEST(ColourConvert, OverlayColoursLookTheSameOnBothPaths)
{
    // The light and dark glyph colours are studio white and black on the RGB565 path too.
    EXPECT_EQ(ql::uyvyWordToRgb565(0xF080), 0xFFFF);
    EXPECT_EQ(ql::uyvyWordToRgb565(0xEB80), 0xFFFF);
    EXPECT_EQ(ql::uyvyWordToRgb565(0x1080), 0x0000);
    EXPECT_EQ(ql::rgb565ToUyvyWord(0xFFFF), 0xEB80);
    EXPECT_EQ(ql::rgb565ToUyvyWord(0x0000), 0x1080);
    // A grey shown through the tables reads back as nearly the luma it came from,
    // so the glyph colour thresholds switch at the same background on both paths.
    int worst = 0;
    for (int y = 16; y <= 235; ++y) {
        // A word with Y in the high byte and 0x80 in the low byte is a neutral grey. It is shown
        // as RGB565 and converted back, and its high byte is compared with the starting luma.
        const int back = ql::rgb565ToUyvyWord(ql::uyvyWordToRgb565(uint16_t((y << 8) | 0x80))) >> 8;
        worst = std::max(worst, std::abs(y - back));
    }
    EXPECT_LE(worst, 5);  // the RGB565 quantisation of a grey, seen through the luma weights
    // Text blended into a UYVY picture takes the studio-range value of its colour.
    uint8_t pixels[4] = {0x80, 0x10, 0x80, 0x10};
    ql::Canvas16 canvas(pixels, 2, 1, 4, ql::PixelFormat::Uyvy);
    canvas.blendRgb(0, 0, 255, 255, 255, 255);
    canvas.blendRgb(1, 0, 255, 255, 0, 255);
    EXPECT_EQ(pixels[1], 235);
    EXPECT_EQ(pixels[3], 210);
    uint8_t shown[3];
    ql::yuv_to_rgb(pixels[3], 16, 146, shown);  // yellow once its chroma is fully blended
    EXPECT_GE(shown[0], 250);
    EXPECT_GE(shown[1], 250);
    EXPECT_LE(shown[2], 5);
}
