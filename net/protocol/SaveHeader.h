// The 512-byte header at the start of a live stream saved in native mode: the
// recording header layout with the fields this library fills.
#ifndef QLN_PROTOCOL_SAVEHEADER_H
#define QLN_PROTOCOL_SAVEHEADER_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace qln {

constexpr size_t kSaveHeaderSize = 512;

struct SaveTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

using SaveHeader = std::array<uint8_t, kSaveHeaderSize>;

SaveHeader EncodeSaveHeader(const SaveTime &start, const SaveTime &end);
// The local time now.
SaveTime LocalSaveTime();

} // namespace qln

#endif
