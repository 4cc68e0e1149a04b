// CVideoBuffer: a bounded queue of whole frames (tag, time stamp, bytes) between the
// stream parsers / file readers and a channel's decode thread. It carries every
// non-audio frame, side-data ("99dc") frames included.
//
// Capacity: a data ring of fixed size and a ring of 500 slots, of which at most 499
// hold frames. Policies when full:
//   - 499 frames queued: the new frame is dropped (counted).
//   - bytes short: the oldest frames are discarded until the new one fits (counted).
//   - a frame longer than the whole data ring is refused (counted, traced).
//
// Threading: every member may be called from any thread; each call takes the
// buffer's own (re-entrant) lock and no other lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "ql/lock.h"

class CVideoBuffer {
public:
    static constexpr int kSlotCount = 500;
    static constexpr int kMaxFrames = kSlotCount - 1;
    // Size of the data ring of a channel decoder.
    static constexpr int kChannelDataSize = 4194304;

    struct Stats {
        int64_t droppedForCount = 0;  // new frames dropped while 499 were queued
        int64_t droppedOldest = 0;    // queued frames discarded to make room
        int64_t refusedTooLong = 0;   // frames longer than the data ring
        int64_t skippedTooLarge = 0;  // frames larger than the reader's destination
    };

    CVideoBuffer();
    virtual ~CVideoBuffer() = default;
    CVideoBuffer(const CVideoBuffer &) = delete;
    CVideoBuffer &operator=(const CVideoBuffer &) = delete;

    // Allocates a data ring of size bytes (replacing the old one) and empties the
    // queue. Returns 0 when size is not positive or the allocation fails.
    int Init(int size);
    void Reset();
    // Appends one frame, discarding the oldest frames if bytes are short.
    void PutFrame(const uint8_t *data, int len, uint32_t tag, uint64_t time);
    // Takes the oldest frame into dst (capacity bytes). nextTime is the time stamp of
    // the next frame that is not side data, or 0 when none is queued. Frames larger
    // than capacity are skipped (counted). Returns 0 with len = tag = 0 when empty.
    int GetFrame(uint8_t *dst, int capacity, int &len, uint32_t &tag, uint64_t &time,
                 uint64_t &nextTime);
    // Tag of the oldest frame, or 0 when empty.
    uint32_t PeekTag() const;
    int PeekTag(uint32_t &tag) const;
    int PeekTime(uint64_t &time) const;
    int GetFrameCount() const;
    Stats GetStats() const;

private:
    struct FrameSlot {
        uint32_t tag = 0;
        int32_t length = 0;
        uint32_t timeLow = 0;
        uint32_t timeHigh = 0;
        FrameSlot *next = nullptr;
        uint64_t Time() const { return (static_cast<uint64_t>(timeHigh) << 32) | timeLow; }
    };

    void DropOldest();
    void ResetLocked();

    mutable ql::RecursiveLock m_lock;
    // guarded by m_lock
    std::unique_ptr<uint8_t[]> m_pData;
    FrameSlot m_slots[kSlotCount];
    FrameSlot *m_pReadSlot;
    FrameSlot *m_pWriteSlot;
    int m_nDataSize = 0;
    int m_nReadPos = 0;
    int m_nWritePos = 0;
    int m_nFreeSize = 0;
    int m_nFrameCount = 0;
    Stats m_stats;
};
