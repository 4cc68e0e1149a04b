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

// The feeder's clock: from the time stamps of the shown and the next frame, how
// long after the last push the next one is due, with the lateness the engine
// carries and the slack it allows itself while behind.
class FeederClock {
public:
    static constexpr int64_t kLongestGapUs = 3000000;
    static constexpr int64_t kDefaultGapUs = 33000;
    static constexpr int64_t kSlackMs = 10;
    static constexpr int64_t kForgetLatenessMs = 100;

    // The wait in microseconds before the next push; hasNext false: no next
    // frame is known (the wait is 0 and the lateness is dropped).
    int64_t WaitUs(bool hasNext, uint64_t currentUs, uint64_t nextUs, int speed);
    // True when a push is due elapsedMs after the last one, for a wait from
    // WaitUs. At play-rate type 0 the lateness becomes what the pushes lag behind
    // the recorded waits; a positive type drops it; sleepMs (out) is what a
    // negative type sleeps first.
    bool Due(int64_t waitUs, int64_t elapsedMs, int rateType, int64_t *sleepMs);
    int64_t LatenessMs() const { return m_nLatenessMs; }
    void Reset() { m_nLatenessMs = 0; }

private:
    // Early by at most the lateness carried, so catching up never runs ahead of
    // the recording.
    int64_t SlackMs() const { return m_nLatenessMs < kSlackMs ? m_nLatenessMs : kSlackMs; }

    int64_t m_nLatenessMs = 0;
};

} // namespace ql::playback
