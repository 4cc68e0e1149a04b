/*
 * Reads the header size and the recorder's clock out of type 4 video frames, whose fields are BCD
 * bytes at fixed offsets from the tag. Each function checks the frame length before it reads a
 * byte. A short frame or an out-of-range field gives 0 or false rather than a partial value.
 */
#include "stream/Type4Header.h"

#include <cstring>

namespace ql {

namespace {

// A BCD byte as a number, or -1 when a nibble is not a decimal digit.
int FromBcd(uint8_t v)
{
    // Example: 0x59 splits into 5 and 9 and gives 59; 0x5A has a low nibble of 10 and gives -1,
    // which then fails every range check.
    int hi = v >> 4;
    int lo = v & 0x0F;
    return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

bool TimeValid(const Type4Clock &c)
{
    return InRange(c.hour, 0, 23) && InRange(c.minute, 0, 59) && InRange(c.second, 0, 59);
}

} // namespace

int Type4HeaderSize(const uint8_t *frame, int length, bool keyFrame)
{
    // The top nibble counts 8-byte blocks after the fixed part: a key frame with byte 39 = 0x20
    // has a 48 + 2 x 8 = 64-byte header, and a non-key frame with byte 15 = 0x10 has a 24-byte
    // one.
    if (keyFrame)
        return length >= 40 ? 48 + (frame[39] >> 4) * 8 : 0;
    return length >= 16 ? 16 + (frame[15] >> 4) * 8 : 0;
}

bool ParseType4KeyClock(const uint8_t *frame, int length, Type4Clock &out)
{
    if (length < 14)
        return false;
    Type4Clock c;
    int year = FromBcd(frame[9]);
    // A bad year stays -1 so the range check below rejects it instead of seeing 1999.
    c.year = year < 0 ? -1 : 2000 + year;
    c.month = FromBcd(frame[8] & 0x7F);
    c.day = FromBcd(frame[13]);
    c.hour = FromBcd(frame[12]);
    c.minute = FromBcd(frame[11]);
    c.second = FromBcd(frame[10]);
    if (!InRange(c.year, 2000, 2100) || !InRange(c.month, 1, 12) || !InRange(c.day, 1, 31) || !TimeValid(c))
        return false;
    out = c;
    return true;
}

bool ParseType4Clock(const uint8_t *frame, int length, const Type4Clock &date, Type4Clock &out)
{
    if (length < 11)
        return false;
    // Year, month and day come unchanged from date; only the time is taken from this frame.
    Type4Clock c = date;
    c.hour = FromBcd(frame[9]);
    c.minute = FromBcd(frame[8]);
    c.second = FromBcd(frame[10]);
    if (!TimeValid(c))
        return false;
    out = c;
    return true;
}

void Type4InfoBlock(const uint8_t *frame, int length, uint8_t out[kType4InfoSize])
{
    std::memset(out, 0, kType4InfoSize);
    int avail = length - 8;
    if (avail <= 0)
        return;
    std::memcpy(out, frame + 8, static_cast<size_t>(avail < kType4InfoSize ? avail : kType4InfoSize));
    // out[0..5] are frame bytes 8..13, the key frame's month, year, second, minute, hour and day;
    // each becomes binary, and a non-BCD byte becomes 0.
    for (int i = 0; i < 6 && i < avail; ++i) {
        uint8_t v = i == 0 ? static_cast<uint8_t>(out[i] & 0x7F) : out[i];
        int n = FromBcd(v);
        out[i] = static_cast<uint8_t>(n < 0 ? 0 : n);
    }
}

} // namespace ql
