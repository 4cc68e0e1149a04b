/*
 * Queues whole video frames: payload bytes go into one byte ring, and each frame's tag, time and
 * length go into a fixed cycle of slots linked through next. Slots and bytes are consumed in the
 * order they were added. So the read position is always the start of the oldest frame's bytes, and
 * dropping a frame only advances it by that slot's length. PutFrame evicts the oldest frames to
 * make room; GetFrame pops the front one.
 */
#include "video/buffer/CVideoBuffer.h"

#include "support/RingCopy.h"
#include "ql/platform.h"

#include <new>

namespace {
constexpr uint32_t kSideDataTag = 0x63643939; // "99dc"
}

CVideoBuffer::CVideoBuffer()
{
    for (int i = 0; i < kSlotCount; ++i) m_slots[i].next = &m_slots[(i + 1) % kSlotCount];
    m_pReadSlot = m_pWriteSlot = &m_slots[0];
}

int CVideoBuffer::Init(int size)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_pData.reset();
    m_nDataSize = 0;
    ResetLocked();
    // Storage is released and the queue emptied before the size check, so a zero size or a failed
    // allocation leaves an empty queue with no ring.
    if (size <= 0) return 0;
    m_pData.reset(new (std::nothrow) uint8_t[size]);
    if (!m_pData) return 0;
    m_nDataSize = m_nFreeSize = size;
    return 1;
}

void CVideoBuffer::Reset()
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    ResetLocked();
}

void CVideoBuffer::ResetLocked()
{
    for (int i = 0; i < kSlotCount; ++i) m_slots[i].next = &m_slots[(i + 1) % kSlotCount];
    m_nFreeSize = m_nDataSize;
    m_nReadPos = m_nWritePos = 0;
    m_pReadSlot = m_pWriteSlot = &m_slots[0];
    m_nFrameCount = 0;
}

void CVideoBuffer::PutFrame(const uint8_t *data, int len, uint32_t tag, uint64_t time)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // At the frame limit the new frame is dropped rather than an older one.
    if (m_nFrameCount >= kMaxFrames) {
        ++m_stats.droppedForCount;
        return;
    }
    if (!m_pData || len < 0 || (len > 0 && !data) || len > m_nDataSize) {
        ++m_stats.refusedTooLong;
        ql_trace("CVideoBuffer: frame of %d bytes refused (ring %d bytes)", len, m_nDataSize);
        return;
    }
    while (m_nFreeSize < len && m_nFrameCount > 0) DropOldest();
    if (m_nFreeSize < len) {
        // Only reachable if the bookkeeping came apart; start again empty.
        ++m_stats.refusedTooLong;
        ql_trace("CVideoBuffer: no room for %d bytes with an empty queue, reset", len);
        ResetLocked();
        return;
    }
    m_pWriteSlot->tag = tag;
    m_pWriteSlot->timeLow = static_cast<uint32_t>(time);
    m_pWriteSlot->timeHigh = static_cast<uint32_t>(time >> 32);
    m_nFreeSize -= len;
    // A zero-length frame still takes a slot but no ring bytes.
    if (len > 0) m_nWritePos = ql::RingWrite(m_pData.get(), m_nDataSize, m_nWritePos, data, len);
    m_pWriteSlot->length = len;
    m_pWriteSlot = m_pWriteSlot->next;
    ++m_nFrameCount;
}

void CVideoBuffer::DropOldest()
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (m_nFrameCount <= 0) return;
    m_nFreeSize += m_pReadSlot->length;
    m_nReadPos = ql::RingAdvance(m_nDataSize, m_nReadPos, m_pReadSlot->length);
    m_pReadSlot = m_pReadSlot->next;
    --m_nFrameCount;
    ++m_stats.droppedOldest;
}

int CVideoBuffer::GetFrame(uint8_t *dst, int capacity, int &len, uint32_t &tag, uint64_t &time,
                           uint64_t &nextTime)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // len and tag are zeroed so an empty result reads as 0; time and nextTime keep their old
    // values when 0 is returned.
    len = 0;
    tag = 0;
    for (;;) {
        if (m_nFrameCount <= 0) return 0;
        if (m_pReadSlot == m_pWriteSlot) {
            ql_trace("CVideoBuffer: %d frames counted but no slot filled, reset", m_nFrameCount);
            ResetLocked();
            return 0;
        }
        FrameSlot *slot = m_pReadSlot;
        // A frame longer than capacity, or any frame when dst is null, is discarded the way
        // DropOldest does but counted as skippedTooLarge, and the loop tries the next one.
        if (slot->length <= capacity && dst) break;
        ++m_stats.skippedTooLarge;
        ql_trace("CVideoBuffer: frame of %d bytes skipped (destination %d bytes)", slot->length,
                 capacity);
        m_nFreeSize += slot->length;
        m_nReadPos = ql::RingAdvance(m_nDataSize, m_nReadPos, slot->length);
        m_pReadSlot = slot->next;
        --m_nFrameCount;
    }
    FrameSlot *slot = m_pReadSlot;
    len = slot->length;
    tag = slot->tag;
    time = slot->Time();
    m_nReadPos = ql::RingRead(m_pData.get(), m_nDataSize, m_nReadPos, dst, len);
    m_nFreeSize += len;
    m_pReadSlot = slot->next;
    --m_nFrameCount;

    nextTime = 0;
    // Side-data frames are passed over; nextTime stays 0 when no other frame is queued.
    for (FrameSlot *s = m_pReadSlot; s != m_pWriteSlot; s = s->next) {
        if (s->tag != kSideDataTag) {
            nextTime = s->Time();
            break;
        }
    }
    return 1;
}

uint32_t CVideoBuffer::PeekTag() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // Returns 0 for an empty queue; the overload below tells that apart from a queued tag of 0.
    return m_nFrameCount > 0 ? m_pReadSlot->tag : 0;
}

int CVideoBuffer::PeekTag(uint32_t &tag) const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (m_nFrameCount <= 0) return 0;
    tag = m_pReadSlot->tag;
    return 1;
}

int CVideoBuffer::PeekTime(uint64_t &time) const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (m_nFrameCount <= 0) return 0;
    time = m_pReadSlot->Time();
    return 1;
}

int CVideoBuffer::GetFrameCount() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nFrameCount;
}

CVideoBuffer::Stats CVideoBuffer::GetStats() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_stats;
}
