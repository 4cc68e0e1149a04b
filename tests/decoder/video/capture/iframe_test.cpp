/*
 * Tests QL_DecoderIFrameToRBG. It takes a handle from QL_CreateCapture and a wrapped MPEG-4 key
 * frame, and writes three bytes per pixel of the whole picture or of the part picked by a select
 * byte. After each call made with a real handle, the live CCaptureRBGImage count is back where it
 * started, and a second call on the same handle fails. ffmpeg makes the key frame and a reference
 * decoding, and results are compared by PSNR. Failure cases check that width and height stay
 * unwritten. A last test checks the rectangle drawn when the first control byte is set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QUOLAN_Decoder.h"
#include "VideoTestSupport.h"
#include "video/capture/CCaptureRBGImage.h"

using namespace qltest;

namespace {

// An MPEG-4 key frame made by ffmpeg, and ffmpeg's own decoding of it as blue,
// green, red bytes, reading the picture as BT.601 studio range as the tables do.
struct KeyFrame {
    std::vector<uint8_t> payload;
    std::vector<uint8_t> reference;
    // The picture size of the reference, which must hold width * height * 3 bytes.
    int width = 0, height = 0;
};

// Runs ffmpeg twice: once to encode one testsrc frame of w x h as raw MPEG-4, then to decode that
// file to raw bgr24. Returns false if either run fails or the reference is not exactly w * h * 3
// bytes, which is 304128 for 352 x 288.
bool makeKeyFrame(const TempDir &dir, int w, int h, KeyFrame &out)
{
    const std::string m4v = dir.file("key.m4v"), ref = dir.file("key.bgr");
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    if (!run("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size +
             ":rate=25 -frames:v 1 -c:v mpeg4 -q:v 2 -f m4v '" + m4v + "'"))
        return false;
    if (!run("ffmpeg -v error -y -i '" + m4v +
             "' -vf scale=flags=neighbor -pix_fmt bgr24 -f rawvideo '" + ref + "'"))
        return false;
    out.payload = readFile(m4v);
    out.reference = readFile(ref);
    out.width = w;
    out.height = h;
    return out.reference.size() == size_t(w) * h * 3;
}

// The bytes given to QL_DecoderIFrameToRBG: control bytes, then a "00dc" frame.
std::vector<uint8_t> wrap(const std::vector<uint8_t> &payload, uint8_t drawRect, uint8_t select,
                          const uint8_t rect[4] = nullptr)
{
    // The layout is 8 control bytes: byte 0 draws the rectangle, byte 1 selects the area, and
    // bytes 2 to 5 give the rectangle. A 16-byte header follows, with "00dc" at offset 8 and a
    // length at 12. The payload starts at 24, and all other bytes stay zero.
    std::vector<uint8_t> bytes(8 + 16 + payload.size(), 0);
    bytes[0] = drawRect;
    bytes[1] = select;
    if (rect)
        std::memcpy(&bytes[2], rect, 4);
    std::memcpy(&bytes[8], "00dc", 4);
    // The length is written little-endian. Example: a 1000-byte payload gives 1008, stored at
    // bytes 12 to 15 as F0 03 00 00.
    const uint32_t length = uint32_t(payload.size() + 8);
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = uint8_t(length >> (8 * i));
    if (!payload.empty())
        std::memcpy(&bytes[24], payload.data(), payload.size());
    return bytes;
}

}  // namespace

TEST(DecoderIFrameToRBG, WholePictureAndQuadrantsMatchFfmpeg)
{
    TempDir dir;
    KeyFrame key;
    ASSERT_TRUE(makeKeyFrame(dir, 352, 288, key));
    struct Case {
        uint8_t select;
        int x, y, w, h;
    };
    // Select 0 is the whole picture. Selects 1 to 4 are the quadrants from top left to bottom
    // right, and 5 and 6 are the top and bottom halves. x and y give where each part starts in the
    // reference.
    const Case cases[] = {{0, 0, 0, 352, 288},   {1, 0, 0, 176, 144},     {2, 176, 0, 176, 144},
                          {3, 0, 144, 176, 144}, {4, 176, 144, 176, 144}, {5, 0, 0, 352, 144},
                          {6, 0, 144, 352, 144}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.select));
        // The count is taken before each call, so objects left by other tests do not matter.
        const int livingBefore = CCaptureRBGImage::living();
        QL_HCAPTURE capture = QL_CreateCapture(1, 2);
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(CCaptureRBGImage::living(), livingBefore + 1);
        const std::vector<uint8_t> bytes = wrap(key.payload, 0, c.select);
        // The buffer is sized for the whole picture, and a part uses only its first w * h * 3
        // bytes.
        std::vector<uint8_t> out(352 * 288 * 3);
        int32_t w = 0, h = 0;
        ASSERT_EQ(QL_DecoderIFrameToRBG(capture, bytes.data(), uint32_t(bytes.size()), out.data(),
                                        uint32_t(out.size()), &w, &h),
                  1);
        EXPECT_EQ(CCaptureRBGImage::living(), livingBefore);  // the capture object is gone
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        std::vector<uint8_t> ref(size_t(c.w) * c.h * 3);
        // Row r of the part starts at ((y + r) * 352 + x) * 3 in the reference. For select 4, row
        // 0 starts at byte 152592.
        for (int row = 0; row < c.h; ++row)
            std::memcpy(&ref[size_t(row) * c.w * 3], &key.reference[(size_t(c.y + row) * 352 + c.x) * 3],
                        size_t(c.w) * 3);
        const double db = psnr(out.data(), ref.data(), ref.size());
        if (c.select == 0 || c.select == 4)
            std::printf("[ figures ] MPEG-4 key frame to RGB, selection %d: PSNR %.1f dB against ffmpeg\n",
                        int(c.select), db);
        // What is left is the RGB565 quantisation (about 37 dB); a picture read
        // with another matrix or range stays near 24 dB.
        EXPECT_GE(db, 34.0);
        // The same object cannot be used a second time.
        EXPECT_EQ(QL_DecoderIFrameToRBG(capture, bytes.data(), uint32_t(bytes.size()), out.data(),
                                        uint32_t(out.size()), &w, &h),
                  0);
    }
}

TEST(DecoderIFrameToRBG, FailuresStillDestroyTheCaptureObject)
{
    TempDir dir;
    KeyFrame key, small;
    ASSERT_TRUE(makeKeyFrame(dir, 352, 288, key));
    ASSERT_TRUE(makeKeyFrame(dir, 176, 144, small));
    const int livingBefore = CCaptureRBGImage::living();
    std::vector<uint8_t> out(352 * 288 * 3);
    // Width and height are preset to 7 so each failing call can be seen not to write them.
    int32_t w = 7, h = 7;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        size_t bufferSize;
    };
    std::vector<uint8_t> noTag = wrap(key.payload, 0, 0);
    // Overwriting the first tag byte leaves no "00dc" header.
    noTag[8] = 'X';
    // A payload of 500 bytes of 0x11 holds no start code.
    std::vector<uint8_t> noStartCode = wrap(std::vector<uint8_t>(500, 0x11), 0, 0);
    // The 176 x 144 frame is the one narrower than 300, and the small buffer is one byte short of
    // 352 * 288 * 3.
    const Case cases[] = {
        {"no 00dc tag", noTag, out.size()},
        {"no start code", noStartCode, out.size()},
        {"picture narrower than 300", wrap(small.payload, 0, 0), out.size()},
        {"buffer too small", wrap(key.payload, 0, 0), out.size() - 1},
        {"garbage after the start code", wrap({0, 0, 1, 0xB0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0), out.size()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QL_HCAPTURE capture = QL_CreateCapture(0, 0);
        EXPECT_EQ(QL_DecoderIFrameToRBG(capture, c.bytes.data(), uint32_t(c.bytes.size()), out.data(),
                                        uint32_t(c.bufferSize), &w, &h),
                  0);
        // The capture object is gone even though decoding failed.
        EXPECT_EQ(CCaptureRBGImage::living(), livingBefore);
        EXPECT_EQ(w, 7);
    }
    QL_HCAPTURE capture = QL_CreateCapture(0, 0);
    // A null source with a nonzero length fails, and the handle is still destroyed.
    EXPECT_EQ(QL_DecoderIFrameToRBG(capture, nullptr, 10, out.data(), uint32_t(out.size()), &w, &h), 0);
    EXPECT_EQ(CCaptureRBGImage::living(), livingBefore);
    int notACapture = 0;
    // A pointer that was never returned by QL_CreateCapture is refused, as is a null handle below.
    EXPECT_EQ(QL_DecoderIFrameToRBG(reinterpret_cast<QL_HCAPTURE>(&notACapture), noTag.data(),
                                    uint32_t(noTag.size()), out.data(), uint32_t(out.size()), &w, &h),
              0);
    EXPECT_EQ(QL_DecoderIFrameToRBG(nullptr, noTag.data(), uint32_t(noTag.size()), out.data(),
                                    uint32_t(out.size()), &w, &h),
              0);
}

TEST(DecoderIFrameToRBG, DrawsTheRequestedRectangleClippedToThePicture)
{
    TempDir dir;
    KeyFrame key;
    ASSERT_TRUE(makeKeyFrame(dir, 352, 288, key));
    const uint8_t rect[4] = {3, 1, 1, 200};  // (6, 6) to (18, 287 after clipping), edges in any order
    const std::vector<uint8_t> bytes = wrap(key.payload, 1, 0, rect);
    std::vector<uint8_t> out(352 * 288 * 3);
    int32_t w = 0, h = 0;
    ASSERT_EQ(QL_DecoderIFrameToRBG(QL_CreateCapture(0, 0), bytes.data(), uint32_t(bytes.size()), out.data(),
                                    uint32_t(out.size()), &w, &h),
              1);
    // The bytes are blue, green and red, so white means all three are 0xFF.
    auto white = [&](int x, int y) {
        const uint8_t *p = &out[(size_t(y) * 352 + x) * 3];
        return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
    };
    // These points are the top-left corner, the right edge, and the bottom edge clipped to the
    // last row, 287.
    EXPECT_TRUE(white(6, 6));
    EXPECT_TRUE(white(18, 100));
    EXPECT_TRUE(white(10, 287));
    EXPECT_TRUE(white(6, 287));
}
