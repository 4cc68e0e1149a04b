/*
 * Tests two ways of taking the picture a ql::ChannelVideo shows: captureJpegSnapshot writes a JPEG
 * file, and captureVideoImage copies three bytes per pixel into a caller's buffer. ShownChannel
 * feeds the channel H.264 access units, made by ffmpeg or recgen::VideoEncoder, and attaches a
 * HeadlessWindow whose last presented picture serves as the reference. Snapshots are decoded with
 * libjpeg and compared by PSNR. The image copy is checked pixel by pixel against the RGB565 tables
 * applied to the channel's UYVY picture. Other cases cover empty channels, bad or unwritable
 * paths, short buffers, flipping and one part of a split picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VideoTestSupport.h"
#include "gen/video_encoder.h"
#include "ql/headless_window.h"
#include "video/capture/JpegSnapshot.h"
#include "video/capture/VideoImage.h"
#include "video/colour/ColourConvert.h"
#include "video/colour/ColourTables.h"
#include "video/display/ChannelVideo.h"

using namespace qltest;

namespace {

// A channel showing one frame of ffmpeg's test pattern, or pictures of a recording.
struct ShownChannel {
    std::recursive_mutex lock;
    // The channel takes the mutex declared above it, so the member order matters for construction.
    ql::ChannelVideo channel{lock};
    ql::HeadlessWindow window{352, 288};

    // Encodes one testsrc frame of w x h with libx264, attaches the window, and shows the frame as
    // a key frame. Returns true only if showH264 returns 1.
    bool show(const TempDir &dir, int w = 352, int h = 288)
    {
        const std::string path = dir.file("pattern.264");
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(w) + "x" +
                                std::to_string(h) + ":rate=25 -frames:v 1 -c:v libx264 -crf 12 -bf 0 -pix_fmt yuv420p -f h264 '" +
                                path + "'";
        if (!run(cmd))
            return false;
        const std::vector<uint8_t> au = readFile(path);
        channel.setWindow(window.handle());
        return channel.showH264(au.data(), au.size(), true) == 1;
    }

    // Frames 0 to frames - 1 of a recorder channel at 704 x 576.
    bool showRecording(int recorderChannel, uint32_t frames)
    {
        recgen::VideoEncoder encoder(704, 576, 25);
        channel.setWindow(window.handle());
        for (uint32_t frame = 0; frame < frames; ++frame) {
            // Frames are encoded and shown in order, with the key flag taken from the encoder, and
            // the loop stops at the first frame that is not shown.
            const recgen::EncodedPicture au = encoder.Encode(recorderChannel, frame);
            if (channel.showH264(au.data.data(), au.data.size(), au.key) != 1)
                return false;
        }
        return true;
    }
};

// Decodes to RGB at three bytes per pixel. It returns false only when the file cannot be opened,
// and libjpeg errors are left to the error manager from jpeg_std_error.
bool readJpeg(const std::string &path, std::vector<uint8_t> &rgb, int &w, int &h)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;  // chroma pairs, as the picture itself holds them
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    rgb.resize(size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each call reads one scanline straight into its row of rgb.
        JSAMPROW row = rgb.data() + size_t(cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return true;
}

}  // namespace

namespace {

// Writes snapshots at several qualities and compares each, decoded by libjpeg,
// with the picture the window shows (the YUV presentation path) and with the
// snapshot's own conversion of the channel's picture.
void expectSnapshotsShowTheWindowsPicture(const TempDir &dir, ShownChannel &shown, const char *what)
{
    std::vector<uint8_t> uyvy;
    int pw = 0, ph = 0;
    ASSERT_TRUE(shown.channel.copyPicture(uyvy, pw, ph));
    std::vector<uint8_t> converted(size_t(pw) * ph * 3);
    // UYVY holds two bytes per pixel, so the stride is pw * 2.
    ql::convertUyvyToRgb24Snapshot(uyvy.data(), pw * 2, pw, ph, converted.data());
    const ql::PresentedPicture window = shown.window.last_picture();
    ASSERT_EQ(window.picture.width, pw);
    ASSERT_EQ(window.picture.height, ph);
    for (int quality : {75, 90, 95}) {
        SCOPED_TRACE(quality);
        const std::string path = dir.file("snap" + std::to_string(quality) + ".jpg");
        ASSERT_EQ(ql::captureJpegSnapshot(shown.channel, path.c_str(), quality), 1);
        std::vector<uint8_t> decoded;
        int w = 0, h = 0;
        ASSERT_TRUE(readJpeg(path, decoded, w, h));
        ASSERT_EQ(w, pw);
        ASSERT_EQ(h, ph);
        // Each decoded snapshot is scored twice: against the window's picture and against the
        // snapshot's own conversion.
        const double againstWindow = psnr(decoded.data(), window.picture.rgb.data(), decoded.size());
        const double againstConversion = psnr(decoded.data(), converted.data(), decoded.size());
        std::printf("[ figures ] JPEG q%d of %s, %zu bytes: PSNR %.1f dB against the window's picture, %.1f dB "
                    "against the snapshot conversion\n",
                    quality, what, readFile(path).size(), againstWindow, againstConversion);
        EXPECT_GE(againstWindow, 30.0);
        EXPECT_GE(againstConversion, 30.0);
    }
}

}  // namespace

TEST(JpegSnapshot, DecodesBackToTheShownPicture)
{
    TempDir dir;
    ShownChannel shown;
    ASSERT_TRUE(shown.show(dir));
    expectSnapshotsShowTheWindowsPicture(dir, shown, "the 352x288 test pattern");
}

TEST(JpegSnapshot, DecodesBackToTheShownPictureOfARecording)
{
    TempDir dir;
    ShownChannel shown;
    ASSERT_TRUE(shown.showRecording(3, 4));
    expectSnapshotsShowTheWindowsPicture(dir, shown, "a 704x576 recording picture (channel 3, frame 3)");
}

TEST(JpegSnapshot, RefusesBadPathsAndReportsFilesThatCannotBeWritten)
{
    TempDir dir;
    ShownChannel shown;
    std::recursive_mutex lock;
    ql::ChannelVideo empty(lock);
    // A channel that has shown nothing returns 0 and creates no file.
    EXPECT_EQ(ql::captureJpegSnapshot(empty, dir.file("none.jpg").c_str(), 80), 0);  // no picture yet
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.jpg")));
    ASSERT_TRUE(shown.show(dir));

    EXPECT_EQ(ql::captureJpegSnapshot(shown.channel, nullptr, 80), 0);
    EXPECT_EQ(ql::captureJpegSnapshot(shown.channel, "", 80), 0);
    // The filler is sized so the joined path is 511 characters, as the next line asserts. One more
    // character gives the 512-character path that must be refused.
    const std::string longPath = dir.file(std::string(510 - dir.path().string().size(), 'a'));
    EXPECT_EQ(longPath.size(), 511u);
    const std::string tooLong = longPath + "b";
    EXPECT_EQ(ql::captureJpegSnapshot(shown.channel, tooLong.c_str(), 80), 0);
    // A folder that does not exist: the file cannot be created, and that is a failure.
    EXPECT_EQ(ql::captureJpegSnapshot(shown.channel, dir.file("missing/snap.jpg").c_str(), 80), 0);
    // A folder that cannot be written: nothing is left behind, an older file stays.
    const std::string locked = dir.file("locked");
    std::filesystem::create_directory(locked);
    {
        // The old file holds 3 bytes, so a later size check tells whether it was replaced.
        std::FILE *f = std::fopen((locked + "/old.jpg").c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    // Mode 0500 leaves the folder readable and searchable but not writable.
    chmod(locked.c_str(), 0500);
    // The refusal is only checked when the probe is denied write access and the process is not
    // root.
    if (access((locked + "/probe").c_str(), W_OK) != 0 && geteuid() != 0) {
        EXPECT_EQ(ql::captureJpegSnapshot(shown.channel, (locked + "/old.jpg").c_str(), 80), 0);
        EXPECT_EQ(readFile(locked + "/old.jpg").size(), 3u);
    }
    chmod(locked.c_str(), 0700);
    // With write access back, the snapshot replaces old.jpg with a file of more than 1000 bytes.
    EXPECT_EQ(ql::captureJpegSnapshot(shown.channel, (locked + "/old.jpg").c_str(), 80), 1);
    EXPECT_GT(readFile(locked + "/old.jpg").size(), 1000u);
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(locked)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left
}

TEST(CaptureVideoImage, CopiesTheCurrentPictureThroughTheRgb565Conversion)
{
    TempDir dir;
    ShownChannel shown;
    std::recursive_mutex lock;
    ql::ChannelVideo empty(lock);
    // 16 spare bytes filled with 0xEE show any write past the picture.
    std::vector<uint8_t> buffer(352 * 288 * 3 + 16, 0xEE);
    int size = int(buffer.size()), w = -1, h = -1;
    // Part -1 asks for the whole picture, as the split test below shows. An empty channel returns
    // 0 and sets size, width and height to 0.
    EXPECT_EQ(ql::captureVideoImage(empty, -1, buffer.data(), &size, &w, &h, 0), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    ASSERT_TRUE(shown.show(dir));
    // One byte short of 352 * 288 * 3 is refused, and the whole buffer stays 0xEE.
    size = 352 * 288 * 3 - 1;
    EXPECT_EQ(ql::captureVideoImage(shown.channel, -1, buffer.data(), &size, &w, &h, 0), 0);
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0xEE);

    size = int(buffer.size());
    ASSERT_EQ(ql::captureVideoImage(shown.channel, -1, buffer.data(), &size, &w, &h, 0), 1);
    EXPECT_EQ(size, 352 * 288 * 3);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
    EXPECT_EQ(buffer[size_t(size)], 0xEE);  // nothing beyond the picture
    std::vector<uint8_t> uyvy;
    int pw, ph;
    ASSERT_TRUE(shown.channel.copyPicture(uyvy, pw, ph));
    const ql::ColourTables &t = ql::ColourTables::instance();
    for (int y : {0, 100, 287})
        for (int x : {0, 1, 200, 351}) {
            // A UYVY pair is U, Y0, V, Y1, so an even x takes its luma from byte 1 and an odd x
            // from byte 3, and both share U and V. Example: x = 201 uses the pair at x = 200 and
            // byte 3.
            const uint8_t *pair = &uyvy[(size_t(y) * 352 + (x & ~1)) * 2];
            const uint16_t p = t.rgb565(pair[(x & 1) ? 3 : 1], pair[0], pair[2]);
            const uint8_t *got = &buffer[(size_t(y) * 352 + x) * 3];
            // The RGB565 value is widened in blue, green, red order: 5 blue bits shifted left 3, 6
            // green bits shifted left 2, and 5 red bits shifted left 3.
            EXPECT_EQ(got[0], (p & 0x1F) << 3);
            EXPECT_EQ(got[1], ((p >> 5) & 0x3F) << 2);
            EXPECT_EQ(got[2], (p >> 11) << 3);
        }
    // The shown picture (YUV path) to within the RGB565 quantisation: the low bits
    // dropped by the reduction are missing, nothing else.
    const ql::PresentedPicture window = shown.window.last_picture();
    int outside = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x) {
            const uint8_t *bgr = &buffer[(size_t(y) * 352 + x) * 3];
            const uint8_t *rgb = window.picture.pixel(x, y);
            // Reduction only clears low bits, so window minus copy must be 0 to 7 for red and blue
            // and 0 to 3 for green. Example: a window red of 0xAF against a copied 0xA8 gives 7.
            const int missing[3] = {rgb[0] - bgr[2], rgb[1] - bgr[1], rgb[2] - bgr[0]};
            for (int k = 0; k < 3; ++k)
                outside += missing[k] < 0 || missing[k] > (k == 1 ? 3 : 7);
        }
    EXPECT_EQ(outside, 0);
    std::vector<uint8_t> flipped(buffer.size());
    size = int(flipped.size());
    ASSERT_EQ(ql::captureVideoImage(shown.channel, -1, flipped.data(), &size, &w, &h, 1), 1);
    // With the flip flag set, the first row written equals row 287 of the unflipped copy.
    EXPECT_EQ(0, std::memcmp(&flipped[0], &buffer[size_t(287) * 352 * 3], 352 * 3));
}

TEST(CaptureVideoImage, CompositePicturesGiveOnlyTheChannelsPart)
{
    TempDir dir;
    std::recursive_mutex lock;
    ql::ChannelVideo channel(lock);
    ql::HeadlessWindow w0(352, 288), w1(352, 288);
    const QL_HWND windows[4] = {w0.handle(), w1.handle(), nullptr, nullptr};
    // Two windows are attached, so the 704 x 576 picture is split between them.
    channel.setSplitWindows(windows, 0x3, 7);
    const std::string path = dir.file("pattern.264");
    ASSERT_TRUE(run("ffmpeg -v error -y -f lavfi -i testsrc=size=704x576:rate=25 -frames:v 1 -c:v libx264 -bf 0 -pix_fmt yuv420p "
                    "-f h264 '" + path + "'"));
    const std::vector<uint8_t> au = readFile(path);
    ASSERT_EQ(channel.showH264(au.data(), au.size(), true), 1);
    std::vector<uint8_t> whole(704 * 576 * 3), right(352 * 576 * 3);
    int size = int(whole.size()), w, h;
    ASSERT_EQ(ql::captureVideoImage(channel, -1, whole.data(), &size, &w, &h, 0), 1);
    size = int(right.size());
    // Part 1 is the right half, 352 x 576. Every 50th row is compared with columns 352 to 703 of
    // the whole copy.
    ASSERT_EQ(ql::captureVideoImage(channel, 1, right.data(), &size, &w, &h, 0), 1);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 576);
    for (int y = 0; y < 576; y += 50)
        EXPECT_EQ(0, std::memcmp(&right[size_t(y) * 352 * 3], &whole[(size_t(y) * 704 + 352) * 3], 352 * 3));
}
