// AviHeaderBlock: the first 2060 bytes of a converted AVI file: the RIFF header,
// the "hdrl" list (main header, video stream list, audio stream list), a "JUNK"
// filler up to byte 2048 and the start of the "movi" list. The chunk data follows
// it at byte 2060, the "idx1" index after the chunk data.
//
// Building is a pure function of AviLayout, so every size, rate and patch can be
// checked on bytes alone.
#pragma once

#include "stream/StreamTags.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ql {

constexpr uint32_t kAviFourCcH264 = MakeTag('H', '2', '6', '4');
constexpr uint32_t kAviFourCcMpeg4 = MakeTag('F', 'M', 'P', '4');

constexpr size_t kAviHeaderBlockSize = 2060;
constexpr size_t kAviMoviListOffset = 2048;  // "LIST" of the "movi" list
constexpr size_t kAviMoviFourCcOffset = 2056;
constexpr uint32_t kAviHdrlWithAudio = 294;
constexpr uint32_t kAviHdrlWithoutAudio = 192;

// Offsets of the values patched once the chunk data is complete.
constexpr size_t kAviRiffSizeOffset = 4;
constexpr size_t kAviTotalFramesOffset = 48;
constexpr size_t kAviVideoLengthOffset = 140;
constexpr size_t kAviAudioLengthOffset = 264;
constexpr size_t kAviMoviSizeOffset = 2052;

// Wave format tags.
constexpr uint16_t kWaveFormatPcm = 0x0001;
constexpr uint16_t kWaveFormatMuLaw = 0x0007;
constexpr uint16_t kWaveFormatG726 = 0x0045;

struct AviVideoLayout {
    uint32_t usPerFrame = 20149;     // main header
    uint32_t width = 704, height = 480; // main header and frame rectangle
    uint32_t bitmapWidth = 704, bitmapHeight = 480;
    uint32_t scale = 20149, rate = 1000000; // stream header: rate / scale pictures a second
    uint32_t fourcc = kAviFourCcH264;
    uint32_t imageSize = 1013760;

    // Sets the picture size everywhere (main header, frame rectangle, bitmap header).
    void SetSize(uint32_t w, uint32_t h);
    // Sets the frame interval in the main header and the stream header
    // (scale = interval, rate = 1000000).
    void SetInterval(uint32_t us);
};

struct AviAudioLayout {
    uint16_t formatTag = kWaveFormatG726;
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 8000;
    uint32_t avgBytesPerSecond = 2000;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 2;
    uint16_t extraSize = 0;
    uint32_t scale = 2, rate = 2000, sampleSize = 1; // stream header

    // 16-bit PCM of the given rate and channel count; the stream header counts
    // sample frames (scale = block align, rate = bytes a second).
    void SetPcm(uint32_t sampleRate, uint16_t channelCount);
    // 8-bit µ-law, 8000 Hz mono, one byte a sample.
    void SetMuLaw();
};

struct AviLayout {
    bool audio = true;
    AviVideoLayout video;
    AviAudioLayout audioFormat;
};

using AviHeaderBytes = std::array<uint8_t, kAviHeaderBlockSize>;

// The header block with every size and count that is only known at the end left 0.
AviHeaderBytes BuildAviHeaderBlock(const AviLayout &layout);

struct AviTotals {
    uint64_t fileSize = 0;     // the whole file
    uint64_t chunkDataSize = 0; // bytes after "movi"
    uint32_t videoFrames = 0;
    uint64_t audioBytes = 0;
};

// The final patches: RIFF size, frame counts, audio length in the format's blocks,
// "movi" size. blockAlign is the audio format's.
void PatchAviHeaderBlock(AviHeaderBytes &block, const AviTotals &totals, uint16_t blockAlign);

// The codes of an older recording's channel (ASCII digits, '0' when unknown).
struct AviChannelCodes {
    char standard = '0';
    char resolution = '0';
    char rate = '0';
};

// The per-channel patches of the codes: picture sizes by standard and resolution,
// frame interval by standard and rate code. Codes outside the tables keep the values.
void ApplyChannelCodes(AviVideoLayout &video, const AviChannelCodes &codes);

// The picture size and rate of an ASF recording: standard 'N' or 'P', resolution
// '1'-'4' and a rate character ('1'-'9', 'A'-'U' for 10-30; 0 when none). A size
// or rate the file states (non-zero) is used where the characters leave it open.
struct AsfPictureFormat {
    uint32_t width = 0, height = 0;
    uint32_t rate = 0; // pictures a second
};
AsfPictureFormat AsfFormatFromCodes(char standard, char resolution, char rateChar, uint32_t statedWidth,
                                    uint32_t statedHeight, uint32_t statedRate);
// 1-30 for a rate character, 0 for anything else.
int AviRateFromCharacter(char c);

} // namespace ql
