/*
 * Converts PlayTime records to and from a count of seconds since 1970-01-01, treating every record
 * as UTC. It also formats spans and times as the text the player shows or hands on. ToSeconds goes
 * through DaysFromCivil, and FromSeconds splits off whole days with FloorDiv and rebuilds the date
 * with CivilFromDays, so times before 1970 come back correctly.
 */
#include "PlayTimes.h"

#include <cstdio>

namespace orx::player {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month may be out of
// 1..12: it carries into the year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // These lines move whole years out of the month. For example, month 14 of 2020 becomes month 2
    // of 2021, and month 0 becomes month 12 of the year before, through the m <= 0 branch.
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    if (m <= 0) {
        m += 12;
        y -= 1;
    }
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls last.
    y -= m <= 2;
    // The year is divided into 400-year eras, rounding down for negative years, and each era holds
    // 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant 719468 moves the count so that 1970-01-01 is day 0. Worked through: y=1969, era
    // 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &year, int &month, int &day)
{
    // This is the inverse of DaysFromCivil. It shifts the count back to the March-based era count
    // and splits that into year of era, day of year and month.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Division that rounds down. For example, FloorDiv(-1, 86400) is -1, whereas -1/86400 in C++
    // is 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

int64_t ToSeconds(const PlayTime &t)
{
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
}

PlayTime FromSeconds(int64_t seconds)
{
    // Rounding down keeps the remainder in 0..86399. So -1 second gives day -1 with a remainder of
    // 86399, which is 1969-12-31 23:59:59.
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t rest = seconds - days * 86400;
    PlayTime t{};
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

PlayTime MakePlayTime(int year, int month, int day, int hour, int minute, int second)
{
    PlayTime t{};
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

bool IsSet(const PlayTime &time)
{
    return time.year != 0;
}

std::string FormatSpan(int64_t seconds)
{
    if (seconds < 0) seconds = 0;
    char text[16];
    // The hours wrap at 24, so 90000 s (25 h) shows as "01:00:00".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string FormatEditorTime(const PlayTime &t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string SnapshotName(const PlayTime &t)
{
    char text[32];
    // Each field is taken modulo 100 so that it prints as two digits. For example, 10:20:30 gives
    // "F102030N1P1".
    std::snprintf(text, sizeof text, "F%02d%02d%02dN1P1", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

} // namespace orx::player
