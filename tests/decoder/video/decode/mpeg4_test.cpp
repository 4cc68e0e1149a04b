/*
 * Tests ql::Mpeg4Decoder on generated MPEG-4 frames that carry a barcode of their index. Open
 * takes a key frame and an output layout and fixes the picture size; Decode then returns 1 when it
 * produces a picture and 0 otherwise. planar() and packed() expose the result in the chosen
 * layout. Further cases cover a change of picture size, frames that are too large, garbage, Close,
 * and a library object whose codec lookup fails, which must warn one time across all of its
 * decoders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VideoTestSupport.h"
#include "video/decode/Mpeg4Decoder.h"

using namespace qltest;

TEST(Mpeg4Decoder, OpensFromAKeyFrameAndDecodesEveryFrameAsYv12)
{
    TempDir dir;
    const auto frames = makeMpeg4Frames(dir.file("clip.m4v"), 352, 288, 30);
    ASSERT_EQ(frames.size(), 30u);
    ql::Mpeg4Decoder decoder;
    ASSERT_TRUE(decoder.available());
    ASSERT_TRUE(decoder.Open(frames[0].data(), frames[0].size(), ql::Mpeg4Decoder::Output::Yv12));
    EXPECT_EQ(decoder.width(), 352);
    EXPECT_EQ(decoder.height(), 288);
    EXPECT_EQ(decoder.postProcessing(), 50);
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(decoder.Decode(frames[i].data(), frames[i].size()), 1) << i;
        const ql::PlanarPicture p = decoder.planar();
        ASSERT_TRUE(p.valid());
        EXPECT_EQ(readBarcode(p.y, p.strideY, p.width, p.height), static_cast<int>(i));
        // YV12 order: V follows Y, U follows V.
        EXPECT_EQ(p.v, decoder.outputBuffer() + 352 * 288);
        EXPECT_EQ(p.u, decoder.outputBuffer() + 352 * 288 * 5 / 4);
    }
}

TEST(Mpeg4Decoder, UyvyOutputHoldsTheSamePicture)
{
    TempDir dir;
    const auto frames = makeMpeg4Frames(dir.file("clip.m4v"), 352, 288, 1);
    ASSERT_EQ(frames.size(), 1u);
    ql::Mpeg4Decoder yv12, uyvy;
    ASSERT_TRUE(yv12.Open(frames[0].data(), frames[0].size(), ql::Mpeg4Decoder::Output::Yv12));
    // Two decoders opened on the same key frame with different outputs must give the same pixels.
    ASSERT_TRUE(uyvy.Open(frames[0].data(), frames[0].size(), ql::Mpeg4Decoder::Output::Uyvy));
    ASSERT_EQ(yv12.Decode(frames[0].data(), frames[0].size()), 1);
    ASSERT_EQ(uyvy.Decode(frames[0].data(), frames[0].size()), 1);
    const ql::PlanarPicture p = yv12.planar();
    const ql::PackedPicture q = uyvy.packed();
    ASSERT_TRUE(q.valid());
    for (int r = 0; r < 288; r += 7)
        for (int c = 0; c < 352; c += 5) {
            // Rows are stepped by q.stride rather than by twice the width. Steps of 7 rows and 5
            // columns land on both the first and the second pixel of a pair.
            const uint8_t *pair = q.data + r * q.stride + (c & ~1) * 2;
            ASSERT_EQ(pair[(c & 1) ? 3 : 1], p.y[r * p.strideY + c]);
            ASSERT_EQ(pair[0], p.u[(r / 2) * p.strideUV + c / 2]);
            ASSERT_EQ(pair[2], p.v[(r / 2) * p.strideUV + c / 2]);
        }
}

TEST(Mpeg4Decoder, APictureOfAnotherSizeIsNotReportedAsDecoded)
{
    TempDir dir;
    const auto large = makeMpeg4Frames(dir.file("large.m4v"), 352, 288, 1);
    const auto small = makeMpeg4Frames(dir.file("small.m4v"), 176, 144, 1);
    ASSERT_EQ(large.size(), 1u);
    ASSERT_EQ(small.size(), 1u);
    ql::Mpeg4Decoder decoder;
    ASSERT_TRUE(decoder.Open(large[0].data(), large[0].size(), ql::Mpeg4Decoder::Output::Yv12));
    ASSERT_EQ(decoder.Decode(large[0].data(), large[0].size()), 1);
    // The new format's picture does not fit the opened one: the caller must Open again.
    EXPECT_EQ(decoder.Decode(small[0].data(), small[0].size()), 0);
    // Opening again on the small key frame adopts its size.
    ASSERT_TRUE(decoder.Open(small[0].data(), small[0].size(), ql::Mpeg4Decoder::Output::Yv12));
    ASSERT_EQ(decoder.Decode(small[0].data(), small[0].size()), 1);
    // Passing 176 as the stride relies on the small luma plane having no row padding.
    EXPECT_EQ(readBarcode(decoder.planar().y, 176, 176, 144), 0);
}

TEST(Mpeg4Decoder, RefusesOversizedFramesAndGarbage)
{
    TempDir dir;
    const auto frames = makeMpeg4Frames(dir.file("clip.m4v"), 320, 240, 1);
    ASSERT_EQ(frames.size(), 1u);
    ql::Mpeg4Decoder decoder;
    // Decode before any Open returns 0.
    EXPECT_EQ(decoder.Decode(frames[0].data(), frames[0].size()), 0);  // not open
    std::vector<uint8_t> junk(4000, 0x5A);
    // A buffer of one repeated byte holds no key frame, so Open fails.
    EXPECT_FALSE(decoder.Open(junk.data(), junk.size(), ql::Mpeg4Decoder::Output::Yv12));
    ASSERT_TRUE(decoder.Open(frames[0].data(), frames[0].size(), ql::Mpeg4Decoder::Output::Yv12));
    // huge is the real frame followed by zeros, up to 320*240*2 = 153600 bytes. That full length
    // is refused, while 153599 bytes still decode.
    std::vector<uint8_t> huge(320 * 240 * 2, 0);
    std::copy(frames[0].begin(), frames[0].end(), huge.begin());
    EXPECT_EQ(decoder.Decode(huge.data(), huge.size()), 0);
    EXPECT_EQ(decoder.Decode(huge.data(), huge.size() - 1), 1);
    // After Close the decoder refuses again until it is reopened.
    decoder.Close();
    EXPECT_EQ(decoder.Decode(frames[0].data(), frames[0].size()), 0);
}

namespace {
int g_warnings = 0;
std::string g_lastWarning;
// A codec lookup that finds nothing, so every decoder built on the library is unavailable.
const AVCodec *noCodec()
{
    return nullptr;
}
// Counts warnings and keeps the last one as caption|text, so a single string comparison checks
// both parts.
void recordWarning(const char *text, const char *caption)
{
    ++g_warnings;
    g_lastWarning = std::string(caption) + "|" + text;
}
}  // namespace

TEST(Mpeg4Decoder, MissingCodecWarnsOnceAndDecodesNothing)
{
    ql::Mpeg4Library library(noCodec, recordWarning);
    // The counter is reset after the library is built, so only warnings raised through the
    // decoders count.
    g_warnings = 0;
    std::vector<uint8_t> frame(100, 0);
    {
        ql::Mpeg4Decoder first(library);
        ql::Mpeg4Decoder second(library);
        // living() counts the decoders currently alive on this library; it must return to 0 when
        // both leave the scope.
        EXPECT_EQ(library.living(), 2);
        EXPECT_FALSE(first.available());
        EXPECT_FALSE(first.Open(frame.data(), frame.size(), ql::Mpeg4Decoder::Output::Uyvy));
        EXPECT_EQ(second.Decode(frame.data(), frame.size()), 0);
    }
    EXPECT_EQ(library.living(), 0);
    // A new decoder built after the others are gone still does not warn again, so only one warning
    // is seen in total.
    ql::Mpeg4Decoder again(library);
    EXPECT_EQ(g_warnings, 1);
    EXPECT_EQ(g_lastWarning, "WARNING|LOAD DECODER DLL FAILED");
}
