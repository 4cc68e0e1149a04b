// The input side of the stream engine: pushes, the parsers' sink, the source
// buffer drain and whole frames pushed past the parsers.
#include "stream/CAVDataProc.h"

#include "support/StreamCallbacks.h"
#include "stream/CChDecoder.h"
#include "stream/StreamTags.h"

#include "ql/platform.h"

#include <cstring>

// Routes parsed frames to the channel decoders; frames for an empty slot are dropped.
class CAVDataProc::Sink : public ql::StreamSink {
public:
    // Keeps a reference to the engine; its callbacks run inside ParseStream, which ParseLocked
    // calls with m_lock held, so they read and change the engine's slots and fields directly.
    explicit Sink(CAVDataProc &owner) : m_owner(owner) {}

    // The time stamp is recorded even when the slot has no decoder, split into two 32-bit halves:
    // 0x100000002 stores low 2 in m_nLastTime[0] and high 1 in m_nLastTime[1].
    void Video(int slot, const uint8_t *data, int length, uint32_t tag, uint64_t time) override
    {
        if (CChDecoder *d = m_owner.SlotLocked(slot))
            d->PutFrame(data, length, tag, time);
        m_owner.m_nLastTime[0] = static_cast<uint32_t>(time);
        m_owner.m_nLastTime[1] = static_cast<uint32_t>(time >> 32);
    }
    void Audio(int slot, const uint8_t *data, int length) override
    {
        if (CChDecoder *d = m_owner.SlotLocked(slot))
            d->InputAudio(data, length);
    }
    void Region(int slot, const uint8_t *data, int length) override
    {
        if (CChDecoder *d = m_owner.SlotLocked(slot))
            d->InputRegion(data, length);
    }
    void Alarm(const uint8_t *data, int length) override
    {
        // The alarm callback is looked up at each alarm; with none set, no record is built.
        const ql::StreamCallbacks callbacks = ql::GetStreamCallbacks();
        if (!callbacks.alarm)
            return;
        AlarmRecord record{};
        // At most 52 bytes of payload are copied; a shorter payload leaves the rest of the record
        // zero from its value initialisation.
        std::memcpy(record.data, data, static_cast<size_t>(length < 52 ? length : 52));
        std::memcpy(record.device_name, m_owner.m_szDeviceName, sizeof record.device_name);
        callbacks.alarm(callbacks.alarmUser, &record);
    }
    void CameraMask(int digit) override
    {
        // Only slot 0 takes the mask: the engine's window becomes the first split window and the
        // other three are left null.
        if (CChDecoder *d = m_owner.SlotLocked(0)) {
            const QL_HWND windows[4] = {m_owner.m_hWindow, nullptr, nullptr, nullptr};
            d->Video().setSplitWindows(windows, digit, m_owner.m_nKind);
        }
    }
    void ChannelChange(int) override
    {
        // Slots 0-3 are only retired here; their decoders are stopped and destroyed by
        // DestroyRetired once m_lock is released.
        for (int32_t slot = 0; slot < 4; ++slot)
            m_owner.RetireLocked(slot);
        if (m_owner.m_bAvAnalysisFired)
            return;
        // The flag is set before the callback, so later channel changes do not repeat the analysis
        // callback.
        m_owner.m_bAvAnalysisFired = 1;
        const ql::StreamCallbacks callbacks = ql::GetStreamCallbacks();
        if (callbacks.analysis)
            callbacks.analysis(callbacks.analysisUser, m_owner.m_nDeviceValueA, m_owner.m_nDeviceValueB);
    }
    bool SlotRunning(int slot) override
    {
        // False for an empty slot as well as for a decoder whose thread is not running.
        CChDecoder *d = m_owner.SlotLocked(slot);
        return d && d->ThreadRunning();
    }

private:
    CAVDataProc &m_owner;
};

// Fails without touching the buffer when it is missing or the data does not fit: with capacity
// 1048576 and 1048000 used, a 1000-byte push fails because only 576 bytes remain. A zero length
// still runs the parser over the bytes already held.
bool CAVDataProc::ParseLocked(const uint8_t *data, int32_t length)
{
    if (!m_pParseBuffer || length > m_nParseCapacity - m_nParseUsed)
        return false;
    if (length > 0) {
        std::memcpy(m_pParseBuffer.get() + m_nParseUsed, data, static_cast<size_t>(length));
        m_nParseUsed += length;
    }
    m_parser.currentChannel = m_nCurrentChannel;
    Sink sink(*this);
    // ParseStream's result becomes the new fill level, so the bytes it leaves are parsed again
    // with the next push.
    m_nParseUsed = ql::ParseStream(m_parser, m_pParseBuffer.get(), m_nParseUsed, m_nParseCapacity, sink);
    return true;
}

