// Responses on the command link: the 16-byte return code and the record list
// of a search page.
#ifndef QLN_PROTOCOL_RESPONSES_H
#define QLN_PROTOCOL_RESPONSES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Commands.h"

namespace qln {

constexpr size_t kReturnCodeSize = 16;
constexpr size_t kRecordSize = 108;
constexpr size_t kRecordListHeadSize = 20;
constexpr uint32_t kMaxRecordsPerPage = 50;

// The code of a 16-byte response; other sizes carry data and count as 0.
uint32_t ResponseCode(const uint8_t *data, size_t size);

struct RemoteRecord {
    std::string name; // at most 99 characters
    uint32_t size = 0;
};

// Reads a page of records. A count outside 1 to 50 gives none; only records
// lying wholly inside size are read, names cut to 99 characters.
std::vector<RemoteRecord> ParseRecordList(const uint8_t *data, size_t size);

// The device side.
Packet EncodeReturnCode(uint16_t sequence, uint8_t master, uint8_t sub, uint32_t code);
Packet EncodeRecordList(uint16_t sequence, const std::vector<RemoteRecord> &records);

} // namespace qln

#endif
