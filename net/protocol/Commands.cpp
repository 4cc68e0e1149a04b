/*
 * Builds the fixed-size command packets the PC sends on a command link, and parses them back into
 * a Command on the device side. Each Encode function starts from a zero-filled packet made by
 * Start, whose header carries the sequence, total length and master/sub codes. It then writes body
 * fields at fixed offsets, big-endian by default, with memcpy where host bytes go out unchanged.
 * ParseCommand reverses this per master code and checks the declared length against each layout
 * before reading. Addresses pass through PutAddress and GetAddress, which store the four bytes
 * reversed.
 */
#include "protocol/Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "protocol/ByteOrder.h"
#include "protocol/PacketHeader.h"

namespace qln {

namespace {

constexpr uint8_t kStreamConstant = 12;  // byte 20 of 3/1, 5/5 and 6/8
constexpr uint32_t kFileConstant = 100;  // byte 28 of 5/5 and 6/8

Packet Start(uint16_t sequence, size_t length, uint8_t master, uint8_t sub)
{
    // The zero fill means every byte not written stays 0, which covers the reserved fields and the
    // tail of each name field.
    Packet p(length, 0);
    WriteHeader(p.data(), sequence, static_cast<uint16_t>(length), master, sub);
    return p;
}

void PutName(uint8_t *field, const std::string &name)
{
    // At most 99 bytes go into the 100-byte field, so the last byte keeps its zero from Start and
    // the name is always terminated; a 120-character name is cut to 99.
    std::memcpy(field, name.data(), std::min(name.size(), kFileNameSize - 1));
}

void PutCriteria(uint8_t *body, const SearchCriteria &c)
{
    body[0] = c.record_type;
    body[1] = c.per_page;
    // The host-order year is sent big-endian; the cast keeps the bit pattern of a negative year.
    PutU32BE(body + 4, static_cast<uint32_t>(c.start_year));
    body[8] = c.start_month;
    body[9] = c.start_day;
    body[10] = c.start_hour;
    body[11] = c.start_minute;
    PutU32BE(body + 12, static_cast<uint32_t>(c.end_year));
    body[16] = c.end_month;
    body[17] = c.end_day;
    body[18] = c.end_hour;
    body[19] = c.end_minute;
}

void GetCriteria(const uint8_t *body, SearchCriteria &c)
{
    c.record_type = body[0];
    c.per_page = body[1];
    c.start_year = static_cast<int32_t>(GetU32BE(body + 4));
    c.start_month = body[8];
    c.start_day = body[9];
    c.start_hour = body[10];
    c.start_minute = body[11];
    c.end_year = static_cast<int32_t>(GetU32BE(body + 12));
    c.end_month = body[16];
    c.end_day = body[17];
    c.end_hour = body[18];
    c.end_minute = body[19];
}

} // namespace

bool PutAddress(uint8_t *out, const std::string &dotted)
{
    unsigned a, b, c, d;
    char tail;
    std::memset(out, 0, 4);
    if (std::sscanf(dotted.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255)
        return false;
    out[0] = static_cast<uint8_t>(d);
    out[1] = static_cast<uint8_t>(c);
    out[2] = static_cast<uint8_t>(b);
    out[3] = static_cast<uint8_t>(a);
    return true;
}

std::string GetAddress(const uint8_t *in)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", in[3], in[2], in[1], in[0]);
    return text;
}

Packet EncodeOpenStream(uint16_t sequence, uint8_t sub, const std::string &address, uint16_t port, uint8_t channel,
                        uint16_t streamParameter)
{
    Packet p = Start(sequence, 28, kMasterStream, sub);
    // The result of PutAddress is not checked, so address text that does not parse is sent as four
    // zero bytes.
    PutAddress(p.data() + 12, address);
    PutU16BE(p.data() + 16, port);
    p[20] = kStreamConstant;
    p[21] = channel;
    PutU16BE(p.data() + 22, streamParameter);
    return p;
}

Packet EncodeCloseStream(uint16_t sequence, uint8_t channel)
{
    Packet p = Start(sequence, 16, kMasterStream, kSubCloseStream);
    p[12] = channel;
    return p;
}

Packet EncodeSearch(uint16_t sequence, uint8_t sub, const SearchCriteria &criteria)
{
    Packet p = Start(sequence, 32, kMasterSearch, sub);
    PutCriteria(p.data() + 12, criteria);
    return p;
}

Packet EncodeStartFile(uint16_t sequence, uint8_t master, uint8_t sub, const std::string &address, uint16_t port,
                       uint8_t channel, uint32_t offset, const std::string &name)
{
    Packet p = Start(sequence, 136, master, sub);
    PutAddress(p.data() + 12, address);
    PutU16BE(p.data() + 16, port);
    p[20] = kStreamConstant;
    p[21] = channel;
    // The fields line up as the constant at 28, the offset at 32 and the 100-byte name at 36,
    // which ends exactly at 136.
    PutU32BE(p.data() + 28, kFileConstant);
    PutU32BE(p.data() + 32, offset);
    PutName(p.data() + 36, name);
    return p;
}

Packet EncodeStopFile(uint16_t sequence, uint8_t master, uint8_t sub, uint8_t channel, const std::string &name)
{
    Packet p = Start(sequence, 124, master, sub);
    p[12] = channel;
    // The length field at 16 holds the same cut length that PutName copies, and the name runs from
    // 24 to 124.
    const size_t length = std::min(name.size(), kFileNameSize - 1);
    PutU16BE(p.data() + 16, static_cast<uint16_t>(length));
    PutName(p.data() + 24, name);
    return p;
}

Packet EncodeControl(uint16_t sequence, int type, const ControlParams &params)
{
    // With type 1 the sub is 0x70 (kSubControlFirst), and with type 14 it is 0x7D.
    Packet p = Start(sequence, 28, kMasterControl, static_cast<uint8_t>(0x6F + type));
    PutU32BE(p.data() + 12, 16);
    PutU32BE(p.data() + 16, params.word[1]);
    std::memcpy(p.data() + 20, &params.word[2], 4);
    std::memcpy(p.data() + 24, &params.word[3], 4);
    return p;
}

bool ParseCommand(const uint8_t *data, size_t size, Command &out)
{
    PacketHeader h;
    // A declared length below the header size, or beyond the bytes received, is refused. Narrowing
    // size to that length means trailing bytes are ignored and each later size check uses the
    // declared length.
    if (!ReadHeader(data, size, h) || h.length < kHeaderSize || h.length > size)
        return false;
    size = h.length;
    // The reset keeps fields from an earlier parse out of this result.
    out = Command{};
    out.sequence = h.sequence;
    out.master = h.master;
    out.sub = h.sub;
    char name[kFileNameSize];
    switch (h.master) {
    case kMasterStream:
        if (h.sub == kSubCloseStream) {
            if (size < 16)
                return false;
            out.channel = data[12];
            return true;
        }
        // Every stream sub other than close, including the alarm sub 3/7, is read with the 28-byte
        // open layout.
        if (size < 28)
            return false;
        out.address = GetAddress(data + 12);
        out.port = GetU16BE(data + 16);
        out.channel = data[21];
        out.streamParameter = GetU16BE(data + 22);
        return true;
    case kMasterSearch:
        if (size < 32)
            return false;
        GetCriteria(data + 12, out.criteria);
        return true;
    case kMasterPlayback:
    case kMasterDownload:
        if (h.sub == kSubStartPlayback || h.sub == kSubStartDownload) {
            if (size < 136)
                return false;
            out.address = GetAddress(data + 12);
            out.port = GetU16BE(data + 16);
            out.channel = data[21];
            out.offset = GetU32BE(data + 32);
            CopyBoundedText(name, sizeof name, data + 36, kFileNameSize);
        } else {
            if (size < 124)
                return false;
            out.channel = data[12];
            // The bounded copy stops at the first NUL or after 99 bytes, so a field with no NUL
            // still yields a terminated name.
            CopyBoundedText(name, sizeof name, data + 24, kFileNameSize);
        }
        out.name = name;
        return true;
    case kMasterControl:
        if (size < 28)
            return false;
        // The word at 12 is not read. controlWords[0] gets the big-endian word[1] from the PC
        // side, and the next two get the raw bytes.
        out.controlWords[0] = GetU32BE(data + 16);
        std::memcpy(&out.controlWords[1], data + 20, 4);
        std::memcpy(&out.controlWords[2], data + 24, 4);
        return true;
    default:
        // Unknown masters, including kMasterStatus, are accepted with only the header fields
        // filled in.
        return true;
    }
}

} // namespace qln
