// MediaFrame: one frame as it travels inside the library, a 16-byte header
// (FrameType tag, payload length + 8, time stamp in microseconds) and the payload.
#ifndef ORX_RECORDING_MEDIA_FRAME_H
#define ORX_RECORDING_MEDIA_FRAME_H

#include "QUOLAN_Decoder.h"

#include <cstddef>
#include <cstdint>

// A four-character tag, first character in the lowest byte.
using FrameType = uint32_t;

constexpr FrameType kFrameVideoKey = QL_TAG_VIDEO_KEY;
constexpr FrameType kFrameVideo = QL_TAG_VIDEO;
constexpr FrameType kFrameAudio = QL_TAG_AUDIO;
constexpr FrameType kFrameSideData = QL_TAG_SIDE_DATA;
constexpr FrameType kFrameUnknown = 0;

constexpr size_t kMediaFrameHeaderSize = 16;

struct MediaFrameHeader {
    FrameType tag = kFrameUnknown;
    uint32_t length = 0; // payload length + 8
    int64_t timestampUs = 0;
    size_t payloadSize() const { return length >= 8 ? length - 8 : 0; }
};

// Writes the 16-byte header at out.
void WriteMediaFrameHeader(uint8_t *out, FrameType tag, uint32_t payloadSize, int64_t timestampUs);
// Reads a header from the first 16 bytes; false when fewer bytes are given or the
// length field is below 8.
bool ReadMediaFrameHeader(const uint8_t *data, size_t size, MediaFrameHeader *out);
// The four characters of a tag ("00dc"); a tag with unprintable bytes gives "????".
void FrameTypeName(FrameType tag, char out[5]);

#endif
