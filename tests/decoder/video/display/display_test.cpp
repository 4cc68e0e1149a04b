/*
 * Tests VideoDisplay and ChannelVideo presenting pictures into headless windows, whose last
 * presented picture can be read back as RGB. The central check shows one planar picture on the YUV
 * path and again, after SetPreferRgb, on the RGB565 path. It then measures per-component
 * differences against the limits of RGB565 quantisation and prints the figures. Other cases cover
 * destination rectangles with and without filling the window, a destroyed window, the draw
 * callback, speed text, the region overlay and composite displays, split windows over a
 * four-quadrant picture, and mirroring.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "VideoTestSupport.h"
#include "gen/video_encoder.h"
#include "ql/headless_window.h"
#include "ql/picture.h"
#include "video/decode/CH264.h"
#include "video/display/ChannelVideo.h"
#include "video/display/VideoDisplay.h"

using namespace qltest;

namespace {

// A colourful picture (ffmpeg's test pattern) decoded by CH264, kept with its decoder.
struct DecodedPicture {
    // The lock is declared first because the decoder member is built from it. picture points into
    // the decoder's planes, so it is valid only while this object lives.
    std::recursive_mutex lock;
    ql::CH264 decoder{lock};
    ql::PlanarPicture picture;
};

// Encodes one frame of ffmpeg's lavfi test source at w by h at crf 12 and decodes it. Returns
// false if ffmpeg fails, Create fails, or the frame decodes with an error or gives no valid
// picture.
bool decodeTestPattern(const TempDir &dir, int w, int h, DecodedPicture &out)
{
    const std::string path = dir.file("pattern.264");
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(w) + "x" +
                            std::to_string(h) +
                            ":rate=25 -frames:v 1 -c:v libx264 -crf 12 -bf 0 -pix_fmt yuv420p -f h264 '" + path + "'";
    if (!run(cmd) || !out.decoder.Create())
        return false;
    const std::vector<uint8_t> bytes = readFile(path);
    if (!out.decoder.DecodeFrame(bytes.data(), bytes.size()) || out.decoder.errorFlag())
        return false;
    out.picture = out.decoder.picture();
    return out.picture.valid();
}

std::vector<uint8_t> solidPicture(int w, int h, int y, int u, int v, ql::PlanarPicture &p)
{
    const int yuv[4][3] = {{y, u, v}, {y, u, v}, {y, u, v}, {y, u, v}};
    // Four equal quadrants make a solid picture. The planes are taken as consecutive in I420
    // order, Y then U then V, each chroma plane (w/2)*(h/2).
    std::vector<uint8_t> data = quadrantPicture(w, h, yuv);
    p.y = data.data();
    p.u = p.y + w * h;
    p.v = p.u + (w / 2) * (h / 2);
    p.strideY = w;
    p.strideUV = w / 2;
    p.width = w;
    p.height = h;
    // p points into the returned vector, so the caller must keep it alive. Moving a vector keeps
    // its buffer in place.
    return data;
}

}  // namespace

namespace {

// How far the RGB565 path's picture is from the YUV path's, per component.
struct PathDifference {
    double sumAbs = 0;
    long samples = 0;
    // Largest difference seen per component index, over every picture added.
    int maxAbs[3] = {0, 0, 0};
    int beyond = 0;  // components outside the RGB565 quantisation
    // All shown pictures of each path laid end to end, for the PSNR in report.
    std::vector<uint8_t> yuvShown, rgbShown;
};

// The tables give exactly the 8-bit value the YUV path shows (checked for every
// input in the colour tests). Reducing it to 5 bits drops the three low bits and
// the window widens the result by bit replication, so red and blue may differ by
// up to 7 and green (6 bits) by up to 3. No rounding term is needed.
constexpr int kQuantisation[3] = {7, 3, 7};

void showOnBothPaths(const ql::PlanarPicture &p, PathDifference &diff)
{
    ql::HeadlessWindow window(p.width, p.height, true);
    ql::VideoDisplay display;
    // On the YUV path display mode is 2 and the I420 planes are presented unchanged.
    // SetPreferRgb(true) switches to mode 1 and RGB565.
    EXPECT_EQ(display.Setup(window.handle(), p.width, p.height), 1);
    ASSERT_EQ(display.displayMode(), 2);
    ASSERT_EQ(display.Show(ql::VideoSource::of(p)), 1);
    const ql::PresentedPicture yuvShown = window.last_picture();
    EXPECT_EQ(yuvShown.source_format, QL_FMT_I420);  // nothing to draw: the planes go as they are

    display.SetPreferRgb(true);
    ASSERT_EQ(display.displayMode(), 1);
    ASSERT_EQ(display.Show(ql::VideoSource::of(p)), 1);
    const ql::PresentedPicture rgbShown = window.last_picture();
    EXPECT_EQ(rgbShown.source_format, QL_FMT_RGB565);
    ASSERT_EQ(yuvShown.picture.rgb.size(), rgbShown.picture.rgb.size());
    const std::vector<uint8_t> &a = yuvShown.picture.rgb, &b = rgbShown.picture.rgb;
    for (size_t i = 0; i < a.size(); ++i) {
        // The shown pictures are three bytes per pixel, so i % 3 is the component that indexes
        // maxAbs and kQuantisation.
        const int k = int(i % 3), d = std::abs(int(a[i]) - int(b[i]));
        diff.sumAbs += d;
        diff.maxAbs[k] = std::max(diff.maxAbs[k], d);
        // Counts components whose difference exceeds what RGB565 quantisation alone explains.
        diff.beyond += d > kQuantisation[k];
    }
    diff.samples += long(a.size());
    diff.yuvShown.insert(diff.yuvShown.end(), a.begin(), a.end());
    diff.rgbShown.insert(diff.rgbShown.end(), b.begin(), b.end());
}

void report(const char *what, const PathDifference &diff)
{
    // The mean is over every component of every picture added, and the PSNR is over the
    // concatenated pictures.
    std::printf("[ figures ] YUV vs RGB565 path, %s: mean |diff| %.2f, max R %d G %d B %d, PSNR %.1f dB\n", what,
                diff.sumAbs / double(diff.samples), diff.maxAbs[0], diff.maxAbs[1], diff.maxAbs[2],
                psnr(diff.yuvShown.data(), diff.rgbShown.data(), diff.yuvShown.size()));
}

}  // namespace

TEST(VideoDisplay, YuvAndRgbPathsShowTheSamePictureOfARecording)
{
    // Recorder pictures of every channel tint: a key frame and predicted frames,
    // decoded as the playback decodes them.
    PathDifference diff;
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        recgen::VideoEncoder encoder(704, 576, 25);
        std::recursive_mutex lock;
        ql::CH264 decoder(lock);
        ASSERT_TRUE(decoder.Create());
        for (uint32_t frame = 0; frame < 3; ++frame) {
            // Each channel gets its own encoder and decoder, and frames 0 to 2 are encoded in
            // order so the predicted frames have their references.
            const recgen::EncodedPicture au = encoder.Encode(channel, frame);
            ASSERT_TRUE(decoder.DecodeFrame(au.data.data(), au.data.size()));
            ASSERT_FALSE(decoder.errorFlag());
            // The picture is shown before the next DecodeFrame, which may reuse its planes.
            showOnBothPaths(decoder.picture(), diff);
        }
    }
    report("recording pictures of channels 0-3", diff);
    EXPECT_EQ(diff.beyond, 0);
}

TEST(VideoDisplay, YuvAndRgbPathsShowTheSamePictureOfSaturatedColours)
{
    TempDir dir;
    DecodedPicture decoded;
    ASSERT_TRUE(decodeTestPattern(dir, 352, 288, decoded));
    PathDifference diff;
    showOnBothPaths(decoded.picture, diff);
    report("ffmpeg test pattern", diff);
    EXPECT_EQ(diff.beyond, 0);
}

TEST(VideoDisplay, RectangleRulesInTheWindow)
{
    ql::PlanarPicture p;
    const auto data = solidPicture(704, 288, 128, 128, 128, p);
    ql::HeadlessWindow window(400, 400, true);
    ql::VideoDisplay display;
    display.Setup(window.handle(), 704, 288);
    display.SetFillWindow(0);
    ASSERT_EQ(display.Show(ql::VideoSource::of(p)), 1);
    ql::PresentedPicture shown = window.last_picture();
    // Inside a 2-pixel margin the area is 396 wide. Without fill the height is 297, a 4:3 ratio
    // rather than the picture's 704:288, centred at (400-297)/2 = 51.
    EXPECT_EQ(shown.dst_x, 2);
    EXPECT_EQ(shown.dst_y, 51);
    EXPECT_EQ(shown.dst_w, 396);
    EXPECT_EQ(shown.dst_h, 297);
    // With fill on, the picture takes the whole 396x396 area inside the margin.
    display.SetFillWindow(1);
    ASSERT_EQ(display.Show(ql::VideoSource::of(p)), 1);
    shown = window.last_picture();
    EXPECT_EQ(shown.dst_x, 2);
    EXPECT_EQ(shown.dst_y, 2);
    EXPECT_EQ(shown.dst_w, 396);
    EXPECT_EQ(shown.dst_h, 396);
}

TEST(VideoDisplay, AWindowThatIsGoneGetsNothing)
{
    ql::PlanarPicture p;
    const auto data = solidPicture(64, 32, 128, 128, 128, p);
    auto window = std::make_unique<ql::HeadlessWindow>(64, 32, true);
    ql::VideoDisplay display;
    display.Setup(window->handle(), 64, 32);
    EXPECT_EQ(display.Show(ql::VideoSource::of(p)), 1);
    window.reset();
    // Once the window is destroyed, Show returns 0. A display never set up also returns 0, and
    // Setup with a null window fails.
    EXPECT_EQ(display.Show(ql::VideoSource::of(p)), 0);
    ql::VideoDisplay unset;
    EXPECT_EQ(unset.Show(ql::VideoSource::of(p)), 0);
    EXPECT_EQ(unset.Setup(nullptr, 64, 32), 0);
    EXPECT_EQ(unset.Show(ql::VideoSource::of(p)), 0);
}

namespace {
struct CallbackLog {
    int calls = 0;
    int format = 0;
    int width = 0;
    int height = 0;
};
// Records what the display passed and writes the first width*2 bytes from pixels, which is the top
// row at two bytes per pixel. On UYVY that is chroma 128 alternating with luma 235; on RGB565
// every byte is 0xFF.
void paintTopRowWhite(const QL_DRAW_CONTEXT *dc, void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    ++log->calls;
    log->format = dc->format;
    log->width = dc->width;
    log->height = dc->height;
    for (int x = 0; x < dc->width * 2; ++x)
        dc->pixels[x] = dc->format == QL_DRAW_FMT_UYVY ? (x % 2 ? 235 : 128) : 0xFF;
}
}  // namespace

TEST(VideoDisplay, DrawCallbackPaintsIntoTheComposedPictureOnBothPaths)
{
    ql::PlanarPicture p;
    // A black picture makes the painted top row stand out, while row 1 must stay dark.
    const auto data = solidPicture(64, 32, 16, 128, 128, p);
    ql::HeadlessWindow window(64, 32, true);
    ql::VideoDisplay display;
    CallbackLog log;
    display.SetDrawCallBack(paintTopRowWhite, &log);
    display.Setup(window.handle(), 64, 32);
    for (bool rgb : {false, true}) {
        display.SetPreferRgb(rgb);
        ASSERT_EQ(display.Show(ql::VideoSource::of(p)), 1);
        EXPECT_EQ(log.format, rgb ? QL_DRAW_FMT_RGB565 : QL_DRAW_FMT_UYVY);
        EXPECT_EQ(log.width, 64);
        EXPECT_EQ(log.height, 32);
        const ql::PresentedPicture shown = window.last_picture();
        EXPECT_GE(shown.picture.pixel(10, 0)[0], 240);
        EXPECT_LE(shown.picture.pixel(10, 1)[0], 20);
    }
    // One callback call for each Show.
    EXPECT_EQ(log.calls, 2);
}

TEST(VideoDisplay, SpeedTextShowsOnlyAwayFromNormalSpeed)
{
    EXPECT_EQ(ql::VideoDisplay::speedText(0), "");
    EXPECT_EQ(ql::VideoDisplay::speedText(2), "Speed +2");
    EXPECT_EQ(ql::VideoDisplay::speedText(-4), "Speed -4");
    TestFonts fonts;
    ql::PlanarPicture p;
    const auto data = solidPicture(352, 288, 16, 128, 128, p);
    ql::HeadlessWindow window(352, 288, true);
    ql::VideoDisplay display;
    display.SetFonts(fonts.fonts());
    display.Setup(window.handle(), 352, 288);
    auto brightPixels = [&] {
        const ql::PresentedPicture shown = window.last_picture();
        int bright = 0;
        // Samples a 64x16 box ending 5 pixels from the right and bottom edges of the black
        // picture. It counts pixels whose component 1 is above 200.
        for (int y = 288 - 21; y < 288 - 5; ++y)
            for (int x = 352 - 5 - 64; x < 352 - 5; ++x)
                bright += shown.picture.pixel(x, y)[1] > 200;
        return bright;
    };
    display.Show(ql::VideoSource::of(p));
    EXPECT_EQ(brightPixels(), 0);
    display.SetSpeed(2);
    display.Show(ql::VideoSource::of(p));
    EXPECT_GT(brightPixels(), 100);
}

TEST(VideoDisplay, RegionOverlayOnBothPathsButNeverOnCompositeDisplays)
{
    ql::PlanarPicture p;
    const auto data = solidPicture(352, 288, 16, 128, 128, p);
    ql::HeadlessWindow window(352, 288, true);
    ql::VideoDisplay display;
    display.Setup(window.handle(), 352, 288);
    // By its comment the record describes a region from (12,18) to (24,36). The checks below show
    // that the end corner is excluded and that the region is drawn bright.
    uint8_t record[12] = {0x01, 0x00, 0, 0, 2, 4, 0, 0, 3, 0, 6, 0};  // channel 0, type 1: (12,18)-(24,36)
    ASSERT_TRUE(display.region().apply(record, sizeof record, 1, 0, 352, 288));
    for (bool rgb : {false, true}) {
        display.SetPreferRgb(rgb);
        display.Show(ql::VideoSource::of(p));
        const ql::PresentedPicture shown = window.last_picture();
        EXPECT_GE(shown.picture.pixel(12, 18)[1], 240) << rgb;
        EXPECT_GE(shown.picture.pixel(23, 35)[1], 240) << rgb;
        EXPECT_LE(shown.picture.pixel(24, 36)[1], 20) << rgb;
        EXPECT_LE(shown.picture.pixel(11, 18)[1], 20) << rgb;
    }
    // With the composite type set, the region is no longer drawn.
    display.SetCompositeType(true);
    display.Show(ql::VideoSource::of(p));
    EXPECT_LE(window.last_picture().picture.pixel(12, 18)[1], 20);
}

namespace {
// Y, U, V of the four quadrants in the order top-left, top-right, bottom-left, bottom-right, as
// the split cases below use them.
const int kQuadrants[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};

// Compares with the colour yuv_to_rgb gives for the quadrant, allowing 12 levels per component for
// encoding loss.
bool nearColour(const uint8_t *rgb, int q)
{
    uint8_t want[3];
    ql::yuv_to_rgb(kQuadrants[q][0], kQuadrants[q][1], kQuadrants[q][2], want);
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(rgb[k]) - int(want[k])) > 12)
            return false;
    return true;
}
}  // namespace

TEST(ChannelVideo, SplitWindowsShowTheirPartOfACompositePicture)
{
    TempDir dir;
    const std::string path = dir.file("quad.264");
    ASSERT_TRUE(encodeI420(path, 704, 576, {quadrantPicture(704, 576, kQuadrants)},
                           "-c:v libx264 -crf 10 -bf 0 -f h264"));
    const std::vector<uint8_t> au = readFile(path);

    struct Case {
        int mask, kind;
        int width, height;
        int windowQuadrant[4][2];  // quadrants seen at the top-left and bottom-right of each window
    };
    // The mask selects the windows that get a part. Kind 0 gives each of four windows one 352x288
    // quadrant, kind 7 gives left and right halves of full height, and kind 1 gives top and bottom
    // halves of full width. -1 marks a window that must get nothing.
    const Case cases[] = {
        {0xF, 0, 352, 288, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0x3, 7, 352, 576, {{0, 2}, {1, 3}, {-1, -1}, {-1, -1}}},
        {0x3, 1, 704, 288, {{0, 1}, {2, 3}, {-1, -1}, {-1, -1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask * 10 + c.kind);
        std::recursive_mutex lock;
        ql::ChannelVideo channel(lock);
        ql::HeadlessWindow w0(352, 288), w1(352, 288), w2(352, 288), w3(352, 288);
        const QL_HWND windows[4] = {w0.handle(), w1.handle(), w2.handle(), w3.handle()};
        channel.setSplitWindows(windows, c.mask, c.kind);
        ASSERT_EQ(channel.showH264(au.data(), au.size(), true), 1);
        ql::HeadlessWindow *all[4] = {&w0, &w1, &w2, &w3};
        for (int i = 0; i < 4; ++i) {
            if (c.windowQuadrant[i][0] < 0) {
                EXPECT_FALSE(all[i]->has_picture());
                continue;
            }
            ASSERT_TRUE(all[i]->has_picture()) << i;
            const ql::PresentedPicture shown = all[i]->last_picture();
            EXPECT_EQ(shown.picture.width, c.width);
            EXPECT_EQ(shown.picture.height, c.height);
            // Sampling 8 pixels in from the corners keeps clear of quadrant borders.
            EXPECT_TRUE(nearColour(shown.picture.pixel(8, 8), c.windowQuadrant[i][0])) << i;
            EXPECT_TRUE(nearColour(shown.picture.pixel(c.width - 8, c.height - 8), c.windowQuadrant[i][1])) << i;
        }
    }
}

TEST(ChannelVideo, MirrorReversesEveryRow)
{
    TempDir dir;
    const std::string path = dir.file("clip.264");
    ASSERT_TRUE(makeBarcodeClip(path, 352, 288, 3));
    const std::vector<uint8_t> bytes = readFile(path);
    const auto units = splitAccessUnits(bytes);
    ASSERT_EQ(units.size(), 3u);
    std::recursive_mutex lock;
    ql::ChannelVideo channel(lock);
    ql::HeadlessWindow window(352, 288);
    channel.setWindow(window.handle());
    // The mirror is set before any frame, so every presented picture is mirrored.
    channel.setMirror(true);
    for (const AccessUnit &au : units)
        ASSERT_EQ(channel.showH264(bytes.data() + au.offset, au.length, au.key), 1);
    ql::PresentedPicture shown = window.last_picture();
    std::vector<uint8_t> unmirrored(shown.picture.rgb.size());
    // Reading column 351 - x undoes the mirror, after which the barcode must read 2, the index of
    // the last frame.
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x)
            std::memcpy(&unmirrored[(size_t(y) * 352 + x) * 3], shown.picture.pixel(351 - x, y), 3);
    EXPECT_EQ(barcodeOfRgb(unmirrored, 352, 288), 2);
}
