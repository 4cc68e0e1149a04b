/*
 * Formats the text a file-list row shows: the time of day in a recording's cells, or the year,
 * month or day number of a group row.
 */
#include "DatetimeFileItem.h"

#include <cstdio>

namespace orx::player {

std::string TimeText(const CalendarFields &fields)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", fields.hour, fields.minute, fields.second);
    return text;
}

std::string GroupText(const CDatetimeFileItem &item)
{
    const CalendarFields &f = item.startFields;
    if (item.level == kLevelRecording) return {};
    // A group dated 1970-01-01, the default CalendarFields date, shows no number.
    if (f.year == 1970 && f.month == 1 && f.day == 1) return {};
    const int number = item.level == kLevelYear ? f.year : item.level == kLevelMonth ? f.month : f.day;
    return std::to_string(number);
}

} // namespace orx::player
