/*
 * Builds the 2060-byte AVI header block from an AviLayout by writing fixed offsets. Sizes and
 * counts known only at the end are left 0 for PatchAviHeaderBlock to fill in. Patching decides
 * whether the audio stream exists from the stream count at offset 56 that building wrote. The
 * layout helpers set related fields together. The code tables map an older recording's channel
 * codes, or an ASF file's code characters, to picture sizes and rates. Every function works only
 * on its arguments.
 */
#include "convert/AviHeaderBlock.h"

#include "recording/ByteOrder.h"

#include <cstring>

namespace ql {

namespace {

// Copies exactly four characters, without a terminator.
void PutFourCc(uint8_t *p, const char *text) { std::memcpy(p, text, 4); }

// The frame intervals of the older recordings' rate codes, '0' to '5'. Standard
// '0' code '0' is every picture at 25 a second.
constexpr uint32_t kInterval30[6] = {33333, 66667, 133333, 266667, 533333, 1066667};
// Each code doubles the interval of the one before: code '1' is 80000 µs, 12.5 pictures a second.
// kInterval30 does the same starting from 33333 µs.
constexpr uint32_t kInterval25[6] = {40000, 80000, 160000, 320000, 640000, 1280000};

// Three bytes a pixel, computed in 64 bits and capped at UINT32_MAX: 704 × 480 gives 1013760.
uint32_t ImageBytes(uint32_t w, uint32_t h)
{
    const uint64_t bytes = uint64_t{w} * h * 3;
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

} // namespace

void AviVideoLayout::SetSize(uint32_t w, uint32_t h)
{
    width = bitmapWidth = w;
    height = bitmapHeight = h;
    imageSize = ImageBytes(w, h);
}

// rate / scale gives pictures a second: 40000 µs gives 1000000 / 40000 = 25.
void AviVideoLayout::SetInterval(uint32_t us)
{
    usPerFrame = scale = us;
    rate = 1000000;
}

// 44100 Hz stereo gives a block align of 4 and 176400 bytes a second.
void AviAudioLayout::SetPcm(uint32_t sampleRate, uint16_t channelCount)
{
    formatTag = kWaveFormatPcm;
    channels = channelCount;
    samplesPerSecond = sampleRate;
    bitsPerSample = 16;
    blockAlign = static_cast<uint16_t>(2 * channelCount);
    avgBytesPerSecond = sampleRate * blockAlign;
    extraSize = 0;
    scale = blockAlign;
    rate = avgBytesPerSecond;
    sampleSize = blockAlign;
}

void AviAudioLayout::SetMuLaw()
{
    formatTag = kWaveFormatMuLaw;
    channels = 1;
    samplesPerSecond = 8000;
    bitsPerSample = 8;
    blockAlign = 1;
    avgBytesPerSecond = 8000;
    extraSize = 0;
    scale = 1;
    rate = 8000;
    sampleSize = 1;
}

AviHeaderBytes BuildAviHeaderBlock(const AviLayout &layout)
{
    AviHeaderBytes b{};
    uint8_t *p = b.data();
    const AviVideoLayout &v = layout.video;
    const AviAudioLayout &a = layout.audioFormat;

    PutFourCc(p + 0, "RIFF");
    PutFourCc(p + 8, "AVI ");
    PutFourCc(p + 12, "LIST");
    // The "hdrl" content starts at 20, so it ends at 212 without audio (192) and at 314 with it
    // (294).
    PutLe32(p + 16, layout.audio ? kAviHdrlWithAudio : kAviHdrlWithoutAudio);
    PutFourCc(p + 20, "hdrl");

    PutFourCc(p + 24, "avih");
    PutLe32(p + 28, 56);
    PutLe32(p + 32, v.usPerFrame);
    PutLe32(p + 44, 0x110); // has an index, interleaved
    // PatchAviHeaderBlock reads this stream count back to decide whether to patch the audio
    // length.
    PutLe32(p + 56, layout.audio ? 2 : 1);
    PutLe32(p + 60, 655360);
    PutLe32(p + 64, v.width);
    PutLe32(p + 68, v.height);

    PutFourCc(p + 88, "LIST");
    // 116 = "strl" (4) + "strh" (8 + 56) + "strf" (8 + 40); the list content runs from 96 to 212.
    PutLe32(p + 92, 116);
    PutFourCc(p + 96, "strl");
    PutFourCc(p + 100, "strh");
    PutLe32(p + 104, 56);
    PutFourCc(p + 108, "vids");
    PutLe32(p + 112, v.fourcc);
    PutLe32(p + 128, v.scale);
    PutLe32(p + 132, v.rate);
    PutLe32(p + 144, 32000);
    PutLe32(p + 148, 0xFFFFFFFFu);
    // The frame rectangle's right and bottom hold the picture size truncated to 16 bits.
    PutLe16(p + 160, static_cast<uint16_t>(v.width));
    PutLe16(p + 162, static_cast<uint16_t>(v.height));
    PutFourCc(p + 164, "strf");
    PutLe32(p + 168, 40);
    PutLe32(p + 172, 40);
    PutLe32(p + 176, v.bitmapWidth);
    PutLe32(p + 180, v.bitmapHeight);
    PutLe16(p + 184, 1);
    PutLe16(p + 186, 16);
    PutLe32(p + 188, v.fourcc);
    PutLe32(p + 192, v.imageSize);

    if (layout.audio) {
        PutFourCc(p + 212, "LIST");
        // 94 = "strl" (4) + "strh" (64) + "strf" (8 + 18); the list content runs from 220 to 314.
        PutLe32(p + 216, 94);
        PutFourCc(p + 220, "strl");
        PutFourCc(p + 224, "strh");
        PutLe32(p + 228, 56);
        PutFourCc(p + 232, "auds");
        PutLe32(p + 248, 1);
        PutLe32(p + 252, a.scale);
        PutLe32(p + 256, a.rate);
        PutLe32(p + 268, 10000);
        PutLe32(p + 272, 0xFFFFFFFFu);
        PutLe32(p + 276, a.sampleSize);
        PutFourCc(p + 288, "strf");
        // The 18-byte wave format includes the extra-size field at 312.
        PutLe32(p + 292, 18);
        PutLe16(p + 296, a.formatTag);
        PutLe16(p + 298, a.channels);
        PutLe32(p + 300, a.samplesPerSecond);
        PutLe32(p + 304, a.avgBytesPerSecond);
        PutLe16(p + 308, a.blockAlign);
        PutLe16(p + 310, a.bitsPerSample);
        PutLe16(p + 312, a.extraSize);
        PutFourCc(p + 314, "JUNK");
        // 314 + 8 + 1726 = 2048, so the filler ends exactly where the "movi" list begins.
        PutLe32(p + 318, 1726);
    } else {
        // Without sound the "hdrl" list ends at byte 212; the filler starts there, so
        // no stream list lies outside "hdrl" for a reader to take as a second stream.
        PutFourCc(p + 212, "JUNK");
        // 212 + 8 + 1828 = 2048.
        PutLe32(p + 216, static_cast<uint32_t>(kAviMoviListOffset - 220));
    }

    // The "movi" size at 2052 is patched later, and chunk data starts right after the fourcc at
    // 2060.
    PutFourCc(p + kAviMoviListOffset, "LIST");
    PutFourCc(p + kAviMoviFourCcOffset, "movi");
    return b;
}

void PatchAviHeaderBlock(AviHeaderBytes &block, const AviTotals &t, uint16_t blockAlign)
{
    uint8_t *p = block.data();
    // The RIFF size excludes the 8-byte RIFF header, so a 3092-byte file stores 3084.
    PutLe32(p + kAviRiffSizeOffset, static_cast<uint32_t>(t.fileSize - 8));
    PutLe32(p + kAviTotalFramesOffset, t.videoFrames);
    PutLe32(p + kAviVideoLengthOffset, t.videoFrames);
    if (GetLe32(p + 56) == 2)
        PutLe32(p + kAviAudioLengthOffset, static_cast<uint32_t>(t.audioBytes / (blockAlign ? blockAlign : 1)));
    // The "movi" size counts the fourcc plus the data: 1008 bytes of data gives 1012.
    PutLe32(p + kAviMoviSizeOffset, static_cast<uint32_t>(t.chunkDataSize + 4));
}

// Standard '0' with resolution '0' changes only the bitmap size, leaving the main header and frame
// rectangle as they were. For standards '0' and '1' the image size is then overwritten by a fixed
// value whatever the resolution.
void ApplyChannelCodes(AviVideoLayout &v, const AviChannelCodes &c)
{
    if (c.standard == '0') {
        switch (c.resolution) {
        case '0':
            v.bitmapWidth = 720;
            v.bitmapHeight = 576;
            break;
        case '1': v.SetSize(704, 288); break;
        case '2': v.SetSize(352, 288); break;
        default: break;
        }
    } else if (c.standard == '1') {
        switch (c.resolution) {
        case '0': v.SetSize(720, 480); break;
        case '1': v.SetSize(720, 240); break;
        case '2': v.SetSize(320, 240); break;
        default: break;
        }
    }
    if (c.standard == '1')
        v.imageSize = 1036800;
    else if (c.standard == '0')
        v.imageSize = 1013760;
    if (c.rate >= '0' && c.rate <= '5') {
        const int code = c.rate - '0';
        if (c.standard == '1')
            v.SetInterval(kInterval30[code]);
        else if (c.standard == '0')
            v.SetInterval(kInterval25[code]);
    }
}

// 'A' gives 10 and 'U' gives 30; '0' and every other character give 0.
int AviRateFromCharacter(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'U')
        return 10 + (c - 'A');
    return 0;
}

// Starts from 704 × 480 and applies the resolution table. A stated size replaces it only when both
// dimensions are non-zero. The rate falls back from the character to the stated rate, then to 30
// for 'N' and 25 otherwise. For example, 'P', '3', '0' with nothing stated gives 352 × 288 at 25.
AsfPictureFormat AsfFormatFromCodes(char standard, char resolution, char rateChar, uint32_t statedWidth,
                                    uint32_t statedHeight, uint32_t statedRate)
{
    AsfPictureFormat f{704, 480, 0};
    if (standard == 'N') {
        switch (resolution) {
        case '2': f.width = 704, f.height = 240; break;
        case '3': f.width = 352, f.height = 240; break;
        case '4': f.width = 176, f.height = 120; break;
        default: break;
        }
    } else if (standard == 'P') {
        switch (resolution) {
        case '1': f.width = 704, f.height = 576; break;
        case '2': f.width = 704, f.height = 288; break;
        case '3': f.width = 352, f.height = 288; break;
        case '4': f.width = 176, f.height = 144; break;
        default: break;
        }
    }
    if (statedWidth > 0 && statedHeight > 0) {
        f.width = statedWidth;
        f.height = statedHeight;
    }
    f.rate = static_cast<uint32_t>(AviRateFromCharacter(rateChar));
    if (f.rate == 0)
        f.rate = statedRate;
    if (f.rate == 0)
        f.rate = standard == 'N' ? 30 : 25;
    return f;
}

} // namespace ql
