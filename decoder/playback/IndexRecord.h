// The byte layout of "index0.conf": a 100-byte header and packed 318-byte records,
// little-endian. Pure functions over bytes; no file access.
#ifndef ORX_PLAYBACK_INDEX_RECORD_H
#define ORX_PLAYBACK_INDEX_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kIndexHeaderSize = 100;
constexpr size_t kIndexRecordSize = 318;
constexpr uint32_t kIndexHeaderMagic = 0x12345678;
constexpr uint32_t kIndexRecordMagic = 0x87654321;
constexpr uint8_t kIndexRecordDeleted = 'Z';
constexpr size_t kIndexPathField = 260; // bytes, terminator included
constexpr size_t kIndexNameField = 24;

struct IndexRecord {
    uint32_t magic = kIndexRecordMagic;
    uint8_t status = 0;
    int32_t year = 2000, month = 1, day = 1;
    int32_t hour = 0, minute = 0, second = 0;
    int32_t length = 0; // seconds
    uint8_t kind = 0;
    std::string path; // as written by the recorder ("/sd/YYYY-MM-DD/F...")
    std::string name; // last path component
};

// The header as the library writes it.
void PackIndexHeader(uint8_t out[kIndexHeaderSize]);
// A record; path and name are cut to their fields, always zero-terminated.
void PackIndexRecord(const IndexRecord &record, uint8_t out[kIndexRecordSize]);
// Reads one record from at least kIndexRecordSize bytes; strings are read up to their
// field's end. False when fewer bytes are given.
bool ParseIndexRecord(const uint8_t *data, size_t size, IndexRecord *out);
// A record that counts: right magic and not deleted.
bool IsLiveIndexRecord(const IndexRecord &record);
// An index file has a header and a whole number of records.
bool IsIndexFileSize(uint64_t size);

#endif
