/*
 * Writes and reads the 12-byte header: big-endian sequence and length at bytes 2 and 4, master
 * command at 6, sub command at 8. Command sequence numbers come from one counter, guarded by a
 * mutex and shared by every thread.
 */
#include "protocol/PacketHeader.h"

#include <mutex>

#include "protocol/ByteOrder.h"

namespace qln {

namespace {

constexpr uint32_t kFirstSequence = 0x8000;
constexpr uint32_t kLastSequence = 0xFFFE;

std::mutex g_sequenceLock;
uint32_t g_nextSequence = kFirstSequence; // guarded by g_sequenceLock

} // namespace

void WriteHeader(uint8_t *out, uint16_t sequence, uint16_t length, uint8_t master, uint8_t sub)
{
    // Bytes 0-1 and 7, 9-11 are fixed; ReadHeader does not check them.
    out[0] = 0x01;
    out[1] = 0x00;
    PutU16BE(out + 2, sequence);
    PutU16BE(out + 4, length == 0 ? static_cast<uint16_t>(kHeaderSize) : length);
    out[6] = master;
    out[7] = 0;
    out[8] = sub;
    out[9] = out[10] = out[11] = 0;
}

bool ReadHeader(const uint8_t *data, size_t size, PacketHeader &header)
{
    // Only the size is checked, so callers must test the length themselves.
    if (size < kHeaderSize)
        return false;
    header.sequence = GetU16BE(data + 2);
    header.length = GetU16BE(data + 4);
    header.master = data[6];
    header.sub = data[8];
    return true;
}

uint16_t NextSequence()
{
    std::lock_guard<std::mutex> guard(g_sequenceLock);
    // An out-of-range counter restarts at 0x8000; e.g. after 0xFFFE is returned the counter holds
    // 0xFFFF, and the next call gives 0x8000.
    if (g_nextSequence > kLastSequence || g_nextSequence < kFirstSequence)
        g_nextSequence = kFirstSequence;
    return static_cast<uint16_t>(g_nextSequence++);
}

void SetNextSequence(uint16_t next)
{
    std::lock_guard<std::mutex> guard(g_sequenceLock);
    // No range check here; NextSequence corrects a bad value on its next call.
    g_nextSequence = next;
}

} // namespace qln
