// Which recordings the file list shows: the "Alarm" and "Normal" boxes and the
// alarm types chosen in the alarm-type dialog.
#ifndef ORX_PLAYER_FILELIST_ITEMFILTER_H
#define ORX_PLAYER_FILELIST_ITEMFILTER_H

#include "AlarmTypeSet.h"

#include <cstdint>

namespace orx::player {

struct FilterState {
    bool alarm = true;  // box 1224
    bool normal = true; // box 1225
    AlarmTypeSet alarmTypes;
};

struct ItemDecision {
    int typeText = 0;    // number of the type text in the language pack
    bool passes = false; // shown in the list (else deselected in the library)
};

// Kinds 0 and 1: text 133, shown when "Normal" is on. Kind 2: text 138, shown
// when "Alarm" is on. Kind t >= 3: text 3000 + t, shown when "Alarm" is on and
// that type is in the set and enabled.
ItemDecision DecideItem(uint8_t kind, const FilterState &filter);

} // namespace orx::player

#endif
