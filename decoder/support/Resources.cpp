/*
 * Finds a resource by a linear scan of the generated table, returning the first entry whose number
 * and type string both match.
 */
#include "support/Resources.h"

#include <cstring>

namespace ql {

const ResourceEntry *FindResource(const char *type, int id)
{
    for (size_t i = 0; i < kResourceCount; ++i) {
        const ResourceEntry &entry = kResourceTable[i];
        if (entry.id == id && std::strcmp(entry.type, type) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace ql
