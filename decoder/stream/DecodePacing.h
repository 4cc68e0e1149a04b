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

// The wait in microseconds from the last decode until the next one is due.
int64_t DueAfterUs(bool hasShown, uint64_t shownUs, uint64_t nextUs, int queuedFrames, bool noCatchUp);

// The decode thread's clock. Decodes are laid on an absolute time line: the
// next is due one wait (DueAfterUs) after the previous one was due, not after
// the moment it happened, so late wake-ups never add up. A decode that comes
// more than kCatchUpUs after it was due (the queue ran dry, or the machine was
// busy) anchors the line at its own time.
class DecodeClock {
public:
    static constexpr int64_t kCatchUpUs = 100000;

    void Start(int64_t nowUs) { m_nLastDueUs = nowUs; }
    // When the decode waitUs after the previous one is due.
    int64_t DueUs(int64_t waitUs) const { return m_nLastDueUs + waitUs; }
    // A decode that was due waitUs after the previous one was made at nowUs.
    void Decoded(int64_t waitUs, int64_t nowUs)
    {
        const int64_t due = DueUs(waitUs);
        m_nLastDueUs = nowUs - due > kCatchUpUs ? nowUs : due;
    }

private:
    int64_t m_nLastDueUs = 0;
};

} // namespace ql
