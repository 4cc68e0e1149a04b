// FileFeeder: the feeder of an ASF recording. Its thread reads frames from the
// engine's reader and hands them to the engine's channel decoders at the pace of
// the recording, faster or slower by the speed; it reads key frames only when the
// speed is above the skip-frame threshold or negative, serves single steps while
// paused, follows a master's sync time, and reports the end of the file once.
//
// The reader and the decoders are reached through FeederSource and FeederSink, so
// the loop runs the same on a recording and on the fakes of its tests. Turn() is
// one round of the loop with the clock given; the thread calls it with the tick
// count and waits on its stop event between rounds.
//
// Threading: the settings (Set*, Request*) may come from any thread. The source
// is used only by the feeder thread while the feeder runs; the owner stops the
// feeder (or holds it, and waits for Held()) before it uses the source itself.
#pragma once

#include "playback/PlaybackRules.h"

#include "ql/thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ql::playback {

// The reader's frame reads (MediaFrames: 16-byte header, then the payload).
class FeederSource {
public:
    virtual ~FeederSource() = default;
    virtual int ReadFrame(uint8_t *buffer, size_t capacity, int *length) = 0;
    virtual int ReadNextKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n) = 0;
    virtual int ReadPrevKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n) = 0;
    virtual int ReadAudioFrames(uint8_t *buffer, size_t capacity, int *length, int n) = 0;
    virtual bool IsEnd() const = 0;
};

// The engine's channel decoders, as the feeder sees them.
class FeederSink {
public:
    virtual ~FeederSink() = default;
    // The time stamps of the frame shown and of the next one; false when no next
    // frame is known.
    virtual bool ShownAndNext(uint64_t *shownUs, uint64_t *nextUs) = 0;
    virtual int QueuedFrames() = 0;
    virtual int QueuedAudio() = 0;
    virtual bool QueueFullOfSideData() = 0;
    // MediaFrames back to back, split by the sink to its channels.
    virtual void Push(const uint8_t *frames, size_t length) = 0;
    // Shows one queued frame now (a step).
    virtual void ShowOne() = 0;
    virtual void ReportEnd() = 0;
};

class FileFeeder {
public:
    static constexpr size_t kReadBufferSize = 3145728; // the largest frame a recording holds
    static constexpr int kQueueLow = 10;
    static constexpr int kIdleMs = 10;
    static constexpr int kTurnWaitMs = 1;

    FileFeeder(FeederSource &source, FeederSink &sink);
    ~FileFeeder();
    FileFeeder(const FileFeeder &) = delete;
    FileFeeder &operator=(const FileFeeder &) = delete;

    bool Start();
    void Stop();
    // The engine the feeder thread works for (before Start).
    void SetEngine(const void *engine) { m_pEngine = engine; }

    void SetPlaying(bool playing) { m_bPlaying = playing; }
    void SetPaused(bool paused) { m_bPaused = paused; }
    void SetHold(bool hold) { m_bHold = hold; }
    void SetSpeed(int speed);
    int Speed() const { return m_nSpeed; }
    void SetRateType(int type) { m_nRateType = type; }
    void SetFast(bool fast) { m_bFast = fast; }
    void SetSkipThreshold(int threshold) { m_nSkipThreshold = threshold; }
    void SetDecodeVideo(bool decodeVideo) { m_bDecodeVideo = decodeVideo; }
    void SetAudioMatters(bool matters) { m_bAudioMatters = matters; }
    // Follow mode: push frames up to the sync time instead of pacing.
    void SetFollow(bool follow) { m_bFollow = follow; }
    void SetSyncTime(uint64_t timeUs) { m_nSyncUs = timeUs; }
    // A new file or position: the end may be reported again.
    // After the reader moved (a seek) or play restarts: the end may be reported
    // again, and a follower forgets where it had read to, so a move backward
    // does not leave it waiting for the sync time to pass its old place.
    void ResetEnd()
    {
        m_bEndReported = false;
        m_nLastVideoUs = 0;
    }
    bool EndReported() const { return m_bEndReported; }

    // Asks for one step forward while paused; done by the next round.
    void RequestStep() { m_bStepPending = true; }
    bool StepPending() const { return m_bStepPending; }

    // Keeps the feeder idle while it lives: sets the hold flag and waits for the
    // round in progress, so the owner may use the source and the sink.
    class Held {
    public:
        explicit Held(FileFeeder &feeder);
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        // One step forward now (the owner's thread).
        void Step() { m_feeder.Step(); }
        // Reads and pushes as one round of play would.
        bool ReadAndPush() { return m_feeder.ReadAndPush(); }
        // Reads forward and pushes until a video frame stamped after timeUs has
        // been pushed; false when the recording ends first.
        bool PushPast(uint64_t timeUs) { return m_feeder.PushPast(timeUs); }

    private:
        FileFeeder &m_feeder;
        std::lock_guard<std::mutex> m_lock;
    };

    // The time stamp of the last video frame pushed (0: none yet).
    uint64_t LastVideoUs() const { return m_nLastVideoUs; }

    // One round at nowUs (a monotonic clock in microseconds); returns how many
    // milliseconds the loop may wait before the next.
    int Turn(int64_t nowUs);
    static int64_t NowUs();

private:
    void Body(const Event &stop);
    bool ReadAndPush();
    bool ReadFrames();
    bool ReadOne(ReadPlan plan);
    void PushBuffer(size_t length);
    void FollowSync();
    bool PushPast(uint64_t timeUs);
    void Step();
    void ReportEndOnce();

    FeederSource &m_source;
    FeederSink &m_sink;
    FeederClock m_clock;            // feeder thread only
    std::mutex m_turnLock;          // held by each round and by Held
    std::vector<uint8_t> m_buffer;  // under m_turnLock
    bool m_bClockStarted = false;   // feeder thread only
    int64_t m_nSleepUntilMs = 0;    // under m_turnLock; 0: no pause pending
    const void *m_pEngine = nullptr;

    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bHold{false};
    std::atomic<int> m_nSpeed{0};
    std::atomic<bool> m_bRestartClock{false}; // the speed changed: anchor the clock afresh
    std::atomic<int> m_nRateType{0};
    std::atomic<bool> m_bFast{false};
    std::atomic<int> m_nSkipThreshold{0};
    std::atomic<bool> m_bDecodeVideo{true};
    std::atomic<bool> m_bAudioMatters{false};
    std::atomic<bool> m_bResumeOnKey{false};
    std::atomic<bool> m_bFollow{false};
    std::atomic<uint64_t> m_nSyncUs{0};
    std::atomic<bool> m_bEndReported{false};
    std::atomic<bool> m_bStepPending{false};
    std::atomic<uint64_t> m_nLastVideoUs{0};

    Thread m_thread;
};

} // namespace ql::playback
