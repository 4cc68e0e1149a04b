/*
 * Turns a recording location into the moment to seek to. The date comes from fixed columns of the
 * text after the second-to-last separator, and the time of day from fixed columns of a
 * 17-character file name. ReadField reads each column, and it gives 0 for one without digits.
 */
#include "CommandLine.h"

namespace orx::player {
namespace {

// The decimal number at the start of text[from, from + count): a field that
// holds no digit there reads as 0.
int ReadField(const std::string &text, size_t from, size_t count)
{
    int value = 0;
    // Reading stops at the first non-digit or at the end of the text. For example, "12a4" read at
    // 0 for 4 gives 12, and a field past the end gives 0.
    for (size_t i = from; i < from + count && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

PlayTime TimeFromLocation(const std::string &location)
{
    PlayTime time{};
    // This finds the last '/' or '\\' by scanning from the end, and gives npos when there is none.
    const size_t last = [&] {
        for (size_t i = location.size(); i-- > 0;)
            if (IsSeparator(location[i])) return i;
        return std::string::npos;
    }();
    size_t secondLast = std::string::npos;
    if (last != std::string::npos)
        for (size_t i = last; i-- > 0;)
            if (IsSeparator(location[i])) {
                secondLast = i;
                break;
            }
    // With fewer than two separators the whole location is used as the date text.
    const std::string dated = secondLast == std::string::npos ? location : location.substr(secondLast + 1);
    int year = ReadField(dated, 0, 4), month = ReadField(dated, 5, 2), day = ReadField(dated, 8, 2);
    // This is decided before the clamping, so a single field read as 0 resets the whole date. For
    // example, "2021-13-00" would clamp the month to 1, but its day of 0 turns the date into
    // 2000-01-01.
    const bool unreadable = year == 0 || month == 0 || day == 0;
    if (year < 1970 || year > 2036) year = 2000;
    if (month < 1 || month > 12) month = 1;
    if (day < 1 || day > 31) day = 1;
    if (unreadable) {
        year = 2000;
        month = 1;
        day = 1;
    }
    const std::string name = last == std::string::npos ? location : location.substr(last + 1);
    // Any file name that is not exactly 17 characters returns the zeroed record, and the date read
    // above is dropped.
    if (name.size() != 17) return time;
    time.year = year;
    time.month = month;
    time.day = day;
    // Characters 1-2, 3-4 and 5-6 of the name become the hour, minute and second. Character 0 is
    // skipped.
    time.hour = ReadField(name, 1, 2);
    time.minute = ReadField(name, 3, 2);
    time.second = ReadField(name, 5, 2);
    return time;
}

std::string LocationArgument(const std::vector<std::string> &arguments)
{
    return arguments.size() >= 2 ? arguments[1] : std::string();
}

} // namespace orx::player
