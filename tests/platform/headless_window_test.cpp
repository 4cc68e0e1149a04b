// The headless window: recorded messages, the kept picture in RGB24 whatever
// format was presented, and the presentation log.
#include "ql/headless_window.h"
#include "ql/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// Copies the three bytes of one pixel into ints, so EXPECT_EQ and the failure messages print
// numbers rather than characters.
Rgb at(const ql::RgbPicture &p, int x, int y)
{
    const uint8_t *px = p.pixel(x, y);
    return {px[0], px[1], px[2]};
}

// Builds a single-plane frame. The other planes and strides stay zero from value initialisation,
// which suits the packed formats used here.
QL_FRAME packed(int format, int width, int height, const void *pixels, int stride)
{
    QL_FRAME f{};
    f.format = format;
    f.width = width;
    f.height = height;
    f.plane[0] = static_cast<const uint8_t *>(pixels);
    f.stride[0] = stride;
    return f;
}

// Compares each channel against an absolute tolerance. The failure message names the channel and
// prints the whole received triple.
void expect_near(const Rgb &got, const Rgb &want, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c << " of (" << got[0] << "," << got[1] << ","
                                                << got[2] << ")";
}

TEST(PictureConversion, Bt601LimitedRangeKnownColours)
{
    struct Case {
        int y, u, v;
        Rgb rgb;
    };
    // Limited range maps Y 16..235 to 0..255, so grey Y=126 gives (126-16)*255/219, about 128. Y=0
    // and Y=255 lie outside the range and must clamp to black and white. The tolerance of 2
    // absorbs rounding.
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0}},        {235, 128, 128, {255, 255, 255}}, {126, 128, 128, {128, 128, 128}},
        {81, 90, 240, {255, 0, 0}},       {145, 54, 34, {0, 255, 0}},       {41, 240, 110, {0, 0, 255}},
        {210, 16, 146, {255, 255, 0}},    {0, 128, 128, {0, 0, 0}},         {255, 128, 128, {255, 255, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "Y=" << c.y << " U=" << c.u << " V=" << c.v);
        uint8_t rgb[3];
        ql::yuv_to_rgb(c.y, c.u, c.v, rgb);
        expect_near({rgb[0], rgb[1], rgb[2]}, c.rgb, 2);
    }
}

TEST(PictureConversion, Rgb565ExpandsEveryBitPattern)
{
    struct Case {
        uint16_t v;
        Rgb rgb;
    };
    // 0x8410 has 5-bit red 16, 6-bit green 32 and 5-bit blue 16. Getting 132, 130, 132 needs the
    // top bits repeated into the low bits (16<<3 | 16>>2 = 132, 32<<2 | 32>>4 = 130); a plain
    // shift would give 128.
    const Case cases[] = {{0xF800, {255, 0, 0}},   {0x07E0, {0, 255, 0}},     {0x001F, {0, 0, 255}},
                          {0xFFFF, {255, 255, 255}}, {0x0000, {0, 0, 0}}, {0x8410, {132, 130, 132}}};
    for (const auto &c : cases) {
        const uint8_t src[2] = {static_cast<uint8_t>(c.v & 0xFF), static_cast<uint8_t>(c.v >> 8)};
        uint8_t dst[3];
        ql::rgb565_to_rgb24(src, 2, 1, 1, dst, 3);
        EXPECT_EQ((Rgb{dst[0], dst[1], dst[2]}), c.rgb) << std::hex << c.v;
    }
}

TEST(PictureConversion, Rgb32IsBlueGreenRedInMemory)
{
    // Each 4-byte source pixel is blue, green, red, then a fourth byte that must not affect the
    // output: 0xFF and 0x00 there change nothing.
    const uint8_t src[8] = {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0x00};
    uint8_t dst[6];
    ql::rgb32_to_rgb24(src, 8, 2, 1, dst, 6);
    EXPECT_EQ((std::vector<uint8_t>(dst, dst + 6)), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0}));
}

