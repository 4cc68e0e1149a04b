// Binary resources embedded in the library (the bitmap fonts), found by type and
// number as the library's own resource table lists them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ql {

struct ResourceEntry {
    const char *type;
    int id;
    const uint8_t *data;
    size_t size;
};

// The table is generated at build time.
extern const ResourceEntry kResourceTable[];
extern const size_t kResourceCount;

// The resource, or null when the library holds none of that type and number.
const ResourceEntry *FindResource(const char *type, int id);

} // namespace ql
