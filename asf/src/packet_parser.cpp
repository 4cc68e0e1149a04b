#include "packet_parser.h"

namespace asf {
namespace {

// Reads one payload header; the caller has checked nothing beyond the reader's span.
void readPayloadHeader(ByteReader &r, uint8_t propertyFlags, uint32_t sendTimeMs, Payload &p)
{
    const uint8_t streamByte = r.u8();
    p.stream = streamByte & 0x7F;
    p.key = (streamByte & 0x80) != 0;
    p.objectNumber = r.sized(propertyFlags >> 4);
    p.offset = r.sized(propertyFlags >> 2);
    const uint32_t replicated = r.sized(propertyFlags);
    if (replicated == 1) {
        // Compressed: the offset field carries the presentation time.
        p.compressed = true;
        p.presentationMs = p.offset;
        p.offset = 0;
        p.timeDelta = r.u8();
    } else if (replicated >= 8) {
        p.objectSize = r.u32();
        p.presentationMs = r.u32();
        r.skip(replicated - 8);
    } else {
        r.skip(replicated);
        p.presentationMs = sendTimeMs;
    }
}

} // namespace

bool parsePacket(ByteSpan bytes, Packet &out)
{
    out.payloads.clear();
    ByteReader r(bytes);
    uint8_t flags = r.u8();
    if (flags & 0x80) {
        // Error correction data: its length is in the low four bits.
        if (flags & 0x60) return false;
        r.skip(flags & 0x0F);
        flags = r.u8();
        if (flags & 0x80) return false;
    }
    const uint8_t propertyFlags = r.u8();
    const uint32_t packetLength = r.sized(flags >> 5);
    r.sized(flags >> 1); // sequence
    const uint32_t padding = r.sized(flags >> 3);
    out.sendTimeMs = r.u32();
    out.durationMs = r.u16();
    if (!r.ok()) return false;

    // The payloads end at the stated packet length (the rest is padding), less the padding.
    size_t end = bytes.size;
    if ((flags >> 5) & 3) {
        if (packetLength > end || packetLength < r.pos()) return false;
        end = packetLength;
    }
    if (padding > end - r.pos()) return false;
    end -= padding;
    ByteReader body(r.here(), end - r.pos());

    if (!(flags & 1)) {
        Payload p;
        readPayloadHeader(body, propertyFlags, out.sendTimeMs, p);
        if (!body.ok()) return false;
        p.data = body.take(body.remaining());
        if (p.data.size == 0) return false;
        out.payloads.push_back(p);
        return true;
    }

    const uint8_t payloadFlags = body.u8();
    const unsigned count = payloadFlags & 0x3F;
    const unsigned lengthType = payloadFlags >> 6;
    if (!body.ok() || count == 0 || lengthType == 0) return false;
    for (unsigned i = 0; i < count; ++i) {
        Payload p;
        p.ordinal = static_cast<uint16_t>(i);
        readPayloadHeader(body, propertyFlags, out.sendTimeMs, p);
        const uint32_t length = body.sized(lengthType);
        p.data = body.take(length);
        if (!body.ok()) return false;
        if (length > 0) out.payloads.push_back(p);
    }
    return true;
}

} // namespace asf
