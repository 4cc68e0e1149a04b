// Builds the header object and the data object preamble of a file being written.
#pragma once

#include <cstdint>
#include <vector>

#include "asf/asf.h"
#include "guids.h"
#include "header_parser.h"

namespace asf {

struct WriterStream {
    int number = 0;
    StreamKind kind = StreamKind::Other;
    ASF_VIDEO_PARAMS video{};
    ASF_AUDIO_PARAMS audio{};
    std::vector<uint8_t> binaryFormat;
};

struct HeaderValues {
    Guid fileId;
    uint64_t fileSize = 0;
    uint64_t creationTime = 0; // 100 ns units since 1601
    uint64_t packetCount = 0;
    uint64_t playDuration = 0; // 100 ns units, preroll included
    uint64_t sendDuration = 0;
    uint64_t prerollMs = 0;
    uint32_t packetSize = 0;
    uint32_t maxBitrate = 0;
};

// The side-data stream is written with this stream type.
extern const Guid &kSideDataStreamType;

// Header object followed by the 50-byte data object preamble. Its size depends
// only on the streams, so it can be written first and rewritten at the end.
std::vector<uint8_t> buildHeader(const std::vector<WriterStream> &streams, const HeaderValues &v);

} // namespace asf
