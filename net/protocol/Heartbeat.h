// Status packets on the heartbeat link, the PC's reply, and the walk over a
// receive that may hold several packets.
#ifndef QLN_PROTOCOL_HEARTBEAT_H
#define QLN_PROTOCOL_HEARTBEAT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "protocol/Commands.h"

namespace qln {

constexpr size_t kStatusMinSize = 44;     // the walk advances at least this far
constexpr size_t kHeartbeatReplySize = 16;
constexpr size_t kStatusNameCapacity = 100; // file names at byte 18, terminator included

enum : uint8_t {
    kStatusFirstLetter = 'P', kStatusLastLetter = 'V',
    kStatusPlaybackEnd = 0x60,
    kStatusDecoderPort = 'a',
    kStatusAlarmB = 'b', kStatusAlarmC = 'c',
    kStatusDownloadEnd = 'd',
};

struct StatusPacket {
    uint8_t letter = 0;
    uint32_t value = 0;         // bytes 12-15 as stored: byte i is channel i's letter
    uint16_t alarmWord = 0;     // 'b', 'c'
    uint16_t decoderPort = 0;   // 'a'
    std::string fileName;       // 0x60, 'd'; bounded and terminated
    const uint8_t *sideData = nullptr; // byte 40 == 1 and longer than 44 bytes
    size_t sideDataSize = 0;
};

// Reads a whole status packet (length from its header, at most size bytes).
bool ParseStatus(const uint8_t *data, size_t size, StatusPacket &out);

// The device side: a status packet of at least 44 bytes, side data appended.
Packet EncodeStatus(uint16_t sequence, uint8_t letter, uint32_t value, uint16_t alarmWord,
                    const std::string &portOrName, uint16_t decoderPort, const uint8_t *sideData,
                    size_t sideDataSize);
// The PC's reply: 16 bytes, zero but the length field.
Packet EncodeHeartbeatReply();

// Walks the bytes of one or more receives on a heartbeat link. Every packet
// that is followed by more bytes goes to stray (the device answered a command
// on the wrong link); the packet that ends the data goes to status when its
// master command is 2. A packet that is not yet complete stops the walk and
// waits; a length under 12 ends it, discarding the rest. Returns the bytes
// consumed.
size_t WalkHeartbeat(const uint8_t *data, size_t size,
                     const std::function<void(const uint8_t *, size_t)> &stray,
                     const std::function<void(const uint8_t *, size_t)> &status);

} // namespace qln

#endif
