/*
 * Turns two time stamps and the queue length into the decode thread's next wait: a bounded stamp
 * gap, less a catch-up share once a backlog builds.
 */
#include "stream/DecodePacing.h"

namespace ql {

int64_t FrameIntervalUs(bool hasShown, uint64_t shownUs, uint64_t nextUs)
{
    if (!hasShown)
        return kNoPictureIntervalUs;
    int64_t interval = static_cast<int64_t>(nextUs - shownUs);
    if (interval <= 0 || interval > kLongestGapUs)
        return kDefaultIntervalUs;
    return interval > kNoPictureIntervalUs ? kNoPictureIntervalUs : interval;
}

int64_t CatchUpShorteningUs(int64_t intervalUs, int queuedFrames, bool noCatchUp)
{
    if (noCatchUp || intervalUs <= 0)
        return 0;
    const int64_t fps = kNoPictureIntervalUs / intervalUs;
    if (queuedFrames <= fps)
        return 0;
    // At 40 ms a picture with 30 frames queued, fps is 25 and 30 exceeds it, so the wait drops by
    // a quarter, 10 ms.
    return fps > 0 && fps <= 15 ? intervalUs / 8 : intervalUs / 4;
}

int64_t DueAfterUs(bool hasShown, uint64_t shownUs, uint64_t nextUs, int queuedFrames, bool noCatchUp)
{
    const int64_t interval = FrameIntervalUs(hasShown, shownUs, nextUs);
    return interval - CatchUpShorteningUs(interval, queuedFrames, noCatchUp);
}

} // namespace ql
