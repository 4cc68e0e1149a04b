/*
 * Converts PlayTime records to and from seconds since 1970 in UTC with a days-from-civil
 * calculation and its inverse, all in 64-bit integers. Comparison converts both sides to seconds,
 * so the microsecond parts never count.
 */
#include "recording/PlayTime.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (any month/day values are
// normalised arithmetically, so out-of-range fields never index anything).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years counted from March put the leap day last; January and February count as the previous
    // year.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;
    // Day of the year from March 1: March 1 (mp 0) gives 0, and April 1 (mp 1) gives 31.
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

int64_t PlayTimeToSeconds(const PlayTime &t)
{
    int64_t month = t.month;
    int64_t year = t.year;
    // Months outside 1-12 carry into the year so the calendar arithmetic stays valid.
    if (month < 1 || month > 12) {
        const int64_t m0 = month - 1;
        // Floor division: month 13 gives m0 12 and carry 1, so January of the next year; month 0
        // gives m0 -1 and carry -1, so December of the year before.
        const int64_t carry = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
        year += carry;
        month = m0 - carry * 12 + 1;
    }
    // The day is added as an offset from the 1st, so day 32 of January lands on February 1.
    const int64_t days = daysFromCivil(year, month, 1) + (static_cast<int64_t>(t.day) - 1);
    return days * 86400 + static_cast<int64_t>(t.hour) * 3600 + static_cast<int64_t>(t.minute) * 60 + t.second;
}

PlayTime PlayTimeFromSeconds(int64_t seconds)
{
    // Floors toward minus infinity so rest stays within 0-86399: -1 seconds gives day -1 and rest
    // 86399, which is 23:59:59 on 1969-12-31.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t rest = seconds - days * 86400;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    PlayTime t{};
    t.year = static_cast<int32_t>(y);
    t.month = static_cast<int32_t>(m);
    t.day = static_cast<int32_t>(d);
    t.hour = static_cast<int32_t>(rest / 3600);
    t.minute = static_cast<int32_t>(rest % 3600 / 60);
    t.second = static_cast<int32_t>(rest % 60);
    return t;
}

int ComparePlayTime(const PlayTime &a, const PlayTime &b)
{
    const int64_t sa = PlayTimeToSeconds(a);
    const int64_t sb = PlayTimeToSeconds(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}
