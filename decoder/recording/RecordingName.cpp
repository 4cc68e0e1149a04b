/*
 * Reads a recording's date, time of day, channel and kind from fixed positions in its folder and
 * file names. StartFromPath ties these together. The parent folder gives the date when it looks
 * like a day folder, and the file name gives hour, minute, second and channel when it is a
 * recording name. The stored start fills whatever is missing, and every field is then clamped.
 */
#include "recording/RecordingName.h"

#include "recording/PlayTime.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Decimal value of the leading digits of text[pos, pos+width); 0 when there are none.
int decimalAt(std::string_view text, size_t pos, size_t width)
{
    int value = 0;
    // Stops at the width, the end of the text or the first non-digit: "12x" with width 3 gives 12,
    // and "x1" gives 0.
    for (size_t i = pos; i < pos + width && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string_view PathFileName(std::string_view path)
{
    // Scans back for the last separator; a path without one is returned whole.
    for (size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1])) return path.substr(i);
    return path;
}

std::string_view PathParentName(std::string_view path)
{
    size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1])) --end;
    // No separator means no folder, so the parent is empty.
    if (end == 0) return {};
    --end; // the separator before the file name
    size_t begin = end;
    while (begin > 0 && !isSeparator(path[begin - 1])) --begin;
    return path.substr(begin, end - begin);
}

bool IsDateFolderName(std::string_view name)
{
    // Only length and the two dashes are checked; non-digit fields later read as 0 and are
    // clamped.
    return name.size() > 9 && name[4] == '-' && name[7] == '-';
}

bool ParseDateFolderName(std::string_view name, int *year, int *month, int *day)
{
    if (!IsDateFolderName(name)) return false;
    *year = decimalAt(name, 0, 4);
    *month = decimalAt(name, 5, 2);
    *day = decimalAt(name, 8, 2);
    return true;
}

bool IsRecordingFileName(std::string_view name)
{
    return (name.size() == 17 || name.size() == 19) && name[0] == 'F';
}

int RecordingKind(std::string_view name)
{
    // A 17-character name is tested at index 9, and a 19-character name gives the two digits at
    // 12-13.
    if (name.size() == 17) return name[9] == 'A' ? 2 : 1;
    if (name.size() == 19) return decimalAt(name, 12, 2);
    return 0;
}

void StartFromPath(std::string_view path, const StoredStart &stored, PlayTime *start, int *channel)
{
    PlayTime t{};
    if (!ParseDateFolderName(PathParentName(path), &t.year, &t.month, &t.day)) {
        t.year = 2000 + stored.yearSince2000;
        t.month = stored.month;
        t.day = stored.day;
    }
    // Out-of-range date fields fall back to 2000, month 1 and day 1 independently.
    if (t.year < 1970 || t.year > 2036) t.year = 2000;
    if (t.month < 1 || t.month > 12) t.month = 1;
    if (t.day < 1 || t.day > 31) t.day = 1;

    const std::string_view name = PathFileName(path);
    int ch = 1;
    if (IsRecordingFileName(name)) {
        t.hour = decimalAt(name, 1, 2);
        t.minute = decimalAt(name, 3, 2);
        t.second = decimalAt(name, 5, 2);
        // The channel is the character at index 10; anything outside 1-4, a non-digit included,
        // becomes 1.
        ch = name[10] - '0';
    } else {
        t.hour = stored.hour;
        t.minute = stored.minute;
        t.second = stored.second;
    }
    if (t.hour < 0 || t.hour >= 24) t.hour = 0;
    if (t.minute < 0 || t.minute >= 60) t.minute = 0;
    if (t.second < 0 || t.second >= 60) t.second = 0;
    if (ch < 1 || ch > 4) ch = 1;
    *start = t;
    if (channel) *channel = ch;
}
