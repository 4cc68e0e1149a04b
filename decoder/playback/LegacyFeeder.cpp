/*
 * Feeds a legacy recording to up to four channel decoders on its own thread. Each turn reads
 * chunks from the current offset into a parse buffer while some active decoder's queue is below
 * kQueueLow. ParseStream hands the parsed frames to the Sink and returns the new count of buffered
 * bytes; the Sink passes frames on, stamping video with the time of its per-slot frame count.
 * SeekFrame moves reading to a key frame and resets the parser, the counts and the decoders.
 * ReportEndIfDrained fires the end callback once, after the file has ended and the queues and
 * decoders are idle.
 */
#include "playback/LegacyFeeder.h"

#include "stream/CChDecoder.h"
#include "stream/StreamTags.h"
#include "support/EngineThread.h"

#include <cstring>

namespace ql::playback {

// Hands parsed frames to the channel decoders, video stamped with its place.
class LegacyFeeder::Sink : public StreamSink {
public:
    explicit Sink(LegacyFeeder &owner) : m_owner(owner) {}

    void Video(int slot, const uint8_t *data, int length, uint32_t tag, uint64_t) override
    {
        if (CChDecoder *d = Decoder(slot)) {
            // The frame number is read before the increment, so each video frame gets the time of
            // its own position. The count also advances for a slot without a decoder, so numbering
            // stays aligned with the file.
            const int64_t frame = m_owner.m_nextFrame[static_cast<size_t>(slot)];
            d->PutFrame(data, length, tag, m_owner.FrameTimeUs(frame));
        }
        if (slot >= 0 && slot < 4)
            ++m_owner.m_nextFrame[static_cast<size_t>(slot)];
    }
    void Audio(int slot, const uint8_t *data, int length) override
    {
        if (CChDecoder *d = Decoder(slot))
            d->InputAudio(data, length);
    }
    void Region(int slot, const uint8_t *data, int length) override
    {
        if (CChDecoder *d = Decoder(slot))
            d->InputRegion(data, length);
    }
    // Alarm records and camera changes of a recording are not acted on in play:
    // they were reported when the recorder sent them live.
    void Alarm(const uint8_t *, int) override {}
    void CameraMask(int) override {}
    void ChannelChange(int) override {}
    // A slot counts as running when it has a decoder.
    bool SlotRunning(int slot) override { return Decoder(slot) != nullptr; }

private:
    CChDecoder *Decoder(int slot) const { return slot >= 0 && slot < 4 ? m_owner.m_decoders[static_cast<size_t>(slot)] : nullptr; }

