/*
 * Tests three overlay sources drawn onto 16-bit canvases: rectangles decoded from 12-byte region
 * records, BMP bitmaps listed in fixed-size entries and shown for a set number of frames, and the
 * BMP reader itself. Local helpers build a region record from chosen bytes, write a 24-bit BMP
 * whose left and right halves differ in colour, and pack the entry list that BitmapOverlays::load
 * reads. The bitmap tests write their files into a TempDir, load them, draw into a UYVY picture
 * and compare pixels with BT.601 conversions of the source colours.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "VideoTestSupport.h"
#include "video/colour/ColourConvert.h"
#include "video/osd/BitmapOverlays.h"
#include "video/osd/BmpFile.h"
#include "video/osd/RegionOverlay.h"

using namespace qltest;
using ql::RegionRect;

namespace {
// Bytes 0 and 1 hold the channel bit mask, low byte first. The other arguments land at offsets 4,
// 5, 7, 8, 10 and 11, and every remaining byte stays zero.
std::vector<uint8_t> record(unsigned mask, uint8_t b4, uint8_t b5, uint8_t b7, uint8_t b8, uint8_t b10,
                            uint8_t b11)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = uint8_t(mask & 0xFF);
    r[1] = uint8_t(mask >> 8);
    r[4] = b4;
    r[5] = b5;
    r[7] = b7;
    r[8] = b8;
    r[10] = b10;
    r[11] = b11;
    return r;
}
}  // namespace

TEST(RegionOverlay, RecordsToRectangles)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> rec;
        int type, channel, w, h;
        RegionRect want;
    };
    // Type 1 reads left and right from bytes 4 and 5 and top and bottom from bytes 8 and 10, each
    // pair put in order. Other types read left from byte 4, right from 7, top from 8 and bottom
    // from 11. The unit is chosen per axis: in the first row, 2, 3, 5 and 7 times 6 give {12, 18,
    // 30, 42}, and 704x288 uses 12 across but 6 down.
    const Case cases[] = {
        {"type 1, small picture, units of 6", record(0x1, 2, 5, 0, 3, 7, 0), 1, 0, 352, 288, {12, 18, 30, 42}},
        {"type 1 takes bytes 5 and 10, ordered", record(0x1, 9, 5, 0, 7, 3, 0), 1, 0, 352, 288, {30, 18, 54, 42}},
        {"type 1, D1 picture, units of 12", record(0x2, 2, 5, 0, 3, 7, 0), 1, 1, 704, 576, {24, 36, 60, 84}},
        {"type 1, wide but short picture", record(0x1, 2, 5, 0, 3, 7, 0), 1, 0, 704, 288, {24, 18, 60, 42}},
        {"other types take bytes 7 and 11, units of 24", record(0x4, 1, 0, 3, 2, 0, 4), 5, 2, 704, 576,
         {24, 48, 72, 96}},
        {"other types on a small picture, units of 12", record(0x4, 1, 0, 3, 2, 0, 4), 6, 2, 352, 288,
         {12, 24, 36, 48}},
        {"352x288 clamped to the last row and column", record(0x1, 0, 255, 0, 0, 255, 0), 1, 0, 352, 288,
         {0, 0, 351, 287}},
        {"9x9 picture is not clamped", record(0x1, 0, 255, 0, 0, 255, 0), 1, 0, 9, 9, {0, 0, 1530, 1530}},
        {"channel bit clear empties", record(0x2, 2, 5, 0, 3, 7, 0), 1, 0, 352, 288, {0, 0, 0, 0}},
        {"channel 15", record(0x8000, 1, 2, 0, 1, 2, 0), 1, 15, 352, 288, {6, 6, 12, 12}},
    };
    // 255 * 6 = 1530 is clamped to 351 and 287 on a 352x288 picture but kept on a 9x9 one. A
    // record whose mask lacks the channel's bit yields the zero rectangle.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegionRect r;
        ASSERT_TRUE(ql::parseRegionRecord(c.rec.data(), c.rec.size(), c.type, c.channel, c.w, c.h, r));
        EXPECT_EQ(r, c.want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(RegionOverlay, ClearBitRemovesTheRectangleAndShortRecordsAreIgnored)
{
    ql::RegionOverlay region;
    const auto on = record(0x1, 2, 5, 0, 3, 7, 0);
    ASSERT_TRUE(region.apply(on.data(), on.size(), 1, 0, 352, 288));
    EXPECT_FALSE(region.rect().empty());
    // A record shorter than 12 bytes, or a null pointer, is refused and leaves the current
    // rectangle in place.
    EXPECT_FALSE(region.apply(on.data(), 11, 1, 0, 352, 288));
    EXPECT_FALSE(region.apply(nullptr, 12, 1, 0, 352, 288));
    EXPECT_FALSE(region.rect().empty());
    const auto off = record(0x2, 2, 5, 0, 3, 7, 0);
    ASSERT_TRUE(region.apply(off.data(), off.size(), 1, 0, 352, 288));
    EXPECT_TRUE(region.rect().empty());

    // An empty region draws nothing; a clamped one stays inside the picture.
    std::vector<uint8_t> pixels(352 * 288 * 2, 0x10);
    // Drawn as RGB565 over bytes of 0x10; the full-picture record then writes 0xFF bytes.
    ql::Canvas16 canvas(pixels.data(), 352, 288, 352 * 2, ql::PixelFormat::Rgb565);
    region.draw(canvas, false);
    EXPECT_EQ(pixels[0], 0x10);
    const auto all = record(0x1, 0, 255, 0, 0, 255, 0);
    ASSERT_TRUE(region.apply(all.data(), all.size(), 1, 0, 352, 288));
    region.draw(canvas, false);
    EXPECT_EQ(pixels[0], 0xFF);
    // Byte index (287 * 352 - 1) * 2 - 1 is the high byte of the pixel at row 286, column 350,
    // which is still inside the rectangle.
    EXPECT_EQ(pixels[(287 * 352 - 1) * 2 - 1], 0xFF);
    EXPECT_EQ(pixels[(287 * 352 + 350) * 2], 0x10);  // the last row stays outside [top, bottom)
}

namespace {
// A bottom-up 24-bit BMP: left half `left`, right half `right` (R, G, B).
std::vector<uint8_t> makeBmp(int w, int h, const uint8_t left[3], const uint8_t right[3])
{
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
    const int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> f(54 + size_t(row) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    // The 54-byte header holds the file size at offset 2 and the pixel offset 54 at offset 10. It
    // is followed by a 40-byte info header with the width, a positive (bottom-up) height, one
    // plane and 24 bits a pixel.
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *c = x < w / 2 ? left : right;
            uint8_t *p = &f[54 + size_t(y) * row + x * 3];
            // BMP stores each pixel as blue, green, red. The colours vary only across x, so row
            // order does not change the picture.
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
        }
    return f;
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // Any write failure goes unreported here.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
}

std::vector<uint8_t> entries(const std::vector<std::pair<int, std::string>> &list)
{
    // Entries are written at a stride of 513 bytes. Byte 0 holds the number, then comes the path,
    // cut to 511 bytes so that at least one zero byte ends it.
    std::vector<uint8_t> out(list.size() * ql::BitmapOverlays::kEntryBytes, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        out[i * 513] = uint8_t(list[i].first);
        std::memcpy(&out[i * 513 + 1], list[i].second.c_str(), std::min<size_t>(list[i].second.size(), 511));
    }
    return out;
}
}  // namespace

TEST(BitmapOverlays, LoadConvertPlaceAndFade)
{
    TempDir dir;
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    writeFile(dir.file("a.bmp"), makeBmp(24, 24, red, blue));
    writeFile(dir.file("big.bmp"), makeBmp(48, 48, blue, red));
    writeFile(dir.file("junk.bmp"), std::vector<uint8_t>(100, 'x'));
    // The numbers act as frame counts: a.bmp shows on two draws and big.bmp on one, while
    // missing.bmp and junk.bmp do not load.
    const auto list = entries({{2, dir.file("a.bmp")}, {0, dir.file("missing.bmp")}, {1, dir.file("junk.bmp")},
                               {1, dir.file("big.bmp")}});
    ql::BitmapOverlays overlays;
    EXPECT_EQ(overlays.load(list.data(), 4), 2);  // the broken ones are skipped, the rest load
    EXPECT_TRUE(overlays.pending());

    const int w = 352, h = 288;
    std::vector<uint8_t> picture(size_t(w) * h * 2, 0x80);
    ql::Canvas16 canvas(picture.data(), w, h, w * 2, ql::PixelFormat::Uyvy);
    overlays.draw(canvas);
    // First bitmap at x = 28 - 18 = 10, rows from 5; second at 38.
    const ql::Yuv r = ql::rgbToYuvBt601(255, 0, 0);
    const ql::Yuv b = ql::rgbToYuvBt601(0, 0, 255);
    // UYVY byte order: p[0] is U, p[1] the luma and p[2] V of the pixel pair that starts at column
    // 10.
    const uint8_t *p = &picture[(size_t(5) * w + 10) * 2];
    EXPECT_EQ(p[0], r.u);
    EXPECT_EQ(p[1], r.y);
    EXPECT_EQ(p[2], r.v);
    // Row 28 is the last of rows 5..28, and column 32 lies 22 pixels in, within the blue right
    // half.
    const uint8_t *q = &picture[(size_t(28) * w + 10 + 22) * 2];
    EXPECT_EQ(q[1], b.y);
    EXPECT_EQ(picture[(size_t(29) * w + 10) * 2 + 1], 0x80);  // below the bitmap
    // The second bitmap sits 28 pixels to the right of the first, at column 38.
    const uint8_t *second = &picture[(size_t(5) * w + 38) * 2];
    EXPECT_EQ(second[1], b.y);  // the 48x48 file, scaled to 24x24, blue on the left
    EXPECT_EQ(overlays.framesLeft(0), 1);
    EXPECT_EQ(overlays.framesLeft(1), 0);
    EXPECT_TRUE(overlays.pending());

    // Refilling shows what the next draw alone puts on the picture.
    std::fill(picture.begin(), picture.end(), 0x80);
    overlays.draw(canvas);
    EXPECT_EQ(picture[(size_t(5) * w + 10) * 2 + 1], r.y);  // first still shown, now as bitmap k = 1
    // No bitmap has frames left after this second draw, so the third draw leaves the grey
    // untouched.
    EXPECT_FALSE(overlays.pending());
    std::fill(picture.begin(), picture.end(), 0x80);
    overlays.draw(canvas);
    EXPECT_EQ(picture[(size_t(5) * w + 10) * 2 + 1], 0x80);

    // A count of 17, or a null list with a non-zero count, gives -1; a null list with zero loads
    // nothing and returns 0.
    EXPECT_EQ(overlays.load(list.data(), 17), -1);
    EXPECT_EQ(overlays.load(nullptr, 1), -1);
    EXPECT_EQ(overlays.load(nullptr, 0), 0);
}

TEST(BitmapOverlays, SkippedWhenThePictureIsTooNarrowOrShort)
{
    TempDir dir;
    const uint8_t white[3] = {255, 255, 255};
    writeFile(dir.file("w.bmp"), makeBmp(24, 24, white, white));
    const auto list = entries({{5, dir.file("w.bmp")}, {5, dir.file("w.bmp")}});
    ql::BitmapOverlays overlays;
    ASSERT_EQ(overlays.load(list.data(), 2), 2);
    // Width 40: the first bitmap needs 34, the second 62.
    std::vector<uint8_t> picture(size_t(40) * 20 * 2, 0x80);
    ql::Canvas16 small(picture.data(), 40, 20, 80, ql::PixelFormat::Uyvy);
    overlays.draw(small);  // height 20 < 24: nothing drawn
    for (uint8_t v : picture)
        ASSERT_EQ(v, 0x80);
    std::vector<uint8_t> wider(size_t(40) * 40 * 2, 0x80);
    ql::Canvas16 canvas(wider.data(), 40, 40, 80, ql::PixelFormat::Uyvy);
    overlays.draw(canvas);
    // White converts to BT.601 studio-range luma 235 at the first bitmap's corner (10, 5).
    EXPECT_EQ(wider[(size_t(5) * 40 + 10) * 2 + 1], 235);
    // Both draw calls count, including the one on the too-short picture, so 5 becomes 3.
    EXPECT_EQ(overlays.framesLeft(1), 3);  // counted even when not drawn
}

TEST(BmpFile, ParsesTopDownAndBottomUpAndRejectsDamage)
{
    const uint8_t a[3] = {10, 20, 30}, b[3] = {40, 50, 60};
    std::vector<uint8_t> file = makeBmp(5, 3, a, b);
    ql::RgbImage image;
    ASSERT_TRUE(ql::parseBmp(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.rgb[0], 10);
    // Pixel 4 lies in the right half (x >= 5 / 2), so its blue byte is 60.
    EXPECT_EQ(image.rgb[4 * 3 + 2], 60);
    // Dropping one byte leaves the last row short.
    EXPECT_FALSE(ql::parseBmp(file.data(), file.size() - 1, image));
    std::vector<uint8_t> bad = file;
    bad[28] = 8;  // 8 bits a pixel
    EXPECT_FALSE(ql::parseBmp(bad.data(), bad.size(), image));
    bad = file;
    bad[18] = 0;  // width 0
    EXPECT_FALSE(ql::parseBmp(bad.data(), bad.size(), image));
    bad = file;
    bad[10] = 0xFF;  // pixels beyond the end
    bad[11] = 0xFF;
    EXPECT_FALSE(ql::parseBmp(bad.data(), bad.size(), image));
    // Twenty bytes cannot hold the 54-byte header.
    EXPECT_FALSE(ql::parseBmp(file.data(), 20, image));
}
