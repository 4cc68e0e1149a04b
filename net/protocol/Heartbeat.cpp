/*
 * Decodes and builds the status packets of a heartbeat link, builds the PC's fixed reply, and
 * frames a heartbeat receive into packets. WalkHeartbeat uses only each header's length to cut the
 * bytes into packet ranges and hand them to callbacks. ParseStatus reads such a range at fixed
 * offsets after the 12-byte header. EncodeStatus writes the same offsets, so the two stay in step
 * through the shared constants.
 */
#include "protocol/Heartbeat.h"

#include <algorithm>
#include <cstring>

#include "protocol/ByteOrder.h"
#include "protocol/PacketHeader.h"

namespace qln {

namespace {

// Offsets count from the first header byte. The side-data flag at 40 lies inside the 44-byte
// minimum packet.
constexpr size_t kValueOffset = 12;
constexpr size_t kAlarmWordOffset = 16;
constexpr size_t kTextOffset = 18;
constexpr size_t kSideFlagOffset = 40;

} // namespace

bool ParseStatus(const uint8_t *data, size_t size, StatusPacket &out)
{
    PacketHeader h;
    // A stated length above the bytes given is rejected rather than read past; e.g. length 50 with
    // size 48 fails.
    if (!ReadHeader(data, size, h) || h.length < kHeaderSize || h.length > size)
        return false;
    // From here size is the packet's own length, so bytes of a following packet are never read as
    // fields.
    size = h.length;
    out = StatusPacket{};
    out.letter = h.sub;
    // Each field is filled only when the packet reaches past its end, so a 12-byte packet yields
    // only the letter. value is copied in stored byte order, not swapped.
    if (size >= kValueOffset + 4)
        std::memcpy(&out.value, data + kValueOffset, 4);
    if (size >= kAlarmWordOffset + 2)
        out.alarmWord = GetU16BE(data + kAlarmWordOffset);
    if (size >= kTextOffset + 2)
        out.decoderPort = GetU16BE(data + kTextOffset);
    // The decoder port and the name both start at byte 18, so both are filled whatever the letter.
    if (size > kTextOffset) {
        char name[kStatusNameCapacity];
        CopyBoundedText(name, sizeof name, data + kTextOffset, size - kTextOffset);
        out.fileName = name;
    }
    // Side data needs more than 44 bytes and a flag byte of exactly 1. The pointer aims into data,
    // so it lives only as long as that buffer.
    if (size > kStatusMinSize && data[kSideFlagOffset] == 1) {
        out.sideData = data + kStatusMinSize;
        out.sideDataSize = size - kStatusMinSize;
    }
    return true;
}

Packet EncodeStatus(uint16_t sequence, uint8_t letter, uint32_t value, uint16_t alarmWord,
                    const std::string &portOrName, uint16_t decoderPort, const uint8_t *sideData,
                    size_t sideDataSize)
{
    // Zero fill leaves every unset field zero, including the flag at 40 and the name's terminator.
    Packet p(kStatusMinSize + sideDataSize, 0);
    WriteHeader(p.data(), sequence, static_cast<uint16_t>(p.size()), kMasterStatus, letter);
    std::memcpy(p.data() + kValueOffset, &value, 4);
    PutU16BE(p.data() + kAlarmWordOffset, alarmWord);
    if (letter == kStatusDecoderPort) {
        PutU16BE(p.data() + kTextOffset, decoderPort);
    } else if (!portOrName.empty()) {
        // The name runs past byte 40 when long; the side-data flag is set after it.
        const size_t room = kSideFlagOffset - kTextOffset - 1;
        // room is 40 - 18 - 1 = 21, so a 30-character name keeps its first 21 bytes and never
        // reaches the flag byte.
        std::memcpy(p.data() + kTextOffset, portOrName.data(), std::min(portOrName.size(), room));
    }
    if (sideDataSize) {
        p[kSideFlagOffset] = 1;
        std::memcpy(p.data() + kStatusMinSize, sideData, sideDataSize);
    }
    return p;
}

Packet EncodeHeartbeatReply()
{
    Packet p(kHeartbeatReplySize, 0);
    // Only the length at bytes 4-5 is set. Without WriteHeader, bytes 0 and 6-11 stay zero.
    PutU16BE(p.data() + 4, kHeartbeatReplySize);
    return p;
}

size_t WalkHeartbeat(const uint8_t *data, size_t size,
                     const std::function<void(const uint8_t *, size_t)> &stray,
                     const std::function<void(const uint8_t *, size_t)> &status)
{
    size_t at = 0;
    while (at < size) {
        PacketHeader h;
        if (!ReadHeader(data + at, size - at, h))
            return at; // the header is not complete yet
        // A length under 12 could not move at forward, so the rest is reported consumed and so
        // discarded.
        if (h.length < kHeaderSize)
            return size;
        const size_t end = at + h.length;
        // The consumed count stops at this packet's start, so the caller keeps it for the next
        // receive.
        if (end > size)
            return at;
        // Only the packet that ends the data counts as status; every earlier one goes to stray.
        if (end < size) {
            stray(data + at, h.length);
            at = end;
            continue;
        }
        if (h.master == kMasterStatus)
            status(data + at, h.length);
        // The last packet ends exactly at size, so everything is consumed even when its master
        // command is not status.
        return size;
    }
    return at;
}

} // namespace qln
