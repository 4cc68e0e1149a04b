/*
 * Packs and parses the header and records of the index file at fixed offsets: magic at 0, status
 * at 4, seven 32-bit fields from 5, kind at 33, a 260-byte path at 34 and a 24-byte name at 294,
 * so 294 + 24 = 318. Strings are zero-padded on write and read up to their first zero.
 */
#include "playback/IndexRecord.h"

#include "recording/ByteOrder.h"

#include <cstring>

namespace {

constexpr size_t kPathOffset = 34;
constexpr size_t kNameOffset = 294;

void putString(uint8_t *field, size_t fieldSize, const std::string &text)
{
    std::memset(field, 0, fieldSize);
    // At most fieldSize - 1 bytes are copied, so the field always keeps a terminating zero; longer
    // text is cut.
    std::memcpy(field, text.data(), text.size() < fieldSize ? text.size() : fieldSize - 1);
}

std::string getString(const uint8_t *field, size_t fieldSize)
{
    const void *end = std::memchr(field, 0, fieldSize);
    // With no zero in the field, the whole field is taken.
    const size_t n = end ? static_cast<size_t>(static_cast<const uint8_t *>(end) - field) : fieldSize;
    return std::string(reinterpret_cast<const char *>(field), n);
}

} // namespace

void PackIndexHeader(uint8_t out[kIndexHeaderSize])
{
    // The same six bytes are written at offsets 33 and 39.
    static const uint8_t kDate[6] = {8, 1, 1, 0, 0, 0};
    std::memset(out, 0, kIndexHeaderSize);
    PutLe32(out, kIndexHeaderMagic);
    out[32] = 1;
    std::memcpy(out + 33, kDate, 6);
    std::memcpy(out + 39, kDate, 6);
    PutLe16(out + 50, 0x1010);
}

void PackIndexRecord(const IndexRecord &r, uint8_t out[kIndexRecordSize])
{
    std::memset(out, 0, kIndexRecordSize);
    PutLe32(out, r.magic);
    out[4] = r.status;
    const int32_t fields[7] = {r.year, r.month, r.day, r.hour, r.minute, r.second, r.length};
    for (int i = 0; i < 7; ++i) PutLe32(out + 5 + 4 * i, static_cast<uint32_t>(fields[i]));
    out[33] = r.kind;
    putString(out + kPathOffset, kIndexPathField, r.path);
    putString(out + kNameOffset, kIndexNameField, r.name);
}

bool ParseIndexRecord(const uint8_t *data, size_t size, IndexRecord *out)
{
    if (!data || size < kIndexRecordSize) return false;
    IndexRecord r;
    r.magic = GetLe32(data);
    r.status = data[4];
    int32_t *fields[7] = {&r.year, &r.month, &r.day, &r.hour, &r.minute, &r.second, &r.length};
    for (int i = 0; i < 7; ++i) *fields[i] = static_cast<int32_t>(GetLe32(data + 5 + 4 * i));
    r.kind = data[33];
    r.path = getString(data + kPathOffset, kIndexPathField);
    r.name = getString(data + kNameOffset, kIndexNameField);
    *out = std::move(r);
    return true;
}

bool IsLiveIndexRecord(const IndexRecord &record)
{
    return record.magic == kIndexRecordMagic && record.status != kIndexRecordDeleted;
}

bool IsIndexFileSize(uint64_t size)
{
    // For example, 100 bytes (no records) and 736 bytes (two records) pass; 99 or 101 bytes fail.
    return size >= kIndexHeaderSize && (size - kIndexHeaderSize) % kIndexRecordSize == 0;
}
