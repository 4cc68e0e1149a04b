/*
 * Reads the fields of one library item record at fixed offsets. The static_asserts fail the build
 * if these offsets stop matching the library header's.
 */
#include "IndexItem.h"

#include "QUOLAN_Decoder.h"

#include <algorithm>
#include <cstring>

namespace orx::player {

static_assert(kIndexItemPathOffset == QL_INDEX_ITEM_PATH, "path offset of the library's item record");
static_assert(kIndexItemStartOffset == QL_INDEX_ITEM_START, "start offset of the library's item record");
static_assert(kIndexItemEndOffset == QL_INDEX_ITEM_END, "end offset of the library's item record");
static_assert(kIndexItemKindOffset == QL_INDEX_ITEM_KIND, "kind offset of the library's item record");
static_assert(kIndexItemMinSize <= QL_INDEX_ITEM_SIZE, "the library delivers every field read");

namespace {

// Builds the value from single bytes, so neither alignment nor the host's byte order matters.
uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool ParseIndexItem(const uint8_t *bytes, size_t size, IndexItem *item)
{
    if (!bytes || !item || size < kIndexItemMinSize) return false;
    const char *path = reinterpret_cast<const char *>(bytes + kIndexItemPathOffset);
    // Since size is at least kIndexItemMinSize, the subtraction cannot wrap, and the terminator
    // search stays within the record.
    const size_t room = std::min(kIndexItemPathMax, size - kIndexItemPathOffset);
    const void *zero = std::memchr(path, 0, room);
    // Without a terminator in range, the path is cut at `room` characters.
    const size_t length = zero ? static_cast<size_t>(static_cast<const char *>(zero) - path) : room;
    item->path.assign(path, length);
    item->start = le32(bytes + kIndexItemStartOffset);
    item->end = le32(bytes + kIndexItemEndOffset);
    item->kind = bytes[kIndexItemKindOffset];
    return true;
}

} // namespace orx::player
