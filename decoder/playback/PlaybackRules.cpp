/*
 * Pure rules for single-file play: the frame interval a play-rate type gives, direction changes,
 * and which read each push makes. The feeder clock is the only part with state: the time the
 * previous push was due. WaitUs gives the gap to the next frame, and Due checks that gap against
 * the line that Start anchors.
 */
#include "playback/PlaybackRules.h"

#include <algorithm>
#include <cstdlib>

namespace ql::playback {

int FrameIntervalForRate(int type, int flag, int fileIntervalMs)
{
    if (type < kMinSpeed || type > kMaxSpeed)
        return 0;
    if (flag == 0) {
        static constexpr int kFixed[] = {0, 500, 333, 250, 166};
        if (type > 0)
            return kFixed[type];
        // Negative types double the file's interval per step: fileIntervalMs 40 with type -2 gives
        // 160 ms. A shifted result that is not positive or does not fit in int gives 0.
        const int64_t interval = static_cast<int64_t>(fileIntervalMs) << -type;
        return interval > 0 && interval <= 0x7fffffff ? static_cast<int>(interval) : 0;
    }
    static constexpr int kFlagged[] = {1000, 500, 250, 125, 62};
    // With a flag set, negative types are refused (0); type 3 gives 125.
    return type >= 0 ? kFlagged[type] : 0;
}

bool FrameIntervalAccepted(int intervalMs)
{
    return intervalMs >= kMinFrameIntervalMs && intervalMs <= kMaxFrameIntervalMs;
}

bool SpeedChangesDirection(int oldSpeed, int newSpeed)
{
    if (static_cast<int64_t>(oldSpeed) * newSpeed < 0)
        return true;
    // A move to or from 0 counts as a turn only when the other speed is negative, as with 0 to -1
    // or -2 to 0.
    return (oldSpeed == 0 || newSpeed == 0) && oldSpeed + newSpeed < 0;
}

int64_t SpeedFactor(int speed) { return int64_t{1} << std::abs(speed); }

ReadPlan ChooseRead(int speed, int threshold, bool fast, bool decodeVideo, bool resumeOnKey)
{
    if (!decodeVideo)
        return {ReadKind::AudioOnly, 0};
    if (speed < 0)
        return {ReadKind::PrevKeyFrame, fast ? 1 : -speed};
    if (speed > threshold)
        return {ReadKind::NextKeyFrame, fast ? 1 : speed};
    if (resumeOnKey)
        return {ReadKind::NextKeyFrame, 1};
    return {ReadKind::Frames, 0};
}

int64_t FeederClock::WaitUs(bool hasNext, uint64_t currentUs, uint64_t nextUs, int speed)
{
    if (!hasNext)
        return 0;
    int64_t d = nextUs > currentUs ? static_cast<int64_t>(nextUs - currentUs)
                                   : static_cast<int64_t>(currentUs - nextUs);
    // Gaps under 1 us or over 3 s are taken as 33 ms, so at speed 2 the wait is 8250 us.
    if (d < 1 || d > kLongestGapUs)
        d = kDefaultGapUs;
    return d / SpeedFactor(speed);
}

bool FeederClock::Due(int64_t waitUs, int64_t nowUs, int rateType, int64_t *sleepMs)
{
    *sleepMs = 0;
    const int64_t dueUs = m_nLastDueUs + waitUs;
    if (nowUs < dueUs)
        return false;
    // Slow rates sleep 100 ms x 2^|type| first, for example 400 ms at -2, and the line is anchored
    // after that sleep.
    if (rateType < 0) {
        *sleepMs = SpeedFactor(rateType) * 100;
        m_nLastDueUs = nowUs + *sleepMs * 1000;
    } else if (nowUs - dueUs > kCatchUpUs) {
        m_nLastDueUs = nowUs;
    } else {
        m_nLastDueUs = dueUs;
    }
    return true;
}

} // namespace ql::playback
