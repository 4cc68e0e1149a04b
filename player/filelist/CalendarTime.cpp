#include "CalendarTime.h"

#include "PlayTimes.h"

namespace orx::player {

// The player's one calendar arithmetic (PlayTimes) serves the list as well.
CalendarFields SplitSeconds(int64_t secondsSince1970)
{
    const PlayTime t = FromSeconds(secondsSince1970);
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

int64_t DateSeconds(int year, int month, int day)
{
    return ToSeconds(MakePlayTime(year, month, day, 0, 0, 0));
}

} // namespace orx::player
