// The simple index object: for each time interval, the packet where the last
// key frame at or before that time begins. Parsing and building, no I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.h"
#include "guids.h"

namespace asf {

struct SimpleIndex {
    uint64_t intervalHns = 0; // 100 ns units
    uint32_t maxPacketCount = 0;
    struct Entry {
        uint32_t packet;
        uint16_t packetCount;
    };
    std::vector<Entry> entries;
};

// Parses a whole simple index object (from its GUID); false when malformed.
bool parseSimpleIndex(ByteSpan bytes, SimpleIndex &out);
// Appends the object for fileId to out.
void writeSimpleIndex(ByteWriter &out, const Guid &fileId, const SimpleIndex &index);

} // namespace asf
