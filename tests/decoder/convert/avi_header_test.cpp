// The header block as bytes: the layout with and without sound, the older
// recordings' picture codes, the ASF recordings' characters and stated values.
#include "convert/AviHeaderBlock.h"
#include "convert/CAviFileAsf.h"
#include "recording/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace ql;

// Each helper reads one field at a byte offset of the built block; the offsets used below are
// RIFF/AVI field positions, and RIFF stores its numbers little-endian.
std::string IdAt(const AviHeaderBytes &b, size_t at) { return std::string(reinterpret_cast<const char *>(&b[at]), 4); }
uint32_t U32At(const AviHeaderBytes &b, size_t at) { return GetLe32(&b[at]); }
uint16_t U16At(const AviHeaderBytes &b, size_t at) { return GetLe16(&b[at]); }

// The layout follows from the sizes: the hdrl list starts at 12, and its size of 294 ends it at
// 12+8+294 = 314. A JUNK chunk of 1726 bytes then runs to 314+8+1726 = 2048, the fixed start of
// the movi list. Inside hdrl, avih sits at 24 with 56 data bytes, the video strl list at 88 (8+116
// bytes, to 212) and the audio strl list at 212 (8+94 bytes, to 314).
TEST(AviHeaderBlock, DefaultsWithSound)
{
    const AviHeaderBytes b = BuildAviHeaderBlock(AviLayout{});
    EXPECT_EQ(IdAt(b, 0), "RIFF");
    EXPECT_EQ(IdAt(b, 8), "AVI ");
    EXPECT_EQ(U32At(b, 16), 294u);
    EXPECT_EQ(U32At(b, 28), 56u);
    EXPECT_EQ(U32At(b, 32), 20149u);
    // 0x110 combines the well-known AVI flags 0x10 (has index) and 0x100 (interleaved).
    EXPECT_EQ(U32At(b, 44), 0x110u);
    EXPECT_EQ(U32At(b, 56), 2u);
    EXPECT_EQ(U32At(b, 60), 655360u);
    EXPECT_EQ(U32At(b, 64), 704u);
    EXPECT_EQ(U32At(b, 68), 480u);
    EXPECT_EQ(U32At(b, 92), 116u);
    // The video strh data starts at 108: type, then handler, then length at 140, buffer size at
    // 144, quality at 148, and the frame rectangle's right and bottom at 160 and 162.
    EXPECT_EQ(IdAt(b, 108), "vids");
    EXPECT_EQ(IdAt(b, 112), "H264");
    EXPECT_EQ(U32At(b, 144), 32000u);
    EXPECT_EQ(U32At(b, 148), 0xFFFFFFFFu);
    // The bitmap header starts at 172 with its own size of 40, followed by width at 176, height at
    // 180, planes at 184, bit count at 186, compression at 188 and image size at 192.
    EXPECT_EQ(U32At(b, 172), 40u);
    EXPECT_EQ(U16At(b, 184), 1u);
    EXPECT_EQ(U16At(b, 186), 16u);
    EXPECT_EQ(IdAt(b, 188), "H264");
    EXPECT_EQ(U32At(b, 192), 1013760u);
    EXPECT_EQ(U32At(b, 216), 94u);
    // The audio strh data starts at 232; its length field at 264 is the one PatchAviHeaderBlock
    // fills in.
    EXPECT_EQ(IdAt(b, 232), "auds");
    EXPECT_EQ(U32At(b, 248), 1u);
    EXPECT_EQ(U32At(b, 268), 10000u);
    EXPECT_EQ(U32At(b, 292), 18u);
    EXPECT_EQ(U16At(b, 296), 0x0045u);
    EXPECT_EQ(U32At(b, 300), 8000u);
    EXPECT_EQ(U32At(b, 304), 2000u);
    EXPECT_EQ(IdAt(b, 314), "JUNK");
    EXPECT_EQ(U32At(b, 318), 1726u);
    EXPECT_EQ(IdAt(b, 2048), "LIST");
    EXPECT_EQ(IdAt(b, 2056), "movi");
    for (size_t i = 322; i < 2048; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(AviHeaderBlock, WithoutSoundHdrlCoversTheVideoStreamOnly)
{
    AviLayout layout;
    layout.audio = false;
    const AviHeaderBytes b = BuildAviHeaderBlock(layout);
    // 192 = 4 for "hdrl" + 64 for avih + 124 for the video strl list; the audio list's 102 bytes
    // are dropped.
    EXPECT_EQ(U32At(b, 16), 192u);
    EXPECT_EQ(U32At(b, 56), 1u);
    // The bytes after "hdrl" up to the "movi" list are one filler chunk, so no
    // reader finds a stream list outside "hdrl".
    EXPECT_EQ(IdAt(b, 212), "JUNK");
    // 212 + 8 + 1828 = 2048: the filler grows by the audio list's 102 bytes, so movi keeps its
    // offset.
    EXPECT_EQ(212u + 8 + U32At(b, 216), 2048u);
    EXPECT_EQ(IdAt(b, 2048), "LIST");
}

TEST(AviHeaderBlock, FinalPatches)
{
    AviHeaderBytes b = BuildAviHeaderBlock(AviLayout{});
    AviTotals t;
    t.fileSize = 100000;
    t.chunkDataSize = 90000;
    t.videoFrames = 250;
    t.audioBytes = 16001;
    // Each expected value comes from the totals: RIFF size is 100000-8, the frame count of 250
    // appears in both avih and the video strh, the audio length is 16001/2 = 8000 with the
    // remainder dropped, and the movi size is 90000+4 to count its "movi" type code.
    PatchAviHeaderBlock(b, t, 2);
    EXPECT_EQ(U32At(b, 4), 99992u);
    EXPECT_EQ(U32At(b, 48), 250u);
    EXPECT_EQ(U32At(b, 140), 250u);
    EXPECT_EQ(U32At(b, 264), 8000u);
    EXPECT_EQ(U32At(b, 2052), 90004u);
}

// One row per code triple, giving the expected frame size, bitmap size, microseconds per picture
// and image size after ApplyChannelCodes.
struct CodesCase {
    char standard, resolution, rate;
    uint32_t width, height, bitmapWidth, bitmapHeight, usPerFrame, imageSize;
};

TEST(AviHeaderBlock, ChannelCodes)
{
    // The rows follow a pattern. Standard '0' gives 40000 us times 2 to the rate code, so rate '2'
    // gives 160000. Standard '1' gives 1000000/30 times 2 to the rate code, rounded, so rate '3'
    // gives 266667. imageSize depends only on the standard: 1036800 for '1' and 1013760 for '0'.
    const CodesCase cases[] = {
        // The standard '1', resolution '2', rate '1' case: 320x240 at 66667 us.
        {'1', '2', '1', 320, 240, 320, 240, 66667, 1036800},
        {'1', '0', '0', 720, 480, 720, 480, 33333, 1036800},
        {'1', '1', '5', 720, 240, 720, 240, 1066667, 1036800},
        {'1', '1', '3', 720, 240, 720, 240, 266667, 1036800},
        // Standard '0' resolution '0': only the bitmap header says 720x576.
        {'0', '0', '1', 704, 480, 720, 576, 80000, 1013760},
        {'0', '1', '2', 704, 288, 704, 288, 160000, 1013760},
        {'0', '2', '5', 352, 288, 352, 288, 1280000, 1013760},
        // Every picture of a 25-a-second recording.
        {'0', '2', '0', 352, 288, 352, 288, 40000, 1013760},
        // Codes outside the tables keep the defaults.
        {'0', '7', '9', 704, 480, 704, 480, 20149, 1013760},
        {'5', '1', '1', 704, 480, 704, 480, 20149, 1013760},
    };
    for (const CodesCase &c : cases) {
        // The double parentheses stop the macro from splitting the braced string initializer at
        // its commas.
        SCOPED_TRACE((std::string{c.standard, c.resolution, c.rate}));
        AviVideoLayout v;
        ApplyChannelCodes(v, AviChannelCodes{c.standard, c.resolution, c.rate});
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_EQ(v.bitmapWidth, c.bitmapWidth);
        EXPECT_EQ(v.bitmapHeight, c.bitmapHeight);
        EXPECT_EQ(v.usPerFrame, c.usPerFrame);
        EXPECT_EQ(v.imageSize, c.imageSize);
        // The stream header agrees with the main header.
        EXPECT_EQ(v.scale, v.usPerFrame);
        // With rate 1000000 and scale equal to usPerFrame, rate/scale is pictures per second; for
        // example, 1000000/40000 = 25.
        EXPECT_EQ(v.rate, 1000000u);
        const AviHeaderBytes b = BuildAviHeaderBlock(AviLayout{true, v, {}});
        EXPECT_EQ(U32At(b, 32), c.usPerFrame);
        EXPECT_EQ(U32At(b, 64), c.width);
        EXPECT_EQ(U16At(b, 160), c.width);
        EXPECT_EQ(U16At(b, 162), c.height);
        EXPECT_EQ(U32At(b, 176), c.bitmapWidth);
        EXPECT_EQ(U32At(b, 180), c.bitmapHeight);
    }
}

TEST(AviHeaderBlock, RateCharacters)
{
    // '1'-'9' map to 1-9 and 'A'-'U' map to 10-30; '0', 'V', lower case and anything else give 0.
    for (char c = '1'; c <= '9'; ++c) EXPECT_EQ(AviRateFromCharacter(c), c - '0');
    for (char c = 'A'; c <= 'U'; ++c) EXPECT_EQ(AviRateFromCharacter(c), 10 + (c - 'A')) << c;
    for (char c : {'0', 'V', 'a', 'Z', '\0', ' '}) EXPECT_EQ(AviRateFromCharacter(c), 0) << int(c);
}

struct AsfCase {
    char standard, resolution, rate;
    uint32_t statedW, statedH, statedRate;
    uint32_t width, height, fps;
};

TEST(AviHeaderBlock, AsfFormat)
{
    // With no characters and nothing stated, the format is 704x480 at 25. 'N' gives 30 pictures a
    // second and 'P' gives 25, and an unknown resolution such as 'P' '9' keeps 704x480.
    const AsfCase cases[] = {
        {'N', '2', 0, 0, 0, 0, 704, 240, 30},   {'N', '3', 0, 0, 0, 0, 352, 240, 30},
        {'N', '4', 0, 0, 0, 0, 176, 120, 30},   {'N', '1', 0, 0, 0, 0, 704, 480, 30},
        {'P', '1', 0, 0, 0, 0, 704, 576, 25},   {'P', '2', 0, 0, 0, 0, 704, 288, 25},
        {'P', '3', 0, 0, 0, 0, 352, 288, 25},   {'P', '4', 0, 0, 0, 0, 176, 144, 25},
        {'P', '9', 0, 0, 0, 0, 704, 480, 25},   {0, 0, 0, 0, 0, 0, 704, 480, 25},
        // The rate character wins over the stated rate; 'A'-'U' are 10-30.
        {'P', '3', 'A', 0, 0, 12, 352, 288, 10}, {'N', '2', 'U', 0, 0, 0, 704, 240, 30},
        {'P', '3', 'F', 0, 0, 0, 352, 288, 15},  {'P', '3', '7', 0, 0, 25, 352, 288, 7},
        // A stated size wins over the characters; a stated rate over the defaults.
        {'P', '3', 0, 1280, 720, 0, 1280, 720, 25}, {'N', '4', 0, 4096, 2304, 12, 4096, 2304, 12},
        {0, 0, 0, 352, 288, 25, 352, 288, 25},
    };
    for (const AsfCase &c : cases) {
        SCOPED_TRACE((std::string{c.standard ? c.standard : '-', c.resolution ? c.resolution : '-',
                                  c.rate ? c.rate : '-'}));
        const AsfPictureFormat f =
            AsfFormatFromCodes(c.standard, c.resolution, c.rate, c.statedW, c.statedH, c.statedRate);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.rate, c.fps);
    }
}

TEST(AviHeaderBlock, AsfCharactersFromTheRecordingName)
{
    // The characters come from the base name after its folders: standard at index 7, resolution at
    // 8 and rate at 11. In "F102030P3c1K0" these are 'P', '3' and 'K'.
    struct {
        const char *path;
        char standard, resolution, rate;
    } cases[] = {
        {"/sd/2024-05-12/F102030P3c1K0.asf", 'P', '3', 'K'},
        {"F102030N2c190.asf", 'N', '2', '9'},
        {"F10203000c100.asf", 0, 0, 0},                 // the generator's names carry none
        {"F102030P3A10020.asf", 'P', '3', 0},           // 19 characters: '0' at 11 is no rate
        {"G102030P3c1K0.asf", 0, 0, 0},                 // not a recording name
        {"F102030X5c1W0.asf", 0, 0, 0},                 // characters outside their sets
        {"short.asf", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const CAviFileAsf::NameCodes codes = CAviFileAsf::CodesFromName(c.path);
        EXPECT_EQ(codes.standard, c.standard);
        EXPECT_EQ(codes.resolution, c.resolution);
        EXPECT_EQ(codes.rate, c.rate);
    }
}

TEST(AviHeaderBlock, RateFromTimeStamps)
{
    // Empty input, or input of only non-positive intervals, gives 0. The other cases round to the
    // nearest whole rate; for example, intervals near 33333 us give 30.
    EXPECT_EQ(CAviFileAsf::RateFromIntervals({}), 0u);
    EXPECT_EQ(CAviFileAsf::RateFromIntervals({0, -5}), 0u);
    EXPECT_EQ(CAviFileAsf::RateFromIntervals({40000, 40000, 40000}), 25u);
    EXPECT_EQ(CAviFileAsf::RateFromIntervals({33333, 33334, 33333, 33333}), 30u);
    // A pause in the recording does not change the rate of its pictures.
    EXPECT_EQ(CAviFileAsf::RateFromIntervals({40000, 40000, 5000000, 40000, 40000}), 25u);
    EXPECT_EQ(CAviFileAsf::RateFromIntervals({100000, 100000, 99000}), 10u);
}

// PCM at 8000 Hz mono uses 2-byte sample frames, 16000 bytes a second. The stream header counts
// sample frames, so rate/scale = 16000/2 = 8000 frames a second, each of sampleSize 2 bytes.
TEST(AviHeaderBlock, PcmAndMuLawStreamHeadersCountSampleFrames)
{
    AviAudioLayout a;
    a.SetPcm(8000, 1);
    EXPECT_EQ(a.formatTag, kWaveFormatPcm);
    EXPECT_EQ(a.avgBytesPerSecond, 16000u);
    EXPECT_EQ(a.blockAlign, 2u);
    EXPECT_EQ(a.scale, 2u);
    EXPECT_EQ(a.rate, 16000u);
    EXPECT_EQ(a.sampleSize, 2u);
    a.SetPcm(48000, 2);
    EXPECT_EQ(a.avgBytesPerSecond, 192000u);
    EXPECT_EQ(a.blockAlign, 4u);
    EXPECT_EQ(double(a.rate) / a.scale * a.sampleSize, 192000.0);
    a.SetMuLaw();
    EXPECT_EQ(a.formatTag, kWaveFormatMuLaw);
    EXPECT_EQ(a.avgBytesPerSecond, 8000u);
    EXPECT_EQ(a.bitsPerSample, 8u);
}

} // namespace
