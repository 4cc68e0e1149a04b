// Parsing of one ASF data packet into its payloads. Pure function over bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.h"

namespace asf {

struct Payload {
    uint8_t stream = 0;
    bool key = false;
    uint16_t ordinal = 0;         // place in the packet, from 0
    uint32_t objectNumber = 0;
    uint32_t offset = 0;          // offset of these bytes in the media object
    uint32_t objectSize = 0;      // 0: unknown, the payload is a whole object
    uint32_t presentationMs = 0;  // preroll included, as stored
    bool compressed = false;      // data holds sub-payloads (a size byte, then the bytes)
    uint8_t timeDelta = 0;        // between sub-payloads of a compressed payload
    ByteSpan data;
};

struct Packet {
    uint32_t sendTimeMs = 0;
    uint16_t durationMs = 0;
    std::vector<Payload> payloads;
};

// Parses a packet of the file's fixed packet size. Returns false when the
// packet is malformed; out.payloads then holds the payloads parsed before the
// damage (each of them lies wholly inside the packet).
bool parsePacket(ByteSpan bytes, Packet &out);

} // namespace asf
