// The 12-byte header in front of every command, response and status packet, and
// the process-wide sequence numbers that commands carry.
#ifndef QLN_PROTOCOL_PACKETHEADER_H
#define QLN_PROTOCOL_PACKETHEADER_H

#include <cstddef>
#include <cstdint>

namespace qln {

constexpr size_t kHeaderSize = 12;

struct PacketHeader {
    uint16_t sequence = 0;
    uint16_t length = 0; // whole packet, header included
    uint8_t master = 0;
    uint8_t sub = 0;
};

// Writes the header; a length of 0 is written as 12.
void WriteHeader(uint8_t *out, uint16_t sequence, uint16_t length, uint8_t master, uint8_t sub);
// Reads a header from at least kHeaderSize bytes; false when fewer are given.
bool ReadHeader(const uint8_t *data, size_t size, PacketHeader &header);

// Sequence numbers run 0x8000 to 0xFFFE and wrap back to 0x8000; 0xFFFF is
// never handed out. One counter serves the whole process.
uint16_t NextSequence();
// Sets the next number to be handed out (tests start next to the wrap).
void SetNextSequence(uint16_t next);

} // namespace qln

#endif
