// Parsing of the ASF header object: file properties and stream properties.
// Pure functions over bytes; no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asf/asf.h"
#include "audio_spread.h"
#include "bytes.h"
#include "guids.h"

namespace asf {

enum class StreamKind { Video, Audio, Binary, Other };

struct StreamInfo {
    int number = 0;
    StreamKind kind = StreamKind::Other;
    ASF_VIDEO_PARAMS video{};
    ASF_AUDIO_PARAMS audio{};
    AudioSpread spread; // audio error correction, when used
};

struct FileProperties {
    Guid fileId;
    uint64_t fileSize = 0;
    uint64_t creationTime = 0;    // 100 ns units since 1601-01-01 (UTC)
    uint64_t packetCount = 0;
    uint64_t playDuration = 0;    // 100 ns units, preroll included
    uint64_t sendDuration = 0;    // 100 ns units
    uint64_t prerollMs = 0;
    uint32_t flags = 0;
    uint32_t minPacketSize = 0;
    uint32_t maxPacketSize = 0;
    uint32_t maxBitrate = 0;
};

struct AsfHeader {
    FileProperties file;
    bool haveFileProperties = false;
    std::vector<StreamInfo> streams;
    int videoStream = -1;         // first stream of each kind, -1 when absent
    int audioStream = -1;
    int binaryStream = -1;
};

constexpr size_t kObjectHeaderSize = 24;  // GUID + 64-bit size
constexpr size_t kHeaderPreambleSize = 30; // header object: + count + two reserved bytes
constexpr size_t kDataPreambleSize = 50;   // data object: + file id + packet count + reserved

// Parses a whole header object (starting at its GUID). Returns false with a
// reason when it is not a usable header: no file properties, no stream.
bool parseHeaderObject(ByteSpan bytes, AsfHeader &out, std::string &error);

// Keeps only the H.264 parameter sets of codec data (Annex-B or avcC form) and
// returns them with 4-byte start codes; empty when none fit in max bytes.
std::vector<uint8_t> parameterSetsAnnexB(ByteSpan codecData, size_t max);

} // namespace asf