// The same 3x3 picture (odd sizes: the last column and row share chroma) as
// UYVY and I420 must give the same RGB, pixel by pixel.
TEST(PictureConversion, UyvyAndI420AgreeOnOddSizes)
{
    const uint8_t luma[3][3] = {{16, 81, 235}, {145, 41, 126}, {210, 200, 100}};
    const uint8_t u[2][2] = {{128, 90}, {54, 240}};
    const uint8_t v[2][2] = {{128, 240}, {34, 110}};

    // Each UYVY row holds two pixel pairs as U, Y0, V, Y1, so width 3 needs 8 bytes. Rows 0 and 1
    // share chroma row 0, and row 2 uses chroma row 1.
    uint8_t uyvy[3][8] = {};
    for (int y = 0; y < 3; ++y)
        for (int pair = 0; pair < 2; ++pair) {
            uyvy[y][pair * 4 + 0] = u[y / 2][pair];
            uyvy[y][pair * 4 + 1] = luma[y][pair * 2];
            uyvy[y][pair * 4 + 2] = v[y / 2][pair];
            // At width 3 the second pair has no right-hand pixel, so its Y1 slot is padding set to
            // 0.
            uyvy[y][pair * 4 + 3] = pair * 2 + 1 < 3 ? luma[y][pair * 2 + 1] : 0;
        }
    const QL_FRAME interleaved = packed(QL_FMT_UYVY, 3, 3, uyvy, 8);

    QL_FRAME planar{};
    planar.format = QL_FMT_I420;
    planar.width = 3;
    planar.height = 3;
    planar.plane[0] = &luma[0][0];
    planar.plane[1] = &u[0][0];
    planar.plane[2] = &v[0][0];
    planar.stride[0] = 3;
    // Chroma planes are (3+1)/2 = 2 samples wide.
    planar.stride[1] = 2;
    planar.stride[2] = 2;

    ql::RgbPicture a, b;
    ASSERT_TRUE(ql::frame_to_rgb24(interleaved, a));
    ASSERT_TRUE(ql::frame_to_rgb24(planar, b));
    EXPECT_EQ(a.rgb, b.rgb);
    // Each pixel takes the chroma of its 2x2 block, the last column and row included.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            uint8_t want[3];
            ql::yuv_to_rgb(luma[y][x], u[y / 2][x / 2], v[y / 2][x / 2], want);
            // Tolerance 0: both converters must reproduce yuv_to_rgb exactly.
            expect_near(at(b, x, y), {want[0], want[1], want[2]}, 0);
        }
    expect_near(at(b, 0, 0), {0, 0, 0}, 2);
    // Pixel (1,1) has luma 41 and neutral chroma 128/128, so every channel is (41-16)*255/219,
    // about 29.
    expect_near(at(b, 1, 1), {29, 29, 29}, 2); // grey block: luma only
}

TEST(HeadlessWindow, KeepsLastPictureAndLogsEveryPresent)
{
    ql::HeadlessWindow window(352, 288);
    int cx = 0, cy = 0;
    ASSERT_EQ(ql_window_client_size(window.handle(), &cx, &cy), 1);
    EXPECT_EQ(cx, 352);
    EXPECT_EQ(cy, 288);
    EXPECT_FALSE(window.has_picture());

    // RGB24 with a padded stride, then RGB565: the kept picture is the last one.
    const uint8_t rgb24[2][8] = {{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}, {7, 8, 9, 10, 11, 12, 0xEE, 0xEE}};
    // Stride 8 leaves two 0xEE padding bytes per row. The kept picture must be tightly packed at 6
    // bytes per row without them.
    const QL_FRAME first = packed(QL_FMT_RGB24, 2, 2, rgb24, 8);
    ASSERT_EQ(ql_window_present(window.handle(), &first, 1, 2, 3, 4), 1);
    auto shown = window.last_picture();
    EXPECT_EQ(shown.picture.rgb, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(shown.source_format, QL_FMT_RGB24);
    // The destination rectangle given to present is recorded unchanged.
    EXPECT_EQ((std::array<int, 4>{shown.dst_x, shown.dst_y, shown.dst_w, shown.dst_h}),
              (std::array<int, 4>{1, 2, 3, 4}));

    const uint16_t red = 0xF800;
    const QL_FRAME second = packed(QL_FMT_RGB565, 1, 1, &red, 2);
    // Five more presents bring the log to six; only the latest is kept as the picture.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(ql_window_present(window.handle(), &second, 0, 0, 352, 288), 1);
    shown = window.last_picture();
    EXPECT_EQ(shown.picture.width, 1);
    EXPECT_EQ(at(shown.picture, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(window.present_count(), 6u);
    const auto times = window.present_times_us();
    ASSERT_EQ(times.size(), 6u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i - 1], times[i]);
    // Six presents have already happened, so a zero timeout succeeds at once. No seventh comes, so
    // the 10 ms wait fails.
    EXPECT_TRUE(window.wait_for_presents(6, 0));
    EXPECT_FALSE(window.wait_for_presents(7, 10));
}

TEST(HeadlessWindow, WaitsForMessagesPostedFromAnotherThread)
{
    ql::HeadlessWindow window;
    // Nothing has been posted yet, so this wait times out after 20 ms.
    EXPECT_FALSE(window.wait_for_message(QL_WM_USER + 5, 20));
    std::thread poster([&] {
        ql_post_message(window.handle(), QL_WM_USER + 1, 10, 20);
        ql_post_message(window.handle(), QL_WM_USER + 5, 30, 40);
    });
    ql::PostedMessage found{};
    // The wait matches by message id. The earlier QL_WM_USER + 1 does not satisfy it but is still
    // recorded, as the count of 2 below shows.
    EXPECT_TRUE(window.wait_for_message(QL_WM_USER + 5, 5000, &found));
    poster.join();
    EXPECT_EQ(found.wparam, 30);
    EXPECT_EQ(found.lparam, 40);
    EXPECT_TRUE(window.wait_for_messages(2, 0));
    EXPECT_FALSE(window.wait_for_messages(3, 10));
    window.clear_messages();
    EXPECT_EQ(window.message_count(), 0u);
}

} // namespace
