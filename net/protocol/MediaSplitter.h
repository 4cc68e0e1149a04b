// Media chunks on a media link and the splitter that cuts a link's bytes into
// them. The splitter works in place in one buffer that grows with the traffic
// up to its fixed limit, and hands each payload out by pointer.
#ifndef QLN_PROTOCOL_MEDIASPLITTER_H
#define QLN_PROTOCOL_MEDIASPLITTER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "protocol/Commands.h"

namespace qln {

constexpr size_t kChunkHeadSize = 8;
constexpr uint32_t kChunkLengthMask = 0x00FFFFFF;

struct MediaChunk {
    uint32_t tag = 0;          // as QL_TAG_* (little-endian characters)
    uint64_t timeStamp = 0;    // video and side data; 0 for audio
    const uint8_t *payload = nullptr;
    size_t payloadSize = 0;
};

// The device side: one chunk with its head (and time stamp for video and side data).
Packet EncodeMediaChunk(uint32_t tag, uint64_t timeStamp, const uint8_t *payload, size_t size);

class MediaSplitter {
public:
    static constexpr size_t kCapacity = 512000;
    static constexpr size_t kParseThreshold = 100; // parse once this much is buffered
    static constexpr size_t kMinAfterTag = 50;     // bytes after a tag before it is read

    using Sink = std::function<void(const MediaChunk &)>;

    explicit MediaSplitter(size_t capacity = kCapacity) : m_capacity(capacity) {}

    // Takes one received block and hands every whole chunk to sink. A block that
    // does not fit the buffer is dropped (false).
    bool Push(const uint8_t *data, size_t size, const Sink &sink);

    size_t Buffered() const { return m_buffer.size(); }
    uint64_t LastVideoTimeStamp() const { return m_lastTimeStamp; }
    uint64_t DroppedBlocks() const { return m_droppedBlocks; }
    uint64_t SkippedChunks() const { return m_skippedChunks; }

private:
    void Parse(const Sink &sink);

    size_t m_capacity;
    std::vector<uint8_t> m_buffer;
    uint64_t m_lastTimeStamp = 0;
    uint64_t m_droppedBlocks = 0;
    uint64_t m_skippedChunks = 0;
};

} // namespace qln

#endif
