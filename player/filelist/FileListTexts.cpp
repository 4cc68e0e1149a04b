/*
 * Looks up the file list's texts in the language pack. It falls back to English when there is no
 * pack or the pack lacks the number.
 */
#include "FileListTexts.h"

#include "orx/common/LanguageX.h"
#include "orx/common/TextIds.h"

namespace orx::player {

std::string PackText(const orx::CLanguageX *language, int number, const std::string &fallback)
{
    std::string text;
    if (language && language->LoadText(number, text)) return text;
    return fallback;
}

std::array<std::string, 6> ListHeadings(const orx::CLanguageX *language)
{
    namespace t = orx::text;
    // Built in column order, matching FileListColumn.
    return {PackText(language, t::kListYear, "Year"),           PackText(language, t::kListMonth, "Month"),
            PackText(language, t::kListDay, "Day"),             PackText(language, t::kListStartTime, "Start Time"),
            PackText(language, t::kListEndTime, "End Time"),    PackText(language, t::kListType, "Type")};
}

std::string TypeText(const orx::CLanguageX *language, int number)
{
    namespace t = orx::text;
    if (number == t::kRecordTypeNormal) return PackText(language, number, "Normal");
    if (number == t::kRecordTypeAlarm) return PackText(language, number, "Alarm");
    // Any other number is an alarm type, and the fallback counts from kAlarmTypeBase:
    // kAlarmTypeBase + 4 shows as "Alarm 4".
    return PackText(language, number, "Alarm " + std::to_string(number - t::kAlarmTypeBase));
}

} // namespace orx::player
