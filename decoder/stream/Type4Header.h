// The header of a type 4 video frame: its size and the recorder's clock in BCD.
//
// Key frame: month at byte 8 (top bit masked), year at 9, second at 10, minute
// at 11, hour at 12, day at 13; header size 48 + (byte 39 >> 4) x 8.
// Other frames: minute at byte 8, hour at 9, second at 10; header size
// 16 + (byte 15 >> 4) x 8. Offsets count from the tag.
#pragma once

#include <cstdint>

namespace ql {

struct Type4Clock {
    int year = 0; // full year
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

constexpr int kType4InfoSize = 64;

// Header size of a frame of length bytes; 0 when the frame is too short to tell.
int Type4HeaderSize(const uint8_t *frame, int length, bool keyFrame);

// The date and time of a key frame. False when the frame is too short or a field
// is out of range (years 2000-2100 from the two-digit BCD year).
bool ParseType4KeyClock(const uint8_t *frame, int length, Type4Clock &out);

// The time of a non-key frame on the date of date. False when too short or out of range.
bool ParseType4Clock(const uint8_t *frame, int length, const Type4Clock &date, Type4Clock &out);

// The 64 bytes after the first 8 header bytes with the key frame's six BCD
// fields converted to binary (the year as years since 2000); missing bytes are 0.
void Type4InfoBlock(const uint8_t *frame, int length, uint8_t out[kType4InfoSize]);

} // namespace ql
