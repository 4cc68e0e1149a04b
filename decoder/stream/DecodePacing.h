// The pacing rules of a channel's decode thread, as pure functions of the time
// stamps (microseconds) and the queue length.
#pragma once

#include <cstdint>

namespace ql {

constexpr int64_t kNoPictureIntervalUs = 1000000; // before the first picture, and the cap
constexpr int64_t kDefaultIntervalUs = 33000;     // a gap that is negative, zero or too long
constexpr int64_t kLongestGapUs = 1500000;

// The interval between the shown frame and the next one: next - shown, taken as
// 33 ms when it is not positive or longer than 1.5 s, capped at 1 s; 1 s while
// nothing has been shown.
int64_t FrameIntervalUs(bool hasShown, uint64_t shownUs, uint64_t nextUs);

// How much earlier than interval the next frame is due: with catch-up on and
// more frames queued than one second holds at this interval, interval / 8 for
// up to 15 frames a second, else interval / 4.
int64_t CatchUpShorteningUs(int64_t intervalUs, int queuedFrames, bool noCatchUp);

// The wait in milliseconds from the last decode until the next one is due.
int64_t DueAfterMs(bool hasShown, uint64_t shownUs, uint64_t nextUs, int queuedFrames, bool noCatchUp);

} // namespace ql