int32_t CAVDataProc::InputData(const uint8_t *data, uint32_t length)
{
    // Rejects pushes larger than 128 parse buffers (134217728 bytes) before the lock is taken.
    if (length > static_cast<uint32_t>(kParseBufferSize) * 128)
        return 0;
    int32_t result = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_nType == 0)
            return 0;
        // In stream mode 1 the bytes are only stored and the source buffer's Write result is
        // returned; slot 0's decode thread parses them later through DrainSourceBuffer.
        if (m_nStreamMode == 1)
            return m_sourceBuffer.Write(data, static_cast<int>(length));
        result = ParseLocked(data, static_cast<int32_t>(length)) ? 1 : 0;
    }
    // Decoders retired by a channel change during parsing are destroyed here, after the guard has
    // released m_lock.
    DestroyRetired();
    return result;
}

// Works only in stream mode 1 and only for slot 0's decoder; any other caller returns without
// reading.
void CAVDataProc::DrainSourceBuffer(CChDecoder *caller)
{
    SourceBufferCallback callback = nullptr;
    void *user1 = nullptr;
    void *user2 = nullptr;
    int32_t freeBytes = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_nStreamMode != 1 || SlotLocked(0) != caller)
            return;
        if (!m_pDrainScratch)
            m_pDrainScratch.reset(new uint8_t[kDrainChunk]);
        // Take only what the parse buffer can hold, so nothing accepted is lost.
        int32_t room = m_nParseCapacity - m_nParseUsed;
        // With 30000 bytes of room, at most 30000 are read; with no room, nothing is read.
        int32_t want = room < kDrainChunk ? room : kDrainChunk;
        int32_t got = want > 0 ? m_sourceBuffer.Read(m_pDrainScratch.get(), want) : 0;
        if (got > 0)
            ParseLocked(m_pDrainScratch.get(), got);
        freeBytes = m_sourceBuffer.GetFreeSize();
        // The notice fires once when free space falls to the threshold, and m_bNoticeArmed stays
        // cleared afterwards; the callback runs after m_lock is released.
        if (m_bNoticeArmed && m_pSourceCallback && freeBytes <= m_nNoticeThreshold) {
            m_bNoticeArmed = 0;
            callback = m_pSourceCallback;
            user1 = m_pSourceUser1;
            user2 = m_pSourceUser2;
        }
    }
    if (callback)
        callback(0, freeBytes, user1, user2);
}

int32_t CAVDataProc::InputFrame(uint32_t tag, const uint8_t *frame, uint32_t length)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Returns 0 only when the engine is not opened; an oversized frame is dropped but still
    // answered with 1.
    if (m_nType == 0 || length > static_cast<uint32_t>(CVideoBuffer::kChannelDataSize))
        return m_nType == 0 ? 0 : 1;
    int32_t slot = 0;
    // Type 1 uses the current channel, types 3 and 4 the low two bits of the tag (tag 6 gives slot
    // 2), and every other type slot 0.
    if (m_nType == 1)
        slot = m_nCurrentChannel;
    else if (m_nType == 3 || m_nType == 4)
        slot = static_cast<int32_t>(tag & 3);
    CChDecoder *d = SlotLocked(slot);
    if (!d)
        return 1;
    const int len = static_cast<int>(length);
    switch (ql::ClassOf(tag)) {
    case ql::TagClass::Audio:
        // Types 5 and up carry an 8-byte prefix before the audio; frames of 8 bytes or fewer give
        // no audio.
        if (m_nType >= 5) {
            if (len > 8)
                d->InputAudio(frame + 8, len - 8);
        } else {
            d->InputAudio(frame, len);
        }
        break;
    case ql::TagClass::VideoKey:
    case ql::TagClass::Video: {
        uint64_t time = 0;
        // Bytes 8-11 give the high half and bytes 12-15 the low half of the big-endian time;
        // frames shorter than 16 bytes get time 0.
        if (len >= 16)
            time = static_cast<uint64_t>(ql::ReadU32BigEndian(frame + 8)) << 32 | ql::ReadU32BigEndian(frame + 12);
        d->PutFrame(frame, len, tag, time);
        break;
    }
    case ql::TagClass::Region: d->InputRegion(frame, len); break;
    default: break;
    }
    return 1;
}

int64_t CAVDataProc::DroppedFrames() const
{
    // Taken under m_lock because the parser counts drops while parsing under the same lock.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_parser.droppedFrames;
}
