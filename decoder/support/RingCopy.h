// Wrap-around copies shared by the byte rings (source, video and audio buffers).
//
// A write position may equal the ring size after a write that ends exactly at the
// end; the next write then copies nothing there and everything at offset 0.
// Read positions are always below the ring size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ql {

// A read position moved on by len bytes without copying.
inline int RingAdvance(int size, int pos, int len)
{
    return static_cast<int>((static_cast<int64_t>(pos) + len) % size);
}

// Copies len bytes to ring[pos...] with wrap-around; returns the new write position.
inline int RingWrite(uint8_t *ring, int size, int pos, const uint8_t *src, int len)
{
    const int first = std::min(len, size - pos);
    if (first > 0) std::memcpy(ring + pos, src, static_cast<size_t>(first));
    if (len > first) {
        std::memcpy(ring, src + first, static_cast<size_t>(len - first));
        return len - first;
    }
    return pos + len;
}

// Copies len bytes from ring[pos...] with wrap-around; returns the new read position.
inline int RingRead(const uint8_t *ring, int size, int pos, uint8_t *dst, int len)
{
    const int first = std::min(len, size - pos);
    if (first > 0) std::memcpy(dst, ring + pos, static_cast<size_t>(first));
    if (len > first) std::memcpy(dst + first, ring, static_cast<size_t>(len - first));
    return RingAdvance(size, pos, len);
}

} // namespace ql
