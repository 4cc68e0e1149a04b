// A whole "index0.conf" held in memory: the header and the records that count.
// A pure function over bytes, so any file (or fuzzer input) is checked the same.
#pragma once

#include "playback/IndexRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ql::index {

struct ParsedIndex {
    std::vector<IndexRecord> records; // live records, in file order
    std::vector<size_t> positions;    // the record number of each in the file
    size_t skipped = 0;               // records with a wrong magic or deleted
};

// False when size is not a header plus whole records (the file is no index).
bool ParseIndexFile(const uint8_t *data, size_t size, ParsedIndex *out);

} // namespace ql::index
