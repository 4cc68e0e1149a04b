// The file the background index job writes, and the search it makes in the
// blocks of an older recording. Pure functions over bytes.
//
// File: a 64-byte header (earliest start and latest end as PlayTime records,
// full years), then one 66-byte entry per key frame found, then the four bytes
// FF FF FF EF (0xEFFFFFFF little-endian). Entry, little-endian:
//   0  u8   file number (0-8, in the order the files were given)
//   1  u8   channel digit of the tag
//   2  u32  tag
//   6  u64  offset of the frame in its file
//   14 32   the frame's clock as a PlayTime record (full year)
//   46 i64  the same clock in seconds since 1970
//   54 12   zero
#pragma once

#include "recording/PlayTime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ql::index {

constexpr size_t kJobHeaderSize = 64;
constexpr size_t kJobEntrySize = 66;
constexpr uint32_t kJobTerminator = 0xEFFFFFFF;
constexpr size_t kJobBlockSize = 2097152; // bytes read at a time, from the end of a file towards its start
constexpr size_t kJobBlockOverlap = 64;   // a header that starts in a block may end in the next one

struct ClockHit {
    uint64_t offset = 0; // in the file
    uint32_t tag = 0;
    PlayTime clock{};
    int64_t seconds = 0;
};

// Frame headers with a video key-frame tag (any character, then "0dc") that start
// in data[0, limit) and carry a valid packed-BCD clock; data may run on past limit
// so a header near the end of the block is read whole. baseOffset: the file
// offset of data[0]. Hits are appended in the order found.
void FindClockedKeyFrames(const uint8_t *data, size_t size, size_t limit, uint64_t baseOffset,
                          std::vector<ClockHit> *hits);

void PackJobHeader(const PlayTime &start, const PlayTime &end, uint8_t out[kJobHeaderSize]);
void PackJobEntry(int file, const ClockHit &hit, uint8_t out[kJobEntrySize]);
// Reads an entry back (tests, tools). False when too short.
bool ParseJobEntry(const uint8_t *data, size_t size, int *file, ClockHit *hit);

} // namespace ql::index
