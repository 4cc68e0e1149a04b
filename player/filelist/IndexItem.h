// One recording as the decoder library lists it (QL_ShowIndexList): the bytes the
// per-item function receives, read into plain fields.
#ifndef ORX_PLAYER_FILELIST_INDEXITEM_H
#define ORX_PLAYER_FILELIST_INDEXITEM_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace orx::player {

// Where the player reads the fields of an item record. Multi-byte values are
// little-endian and unaligned.
inline constexpr size_t kIndexItemPathOffset = 34;
inline constexpr size_t kIndexItemPathMax = 259; // characters, without the terminator
inline constexpr size_t kIndexItemStartOffset = 318;
inline constexpr size_t kIndexItemEndOffset = 322;
inline constexpr size_t kIndexItemKindOffset = 333;
// The smallest record that holds every field read.
inline constexpr size_t kIndexItemMinSize = kIndexItemKindOffset + 1;

struct IndexItem {
    std::string path;   // at most kIndexItemPathMax characters
    uint32_t start = 0; // seconds since 1970; also the item number in the library
    uint32_t end = 0;   // seconds since 1970
    uint8_t kind = 0;   // 0/1 normal, 2 alarm, 3 and up the alarm type
};

// Reads an item record of `size` bytes. The path ends at its terminator, at
// kIndexItemPathMax characters or at the record's end, whichever comes first.
// False (and *item unchanged) for a null record or one shorter than
// kIndexItemMinSize.
bool ParseIndexItem(const uint8_t *bytes, size_t size, IndexItem *item);

} // namespace orx::player

#endif
