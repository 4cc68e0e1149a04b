// Reads back a converted AVI file: the header block's fields, every chunk of the
// "movi" list and every "idx1" entry, with the structural faults found on the way.
#ifndef ORX_TESTS_CONVERT_AVI_INSPECT_H
#define ORX_TESTS_CONVERT_AVI_INSPECT_H

#include <cstdint>
#include <string>
#include <vector>

struct AviChunkInfo {
    std::string id;
    uint32_t size = 0;
    uint64_t offset = 0; // of the chunk header in the file
};

struct AviIndexInfo {
    std::string id;
    uint32_t flags = 0, offset = 0, size = 0;
};

struct AviInfo {
    uint64_t fileSize = 0;
    uint32_t riffSize = 0, hdrlSize = 0;
    uint32_t usPerFrame = 0, totalFrames = 0, streams = 0, width = 0, height = 0;
    std::string videoHandler;
    uint32_t videoScale = 0, videoRate = 0, videoLength = 0;
    uint32_t rectRight = 0, rectBottom = 0;
    uint32_t bitmapWidth = 0, bitmapHeight = 0;
    std::string compression;
    bool audioListInHdrl = false;
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0, avgBytes = 0, audioScale = 0, audioRate = 0, audioLength = 0, audioSampleSize = 0;
    uint32_t moviSize = 0;
    std::vector<AviChunkInfo> chunks;
    std::vector<AviIndexInfo> index;
    std::vector<std::string> faults; // empty for a well-formed file

    uint32_t VideoChunks() const;
    uint64_t AudioBytes() const;
    // 0-based positions among the video chunks of the "00db" ones.
    std::vector<uint32_t> KeyFramePositions() const;
};

// Reads path and checks every structural rule of the format as the converter
// writes it (sizes, padding, index entries against the chunks, counts).
AviInfo InspectAvi(const std::string &path);

#endif
