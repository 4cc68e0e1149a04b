/*
 * Parses a whole index file. After checking that the size is a header plus whole records, it walks
 * each record slot, keeps the live ones with their slot numbers, and counts the rest as skipped.
 */
#include "playback/IndexFile.h"

namespace ql::index {

bool ParseIndexFile(const uint8_t *data, size_t size, ParsedIndex *out)
{
    *out = ParsedIndex{};
    if (!IsIndexFileSize(size) || (size > 0 && !data))
        return false;
    const size_t count = (size - kIndexHeaderSize) / kIndexRecordSize;
    for (size_t i = 0; i < count; ++i) {
        IndexRecord r;
        if (!ParseIndexRecord(data + kIndexHeaderSize + i * kIndexRecordSize, kIndexRecordSize, &r) ||
            !IsLiveIndexRecord(r)) {
            ++out->skipped;
            continue;
        }
        out->records.push_back(std::move(r));
        out->positions.push_back(i);
    }
    return true;
}

} // namespace ql::index
