// The multi-file engine's rules as pure functions: which channel leads (the
// master) and the span of the channels in play, the pre-roll of the frame
// callback, which play times count as dates, and when backward play moves to the
// previous file.
#pragma once

#include "recording/PlayTime.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ql::playback {

struct ChannelSpan {
    bool open = false;
    PlayTime start{}, end{};
};

struct MasterChoice {
    int earliest = -1; // the earliest-start channel: the master
    int latest = -1;   // the latest-end channel
    PlayTime spanStart{}, spanEnd{};
};

// Over the open channels in slot order: the earliest start (a later channel with
// an equal start wins when it ends later) and the latest end (the first found
// wins a tie). When the latest-end channel starts no later than the earliest one
// ends and ends at most 3 s after it, the earliest-start channel is taken as the
// latest-end channel too; the span keeps the latest end.
MasterChoice ChooseMaster(const std::array<ChannelSpan, 4> &channels);

// Seconds the frame callback's time lies before the picture's: 17 for an alarm
// recording (a 17-character path with 'A' at 9, or a 19-character one with a
// non-zero number at 12-13; the path taken as a whole), else 5.
int PreRollSeconds(std::string_view currentPath);

// Year 2000-2100, month 1-12, day 1-31, hour 0-23, minute and second 0-59.
bool IsPlayDate(const PlayTime &t);

// Backward play moves to the previous file once the master has moved more than
// 2 x 3 x |speed| seconds since play entered its file.
bool BackwardChangeDue(int speed, int64_t movedSeconds);

// t moved by seconds, the microsecond part kept.
PlayTime AddSeconds(const PlayTime &t, int64_t seconds);

} // namespace ql::playback
