/*
 * Encodes and decodes the index job file and searches a block for key frames that carry a clock.
 * FindClockedKeyFrames produces ClockHit values; PackJobEntry writes them at fixed little-endian
 * offsets and ParseJobEntry reads the same offsets back. PackJobHeader writes two PlayTime
 * records. packPlayTime and parsePlayTime share one 32-byte layout: six 32-bit fields, then the
 * two microsecond halves.
 */
#include "playback/IndexJobFormat.h"

#include "recording/ByteOrder.h"
#include "stream/Type4Header.h"

#include <cstring>

namespace ql::index {

namespace {

void packPlayTime(const PlayTime &t, uint8_t *out)
{
    const int32_t fields[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < 6; ++i)
        PutLe32(out + 4 * i, static_cast<uint32_t>(fields[i]));
    PutLe32(out + 24, t.usec_low);
    PutLe32(out + 28, static_cast<uint32_t>(t.usec_high));
}

PlayTime parsePlayTime(const uint8_t *in)
{
    PlayTime t{};
    int32_t *fields[6] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    for (int i = 0; i < 6; ++i)
        *fields[i] = static_cast<int32_t>(GetLe32(in + 4 * i));
    t.usec_low = GetLe32(in + 24);
    t.usec_high = static_cast<int32_t>(GetLe32(in + 28));
    return t;
}

} // namespace

void FindClockedKeyFrames(const uint8_t *data, size_t size, size_t limit, uint64_t baseOffset,
                          std::vector<ClockHit> *hits)
{
    // A limit past the end is clamped to size; null data gives a limit of 0, so nothing is
    // searched.
    if (!data || limit > size)
        limit = data ? size : 0;
    for (size_t i = 0; i < limit && i + 4 <= size; ++i) {
        // Only the three bytes after i are matched; the first byte may be any character and ends
        // up in the tag.
        if (data[i + 1] != '0' || data[i + 2] != 'd' || data[i + 3] != 'c')
            continue;
        ql::Type4Clock c;
        const size_t available = size - i;
        // At most 64 bytes are offered to the clock parser, fewer near the end of data.
        if (!ql::ParseType4KeyClock(data + i, static_cast<int>(available > 64 ? 64 : available), c))
            continue;
        ClockHit hit;
        hit.offset = baseOffset + i;
        hit.tag = GetLe32(data + i);
        // The microsecond fields are left zero.
        hit.clock = PlayTime{c.year, c.month, c.day, c.hour, c.minute, c.second, 0, 0};
        hit.seconds = PlayTimeToSeconds(hit.clock);
        hits->push_back(hit);
    }
}

void PackJobHeader(const PlayTime &start, const PlayTime &end, uint8_t out[kJobHeaderSize])
{
    std::memset(out, 0, kJobHeaderSize);
    packPlayTime(start, out);
    packPlayTime(end, out + 32);
}

void PackJobEntry(int file, const ClockHit &hit, uint8_t out[kJobEntrySize])
{
    std::memset(out, 0, kJobEntrySize);
    out[0] = static_cast<uint8_t>(file);
    // The channel digit is the tag's low byte (the first header byte) minus '0'; for example,
    // bytes '2','0','d','c' give 2. A byte below '0' stores 0.
    const int digit = static_cast<int>(hit.tag & 0xFF) - '0';
    out[1] = static_cast<uint8_t>(digit < 0 ? 0 : digit);
    PutLe32(out + 2, hit.tag);
    PutLe64(out + 6, hit.offset);
    packPlayTime(hit.clock, out + 14);
    PutLe64(out + 46, static_cast<uint64_t>(hit.seconds));
}

bool ParseJobEntry(const uint8_t *data, size_t size, int *file, ClockHit *hit)
{
    if (!data || size < kJobEntrySize)
        return false;
    *file = data[0];
    // Byte 1, the channel digit, is not read back.
    hit->tag = GetLe32(data + 2);
    hit->offset = GetLe64(data + 6);
    hit->clock = parsePlayTime(data + 14);
    hit->seconds = static_cast<int64_t>(GetLe64(data + 46));
    return true;
}

} // namespace ql::index
