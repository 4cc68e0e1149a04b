// Calendar arithmetic on the library's PlayTime records, without time zones:
// a PlayTime is read as a UTC date and time.
#pragma once

#include "QUOLAN_Decoder.h"

#include <cstdint>
#include <string>

namespace orx::player {

// Seconds since 1970-01-01 00:00:00; fields out of their ranges carry over.
int64_t ToSeconds(const PlayTime &time);
// The record of those seconds, sub-second part 0.
PlayTime FromSeconds(int64_t seconds);
PlayTime MakePlayTime(int year, int month, int day, int hour, int minute, int second);
bool IsSet(const PlayTime &time);

// "%H:%M:%S" of a span in seconds, hours counted within a day; negative spans
// show as 00:00:00.
std::string FormatSpan(int64_t seconds);
// The time argument handed to the clip editor: "%04d-%02d-%02d_%02d:%02d:%02d".
std::string FormatEditorTime(const PlayTime &time);
// "%02d%02d%02d" style pieces for snapshot names: "F%02d%02d%02dN1P1".
std::string SnapshotName(const PlayTime &time);

} // namespace orx::player
