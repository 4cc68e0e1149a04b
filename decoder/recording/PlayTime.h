// UTC conversions of PlayTime, the 32-byte time record of the interfaces.
#ifndef ORX_RECORDING_PLAY_TIME_H
#define ORX_RECORDING_PLAY_TIME_H

#include "QUOLAN_Decoder.h"

#include <cstdint>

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
