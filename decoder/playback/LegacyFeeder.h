// LegacyFeeder: the feeder of an older recording (".stm", ".atm", ".mad", ".car",
// ".m65"). Its thread reads the file in chunks from where play stands and runs
// them through the stream parser of the file's type into the engine's channel
// decoders, keeping each playing channel's queue topped up; the frame timers
// take the frames out at the frame interval. It stamps every video frame with
// its place in the recording (frame number x the file's frame interval), so
// seeks, steps and the position shown work as they do on ASF recordings. The
// end of the file is reported once, when the frame timers have shown the last
// picture.
//
// Threading: the settings may come from any thread. The recording and the
// parser are used only under the turn lock: by the feeder thread's rounds, or
// by the owner while it holds a Held.
#pragma once

#include "stream/LegacyRecording.h"
#include "stream/StreamParser.h"

#include "ql/thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CChDecoder;

namespace ql::playback {

class LegacyFeeder {
public:
    static constexpr int kQueueLow = 10;
    static constexpr int kChunk = 65536;
    static constexpr int kParseCapacity = 1048576;
    static constexpr int kIdleMs = 5;

    using EndReport = std::function<void()>;

    LegacyFeeder(const LegacyRecording &recording, std::array<CChDecoder *, 4> decoders, int fileIntervalMs,
                 EndReport onEnd);
    ~LegacyFeeder();
    LegacyFeeder(const LegacyFeeder &) = delete;
    LegacyFeeder &operator=(const LegacyFeeder &) = delete;

    bool Start();
    void Stop();
    // The engine the feeder thread works for (before Start).
    void SetEngine(const void *engine) { m_pEngine = engine; }

    // Bit n: channel slot n plays, so its queue is kept topped up.
    void SetActive(int mask) { m_nActiveMask = mask; }
    void SetPlaying(bool playing) { m_bPlaying = playing; }
    void SetPaused(bool paused) { m_bPaused = paused; }
    void ResetEnd() { m_bEndReported = false; }
    bool EndReported() const { return m_bEndReported; }
    // Called by a frame timer that found its channel's queue empty: at the end
    // of the file, with every playing channel's queue empty and no picture
    // still being decoded (decodersIdle), the end is reported (once).
    void ReportEndIfDrained(const std::function<bool()> &decodersIdle);

    // The time stamp a video frame carries.
    uint64_t FrameTimeUs(int64_t frame) const { return static_cast<uint64_t>(frame) * m_nIntervalUs; }

    // Keeps the feeder idle while it lives, so the owner may move the reading.
    class Held {
    public:
        explicit Held(LegacyFeeder &feeder) : m_feeder(feeder), m_lock(feeder.m_turnLock) {}
        // Reading goes on from the key frame of slot at or before `frame`; the
        // channel decoders show nothing before `frame` itself. False when the
        // slot has no key frame there.
        bool SeekFrame(int slot, int64_t frame) { return m_feeder.SeekFrame(slot, frame); }
        // Reads until slot has a frame queued; false when the file ends first.
        bool FillSlot(int slot) { return m_feeder.FillSlot(slot); }
        bool AtEnd() const { return m_feeder.m_bAtEnd; }
        // True the first time the end is taken as reported (by the owner's step).
        bool TakeEnd() { return !m_feeder.m_bEndReported.exchange(true); }

    private:
        LegacyFeeder &m_feeder;
        std::lock_guard<std::mutex> m_lock;
    };

private:
    class Sink;

    void Body(const Event &stop);
    void Turn();
    bool ReadChunk();
    bool SeekFrame(int slot, int64_t frame);
    bool FillSlot(int slot);
    bool NeedsFrames() const;
    bool QueuesEmpty() const;

    const LegacyRecording &m_recording;
    const std::array<CChDecoder *, 4> m_decoders;
    const uint64_t m_nIntervalUs;
    const EndReport m_onEnd;
    std::unique_ptr<Sink> m_sink;

    std::mutex m_turnLock;
    // guarded by m_turnLock
    StreamParserState m_state;
    std::unique_ptr<uint8_t[]> m_parse;
    int m_nParseUsed = 0;
    int64_t m_nOffset = 0; // the next byte to read
    std::array<int64_t, 4> m_nextFrame{}; // frame number of each slot's next video frame
    std::atomic<bool> m_bAtEnd{false};

    std::atomic<int> m_nActiveMask{0};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bEndReported{false};
    const void *m_pEngine = nullptr;
    Thread m_thread;
};

} // namespace ql::playback
