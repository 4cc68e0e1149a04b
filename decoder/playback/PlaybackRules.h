// The single-file engine's rules as pure functions: the play-rate table of the
// older file types, the accepted frame intervals, the direction of a speed
// change, which read the feeder makes, and the feeder's pacing clock.
#pragma once

#include <cstdint>

namespace ql::playback {

constexpr int kMinFrameIntervalMs = 2;
constexpr int kMaxFrameIntervalMs = 20000;
constexpr int kMinSpeed = -4;
constexpr int kMaxSpeed = 4;

// The frame interval (ms) a play-rate type chooses for an older file type whose
// own interval is fileIntervalMs; 0 when the type or flag is refused.
int FrameIntervalForRate(int type, int flag, int fileIntervalMs);
bool FrameIntervalAccepted(int intervalMs);

// True when going from oldSpeed to newSpeed turns the direction of play (the
// decoders' queues are then cleared).
bool SpeedChangesDirection(int oldSpeed, int newSpeed);

// 2 to the power |speed|.
int64_t SpeedFactor(int speed);

enum class ReadKind { Frames, AudioOnly, NextKeyFrame, PrevKeyFrame };
struct ReadPlan {
    ReadKind kind = ReadKind::Frames;
    int n = 0;
};

// What one read-and-push reads. threshold: the skip-frame threshold (0-4);
// fast: the key-frame flag; resumeOnKey: the speed has just returned to 0.
ReadPlan ChooseRead(int speed, int threshold, bool fast, bool decodeVideo, bool resumeOnKey);

// The feeder's clock. Pushes are laid on an absolute time line: a push is due
// one recorded gap (divided by the speed) after the previous push was due, not
// after the moment it happened, so a late wake-up delays one push and never the
// ones after it; n frames take their recorded time / speed however the rounds
// fall. The line is anchored afresh (Start) when play starts, after a seek, a
// step, a pause or a speed change; a push is anchored at its own time after a
// slow rate's pause and when play has fallen more than kCatchUpUs behind (it
// then goes on at the recorded pace from there instead of rushing). The fast
// rate types (speeds x2 to x16) keep the line too: dropping a late push's delay
// there, as a push-to-push pacing does, is what made fast play run slow.
class FeederClock {
public:
    static constexpr int64_t kLongestGapUs = 3000000;
    static constexpr int64_t kDefaultGapUs = 33000;
    static constexpr int64_t kCatchUpUs = 100000;

    // The wait in microseconds between the shown and the next frame; hasNext
    // false: no next frame is known (0, due at once).
    static int64_t WaitUs(bool hasNext, uint64_t currentUs, uint64_t nextUs, int speed);
    // The next push is due at nowUs.
    void Start(int64_t nowUs) { m_nLastDueUs = nowUs; }
    // True when the push waitUs after the previous one is due at nowUs; it is
    // then counted as made. rateType < 0: sleepMs (out) is the pause the engine
    // makes before pushing, and the push is anchored after it.
    bool Due(int64_t waitUs, int64_t nowUs, int rateType, int64_t *sleepMs);
    // When the previous push was due (microseconds on the caller's clock).
    int64_t LastDueUs() const { return m_nLastDueUs; }

private:
    int64_t m_nLastDueUs = 0;
};

} // namespace ql::playback
