// Seconds since 1970 split into calendar fields and back, without time zones
// (the times of recordings are the recorder's local clock stored as if UTC).
#ifndef ORX_PLAYER_FILELIST_CALENDARTIME_H
#define ORX_PLAYER_FILELIST_CALENDARTIME_H

#include <cstdint>

namespace orx::player {

struct CalendarFields {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

CalendarFields SplitSeconds(int64_t secondsSince1970);
// Midnight of the given date (month 1-12, day 1-31) as seconds since 1970.
int64_t DateSeconds(int year, int month, int day);

} // namespace orx::player

#endif
