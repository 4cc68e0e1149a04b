/*
 * Writes and reads the 16-byte little-endian MediaFrame header, and turns tags into printable
 * names.
 */
#include "recording/MediaFrame.h"

#include "recording/ByteOrder.h"

void WriteMediaFrameHeader(uint8_t *out, FrameType tag, uint32_t payloadSize, int64_t timestampUs)
{
    PutLe32(out, tag);
    // The length field counts the payload plus 8: a 100-byte payload stores 108.
    PutLe32(out + 4, payloadSize + 8);
    PutLe64(out + 8, static_cast<uint64_t>(timestampUs));
}

bool ReadMediaFrameHeader(const uint8_t *data, size_t size, MediaFrameHeader *out)
{
    if (!data || size < kMediaFrameHeaderSize) return false;
    MediaFrameHeader h;
    h.tag = GetLe32(data);
    h.length = GetLe32(data + 4);
    h.timestampUs = static_cast<int64_t>(GetLe64(data + 8));
    if (h.length < 8) return false;
    *out = h;
    return true;
}

void FrameTypeName(FrameType tag, char out[5])
{
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        // Bytes outside printable ASCII become '?', so the result is always four characters and a
        // terminator.
        out[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    out[4] = '\0';
}
