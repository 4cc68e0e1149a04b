// Reading and writing integers at fixed offsets of wire records. The device
// protocol is big-endian except where a record says "host order", which on the
// wire means the little-endian bytes of the sending machine.
#ifndef QLN_PROTOCOL_BYTEORDER_H
#define QLN_PROTOCOL_BYTEORDER_H

#include <cstdint>
#include <cstring>

namespace qln {

inline void PutU16BE(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void PutU32BE(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline void PutU64BE(uint8_t *p, uint64_t v)
{
    PutU32BE(p, static_cast<uint32_t>(v >> 32));
    PutU32BE(p + 4, static_cast<uint32_t>(v));
}

inline void PutU32LE(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint16_t GetU16BE(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t GetU32BE(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

inline uint64_t GetU64BE(const uint8_t *p)
{
    return (static_cast<uint64_t>(GetU32BE(p)) << 32) | GetU32BE(p + 4);
}

inline uint32_t GetU32LE(const uint8_t *p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Copies a text field of a record: at most capacity - 1 bytes, stopping at the
// first NUL, always terminated. The source is read only within source_size.
inline void CopyBoundedText(char *out, size_t capacity, const uint8_t *source, size_t source_size)
{
    if (capacity == 0)
        return;
    size_t n = 0;
    while (n + 1 < capacity && n < source_size && source[n] != 0)
        ++n;
    std::memcpy(out, source, n);
    out[n] = '\0';
}

} // namespace qln

#endif