    LegacyFeeder &m_owner;
};

// A non-positive interval falls back to 40 ms; the interval is kept in microseconds, so 40 becomes
// 40000.
LegacyFeeder::LegacyFeeder(const LegacyRecording &recording, std::array<CChDecoder *, 4> decoders,
                           int fileIntervalMs, EndReport onEnd)
    : m_recording(recording), m_decoders(decoders),
      m_nIntervalUs(static_cast<uint64_t>(fileIntervalMs > 0 ? fileIntervalMs : 40) * 1000), m_onEnd(std::move(onEnd)),
      m_sink(std::make_unique<Sink>(*this)), m_parse(new uint8_t[kParseCapacity])
{
    m_state.type = recording.Type();
    m_state.kind = recording.Kind();
}

LegacyFeeder::~LegacyFeeder() { Stop(); }

bool LegacyFeeder::Start()
{
    if (m_thread.running())
        return true;
    // Starting while the thread runs returns true without a second thread.
    return m_thread.start("ql-legacyfeed", [this](const Event &stop) { Body(stop); });
}

void LegacyFeeder::Stop() { m_thread.stop(); }

void LegacyFeeder::Body(const Event &stop)
{
    const EngineThreadMark mark(m_pEngine, this);
    while (!stop.is_set()) {
        Turn();
        stop.wait(kIdleMs);
    }
}

void LegacyFeeder::Turn()
{
    std::lock_guard<std::mutex> turn(m_turnLock);
    if (!m_bPlaying || m_bPaused)
        return;
    // Reading goes on until every active queue reaches kQueueLow, the file ends, or a read fails.
    while (!m_bAtEnd && NeedsFrames())
        if (!ReadChunk())
            break;
}

// The flag is exchanged, so the callback fires once until SeekFrame clears it again.
void LegacyFeeder::ReportEndIfDrained(const std::function<bool()> &decodersIdle)
{
    // The queues first: once they are empty at the end nothing new starts, so a
    // decode still running was marked busy before its frame left the queue.
    if (m_bPlaying && m_bAtEnd && QueuesEmpty() && decodersIdle() && !m_bEndReported.exchange(true) && m_onEnd)
        m_onEnd();
}

bool LegacyFeeder::NeedsFrames() const
{
    // The mask is read once, so one check sees a single set of slots; bit i selects slot i, so
    // mask 5 checks slots 0 and 2.
    const int mask = m_nActiveMask;
    for (size_t i = 0; i < 4; ++i)
        if ((mask >> i & 1) && m_decoders[i] && m_decoders[i]->GetFrameCount() < kQueueLow)
            return true;
    return false;
}

bool LegacyFeeder::QueuesEmpty() const
{
    const int mask = m_nActiveMask;
    for (size_t i = 0; i < 4; ++i)
        if ((mask >> i & 1) && m_decoders[i] && m_decoders[i]->GetFrameCount() > 0)
            return false;
    return true;
}

bool LegacyFeeder::ReadChunk()
{
    // Reads at most kChunk bytes, and never more than the buffer's free room.
    const int room = kParseCapacity - m_nParseUsed;
    const int64_t got = m_recording.Read(m_nOffset, m_parse.get() + m_nParseUsed, static_cast<size_t>(room < kChunk ? room : kChunk));
    if (got <= 0) {
        // The end of the file (or an unreadable rest): what is buffered stays
        // incomplete for good.
        m_bAtEnd = true;
        // Any partly parsed leftover is discarded.
        m_nParseUsed = 0;
        return false;
    }
    m_nOffset += got;
    m_nParseUsed = ParseStream(m_state, m_parse.get(), m_nParseUsed + static_cast<int>(got), kParseCapacity, *m_sink);
    return true;
}

bool LegacyFeeder::SeekFrame(int slot, int64_t frame)
{
    const int64_t key = m_recording.KeyFrameAtOrBefore(slot, frame);
    if (key < 0)
        return false;
    // Reading restarts at the key frame's tag offset with an empty buffer and a fresh parser that
    // keeps only type and kind.
    const int64_t offset = m_recording.VideoFrames(slot)[static_cast<size_t>(key)].tagOffset;
    m_nOffset = offset;
    m_nParseUsed = 0;
    const int type = m_state.type, kind = m_state.kind;
    m_state = StreamParserState();
    m_state.type = type;
    m_state.kind = kind;
    m_bAtEnd = false;
    m_bEndReported = false;
    for (int s = 0; s < 4; ++s) {
        // Each slot's frame count restarts at its number of frames before the new offset, so frame
        // times stay tied to file position.
        m_nextFrame[static_cast<size_t>(s)] = m_recording.FramesBefore(s, offset);
        if (CChDecoder *d = m_decoders[static_cast<size_t>(s)]) {
            // The other channels join at their own next key frame.
            d->ResetBuffers(true);
            // Only the sought slot gets a presentation start, the time of the requested frame
            // rather than of the key frame.
            if (s == slot)
                d->SetPresentFrom(FrameTimeUs(frame));
        }
    }
    return true;
}

bool LegacyFeeder::FillSlot(int slot)
{
    // slot & 3 keeps the index within 0 to 3.
    CChDecoder *d = m_decoders[static_cast<size_t>(slot & 3)];
    // Reads until the slot's decoder holds a frame. Returns false if the file ends or a read fails
    // first, and also when the slot has no decoder.
    while (d && d->GetFrameCount() == 0)
        if (m_bAtEnd || !ReadChunk())
            return false;
    return d != nullptr;
}

} // namespace ql::playback
