/*
 * Frames media chunks on a media link. Each chunk has an 8-byte head: a little-endian tag and a
 * big-endian 24-bit length. For video and side data, an 8-byte big-endian time stamp comes before
 * the payload. Push appends each block to one buffer and, from 100 buffered bytes on, Parse scans
 * for known tags, hands whole chunks to the sink by pointer into that buffer and erases what it
 * consumed. A chunk's pointers are valid only during the sink call, since the erase moves the
 * buffer.
 */
#include "protocol/MediaSplitter.h"

#include <cstring>

#include "QUOLAN_Decoder.h"
#include "protocol/ByteOrder.h"

namespace qln {

namespace {

constexpr size_t kTagSize = 4;
constexpr size_t kKeepWithoutTag = kTagSize - 1; // a tag may straddle two receives

bool IsTag(uint32_t tag)
{
    return tag == QL_TAG_VIDEO_KEY || tag == QL_TAG_VIDEO || tag == QL_TAG_SIDE_DATA || tag == QL_TAG_AUDIO;
}

} // namespace

Packet EncodeMediaChunk(uint32_t tag, uint64_t timeStamp, const uint8_t *payload, size_t size)
{
    const bool audio = tag == QL_TAG_AUDIO;
    // Audio length counts payload only. Other tags count the time stamp too, e.g. a 100-byte video
    // payload gives length 108 and a 116-byte packet.
    const size_t length = audio ? size : size + 8;
    Packet p(kChunkHeadSize + length);
    PutU32LE(p.data(), tag);
    PutU32BE(p.data() + 4, static_cast<uint32_t>(length) & kChunkLengthMask);
    uint8_t *at = p.data() + kChunkHeadSize;
    if (!audio) {
        PutU64BE(at, timeStamp);
        at += 8;
    }
    if (size)
        std::memcpy(at, payload, size);
    return p;
}

bool MediaSplitter::Push(const uint8_t *data, size_t size, const Sink &sink)
{
    // The buffer never exceeds m_capacity, so this subtraction cannot wrap. A block that does not
    // fit is refused whole, not partly kept.
    if (size > m_capacity - m_buffer.size()) {
        ++m_droppedBlocks;
        return false;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
    if (m_buffer.size() >= kParseThreshold)
        Parse(sink);
    return true;
}

void MediaSplitter::Parse(const Sink &sink)
{
    const uint8_t *buf = m_buffer.data();
    const size_t size = m_buffer.size();
    size_t at = 0;
    while (at < size) {
        size_t tagAt = at;
        while (tagAt + kTagSize <= size && !IsTag(GetU32LE(buf + tagAt)))
            ++tagAt;
        if (tagAt + kTagSize > size) {
            // With no tag found, the last 3 bytes are kept because the next block may complete a
            // tag there; e.g. size 200 keeps bytes 197-199.
            at = size > kKeepWithoutTag ? std::max(at, size - kKeepWithoutTag) : at;
            break;
        }
        at = tagAt;
        // At least 50 bytes from the tag must be buffered before its length is read.
        if (size - at < kMinAfterTag)
            break;
        const uint32_t tag = GetU32LE(buf + at);
        const bool audio = tag == QL_TAG_AUDIO;
        const size_t length = GetU32BE(buf + at + 4) & kChunkLengthMask;
        // A length that no chunk can have marks the tag as a false match. The scan steps 4 bytes
        // past it and goes on.
        if ((audio ? length == 0 : length < 8) || kChunkHeadSize + length > m_capacity) {
            ++m_skippedChunks; // cannot be a chunk: look for the next tag after this one
            at += kTagSize;
            continue;
        }
        // An incomplete chunk stays buffered from its tag for the next Push.
        if (size - at < kChunkHeadSize + length)
            break;
        MediaChunk chunk;
        chunk.tag = tag;
        if (audio) {
            chunk.payload = buf + at + kChunkHeadSize;
            chunk.payloadSize = length;
        } else {
            chunk.timeStamp = GetU64BE(buf + at + kChunkHeadSize);
            m_lastTimeStamp = chunk.timeStamp;
            chunk.payload = buf + at + kChunkHeadSize + 8;
            chunk.payloadSize = length - 8;
        }
        sink(chunk);
        at += kChunkHeadSize + length;
    }
    // Only the bytes before at are dropped; a partial chunk or a possible tag start is kept.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace qln
