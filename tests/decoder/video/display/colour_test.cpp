#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "video/colour/ColourConvert.h"
#include "video/colour/ColourTables.h"

namespace {
uint16_t reference565(int y, int u, int v)
{
    auto c = [](double x) { return std::clamp<long>(std::lround(x), 0, 255); };
    const long r = c(y + 1.4013377926 * (v - 128));
    const long g = c(y - 0.7136038186 * (v - 128) - 0.3444108761 * (u - 128));
    const long b = c(y + 1.7734138973 * (u - 128));
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
}  // namespace

TEST(ColourTables, AreBuiltOnceAndMatchTheFormulaEverywhere)
{
    const ql::ColourTables &a = ql::ColourTables::instance();
    const ql::ColourTables &b = ql::ColourTables::instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(ql::ColourTables::buildCount(), 1);
    int mismatches = 0;
    for (int y = 0; y < 256; ++y)
        for (int u = 0; u < 256; u += 3)
            for (int v = 0; v < 256; v += 5) {
                // Chroma terms are rounded one by one in the tables; allow the
                // green sum to differ by the one rounding step that causes.
                const uint16_t got = a.rgb565(y, u, v);
                const uint16_t want = reference565(y, u, v);
                if ((got & 0xF81F) != (want & 0xF81F) || std::abs(((got >> 5) & 0x3F) - ((want >> 5) & 0x3F)) > 1)
                    ++mismatches;
            }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(a.rgb565(255, 128, 128), 0xFFFF);
    EXPECT_EQ(a.rgb565(0, 128, 128), 0x0000);
    EXPECT_EQ(a.rgb565(128, 128, 128), (16 << 11) | (32 << 5) | 16);
}

TEST(ColourConvert, PackingAndConversionAgreeOnEveryPixel)
{
    const int w = 6, h = 4;
    uint8_t y[w * h], u[3 * 2], v[3 * 2];
    for (int i = 0; i < w * h; ++i)
        y[i] = static_cast<uint8_t>(i * 10);
    for (int i = 0; i < 6; ++i) {
        u[i] = static_cast<uint8_t>(40 + i * 30);
        v[i] = static_cast<uint8_t>(200 - i * 25);
    }
    ql::PlanarPicture p{y, u, v, w, 3, w, h};
    uint8_t uyvy[w * h * 2], fromPlanes[w * h * 2], fromPacked[w * h * 2];
    ql::packI420ToUyvy(p, {0, 0, w, h}, uyvy, w * 2);
    ql::convertI420ToRgb565(p, {0, 0, w, h}, fromPlanes, w * 2);
    ql::PackedPicture q{uyvy, w * 2, w, h, ql::PixelFormat::Uyvy};
    ql::convertUyvyToRgb565(q, {0, 0, w, h}, fromPacked, w * 2);
    EXPECT_EQ(0, std::memcmp(fromPlanes, fromPacked, sizeof fromPlanes));
    // A part starting at an odd row and an even column takes the right chroma.
    uint8_t part[2 * 2 * 2];
    ql::convertI420ToRgb565(p, {2, 1, 2, 2}, part, 4);
    const auto *px = reinterpret_cast<const uint16_t *>(part);
    EXPECT_EQ(px[0], ql::ColourTables::instance().rgb565(y[1 * w + 2], u[1], v[1]));
    EXPECT_EQ(px[3], ql::ColourTables::instance().rgb565(y[2 * w + 3], u[3 + 1], v[3 + 1]));
}

TEST(ColourConvert, WideningAndFlipping)
{
    const uint16_t pixels[2] = {0xF800, 0x07FF};  // red; green + blue
    uint8_t out[6];
    ql::widenRgb565ToBgr24(reinterpret_cast<const uint8_t *>(pixels), 4, 2, 1, out, 6, false);
    const uint8_t want[6] = {0, 0, 248, 248, 252, 0};
    EXPECT_EQ(0, std::memcmp(out, want, 6));
    const uint16_t column[2] = {0xFFFF, 0x0000};
    uint8_t flipped[6];
    ql::widenRgb565ToBgr24(reinterpret_cast<const uint8_t *>(column), 2, 1, 2, flipped, 3, true);
    EXPECT_EQ(flipped[0], 0);
    EXPECT_EQ(flipped[3], 248);
}

TEST(ColourConvert, Bt601IntegerFormulasForOverlays)
{
    struct Case {
        int r, g, b, y, u, v;
    };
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

TEST(ColourConvert, SnapshotConversionRoundsDownAndClamps)
{
    // U Y0 V Y1
    const uint8_t pair[4] = {128, 100, 255, 255};
    uint8_t rgb[6];
    ql::convertUyvyToRgb24Snapshot(pair, 4, 2, 1, rgb);
    EXPECT_EQ(rgb[0], static_cast<uint8_t>(std::floor(100 * 0.9999695 + 1.1359061 * 127)));
    EXPECT_EQ(rgb[1], static_cast<uint8_t>(std::floor(100 * 0.9999695 - 0.5782955 * 127)));
    EXPECT_EQ(rgb[2], 99);  // 99.99695 - 0.207... rounded down
    EXPECT_EQ(rgb[3], 255);  // clamped
}

TEST(ColourConvert, PartsAtOddColumnsAndOddWidthsMatchPixelByPixel)
{
    const int w = 10, h = 4;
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
    const ql::PictureRect parts[] = {{1, 0, 9, 4}, {3, 1, 4, 3}, {0, 0, 7, 2}, {5, 2, 1, 1}, {1, 1, 8, 2}};
    for (const ql::PictureRect &part : parts) {
        SCOPED_TRACE(std::to_string(part.x) + "," + std::to_string(part.width));
        uint16_t fromPlanes[w * h], fromPacked[w * h];
        ql::convertI420ToRgb565(p, part, reinterpret_cast<uint8_t *>(fromPlanes), part.width * 2);
        ql::convertUyvyToRgb565(q, part, reinterpret_cast<uint8_t *>(fromPacked), part.width * 2);
        for (int r = 0; r < part.height; ++r)
            for (int c = 0; c < part.width; ++c) {
                const int x = part.x + c, yy = part.y + r;
                const uint16_t want = t.rgb565(y[yy * w + x], u[(yy / 2) * 5 + x / 2], v[(yy / 2) * 5 + x / 2]);
                ASSERT_EQ(fromPlanes[r * part.width + c], want) << r << "," << c;
                ASSERT_EQ(fromPacked[r * part.width + c], want) << r << "," << c;
            }
    }
}
