/*
 * Reads and writes command-link responses. A return code is 16 bytes, with its big-endian code
 * after the header. A search page has its count at byte 16 and 108-byte records from byte 20. Each
 * record is a big-endian name length, a kFileNameSize-byte name field and a big-endian size, at
 * the offsets both directions share.
 */
#include "protocol/Responses.h"

#include <algorithm>
#include <cstring>

#include "protocol/ByteOrder.h"
#include "protocol/PacketHeader.h"

namespace qln {

uint32_t ResponseCode(const uint8_t *data, size_t size)
{
    // Any other size returns 0, e.g. a 20-byte page.
    return size == kReturnCodeSize ? GetU32BE(data + 12) : 0;
}

std::vector<RemoteRecord> ParseRecordList(const uint8_t *data, size_t size)
{
    std::vector<RemoteRecord> records;
    if (size < kRecordListHeadSize)
        return records;
    const uint32_t count = GetU32BE(data + 16);
    // A count of 0 or above 50 yields an empty list even when record bytes follow.
    if (count < 1 || count > kMaxRecordsPerPage)
        return records;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = kRecordListHeadSize + i * kRecordSize;
        // On a short page, reading stops at the first record that overruns; earlier records are
        // kept.
        if (at + kRecordSize > size)
            break;
        const uint32_t stated = GetU32BE(data + at);
        // The stated length is capped at kFileNameSize - 1, and strnlen also stops at a zero, so
        // the shorter of the two wins.
        const size_t length = std::min<size_t>(stated, kFileNameSize - 1);
        const uint8_t *name = data + at + 4;
        RemoteRecord r;
        r.name.assign(reinterpret_cast<const char *>(name), strnlen(reinterpret_cast<const char *>(name), length));
        r.size = GetU32BE(data + at + 4 + kFileNameSize);
        records.push_back(std::move(r));
    }
    return records;
}

Packet EncodeReturnCode(uint16_t sequence, uint8_t master, uint8_t sub, uint32_t code)
{
    Packet p(kReturnCodeSize, 0);
    WriteHeader(p.data(), sequence, kReturnCodeSize, master, sub);
    PutU32BE(p.data() + 12, code);
    return p;
}

Packet EncodeRecordList(uint16_t sequence, const std::vector<RemoteRecord> &records)
{
    // Records past the 50th are not encoded.
    const size_t count = std::min<size_t>(records.size(), kMaxRecordsPerPage);
    Packet p(kRecordListHeadSize + count * kRecordSize, 0);
    // The largest page is 20 + 50 * 108 = 5420 bytes, so the length fits 16 bits.
    WriteHeader(p.data(), sequence, static_cast<uint16_t>(p.size()), kMasterSearch, kSubNextPage);
    PutU32BE(p.data() + 16, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        uint8_t *at = p.data() + kRecordListHeadSize + i * kRecordSize;
        const size_t length = std::min(records[i].name.size(), kFileNameSize - 1);
        PutU32BE(at, static_cast<uint32_t>(length));
        std::memcpy(at + 4, records[i].name.data(), length);
        PutU32BE(at + 4 + kFileNameSize, records[i].size);
    }
    return p;
}

} // namespace qln
