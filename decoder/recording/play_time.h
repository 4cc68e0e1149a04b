// PlayTime: the 32-byte time record of the interfaces, and its UTC conversions.
#ifndef ORX_RECORDING_PLAY_TIME_H
#define ORX_RECORDING_PLAY_TIME_H

#include <cstdint>

struct PlayTime {
    int32_t year;   // four digits
    int32_t month;  // 1-12
    int32_t day;    // 1-31
    int32_t hour;   // 0-23
    int32_t minute; // 0-59
    int32_t second; // 0-59
    uint32_t usec_low;
    int32_t usec_high;
};
static_assert(sizeof(PlayTime) == 32, "PlayTime is a 32-byte record");

// The microsecond part of a PlayTime.
inline int64_t PlayTimeMicroseconds(const PlayTime &t)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(t.usec_high)) << 32 | t.usec_low);
}
inline void SetPlayTimeMicroseconds(PlayTime *t, int64_t us)
{
    t->usec_low = static_cast<uint32_t>(us);
    t->usec_high = static_cast<int32_t>(static_cast<uint64_t>(us) >> 32);
}

// Seconds since 1970, the date and time read as UTC; the microsecond part is ignored.
int64_t PlayTimeToSeconds(const PlayTime &t);
// The reverse; the microsecond part is 0.
PlayTime PlayTimeFromSeconds(int64_t seconds);
// <0, 0, >0 as a is before, equal to or after b (compared in whole seconds).
int ComparePlayTime(const PlayTime &a, const PlayTime &b);

#endif
