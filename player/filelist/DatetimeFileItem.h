// One row of the date/time file list: a year, month or day group, or a recording.
#ifndef ORX_PLAYER_FILELIST_DATETIMEFILEITEM_H
#define ORX_PLAYER_FILELIST_DATETIMEFILEITEM_H

#include "CalendarTime.h"
#include "FileListLayout.h"

#include <cstdint>
#include <string>

namespace orx::player {

enum FileItemLevel { kLevelYear = 1, kLevelMonth = 2, kLevelDay = 3, kLevelRecording = 4 };

struct CDatetimeFileItem {
    int level = kLevelRecording;
    bool selected = false;
    std::string path;  // recordings: up to 259 characters
    int64_t start = 0; // recordings: start (also the item number); groups: their first second
    int64_t end = 0;
    CalendarFields startFields, endFields;
    std::string typeText;
    // Filled in by layout, in list coordinates (the header row starts at y 0).
    CellRect startRect, endRect, typeRect;
};

// "%02d:%02d:%02d" of the time of day.
std::string TimeText(const CalendarFields &fields);
// The number a group row shows ("%d" of its year, month or day); empty for
// recordings and for a group dated 1970-01-01.
std::string GroupText(const CDatetimeFileItem &item);

} // namespace orx::player

#endif
