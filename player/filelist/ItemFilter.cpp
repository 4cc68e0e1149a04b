#include "ItemFilter.h"

#include "orx/common/TextIds.h"

namespace orx::player {

// Maps an item kind to its type-text number and to whether the current filters show it. Typed
// alarms also need their type enabled.
ItemDecision DecideItem(uint8_t kind, const FilterState &filter)
{
    if (kind <= 1) return {orx::text::kRecordTypeNormal, filter.normal};
    if (kind == 2) return {orx::text::kRecordTypeAlarm, filter.alarm};
    const int number = orx::text::AlarmTypeText(kind);
    return {number, filter.alarm && filter.alarmTypes.IsEnabled(number)};
}

} // namespace orx::player
