// The single-file engine on older recordings (types 1-4): opening the file's
// frame table, seeking by second and stepping by picture.
#include "playback/CAVFileProce.h"

#include "stream/CChDecoder.h"

#include "ql/platform.h"

#include <string>

using ql::playback::LegacyFeeder;

namespace {
// A step reads and decodes at most this many frames looking for one to show.
constexpr int kMaxStepFrames = 1000;
} // namespace

bool CAVFileProce::OpenLegacy(const char *fileName)
{
    if (m_nFileType < 1 || m_nFileType > 4)
        return true; // not an older recording: nothing to read here
    auto recording = std::make_unique<ql::LegacyRecording>();
    std::string why;
    if (!recording->Open(fileName, m_nFileType, m_nSubType, &why)) {
        ql_trace("QUOLAN_Decoder: older recording refused: %.200s", why.c_str());
        return false;
    }
    m_nLengthAtOpen = recording->LengthSeconds(m_nFileInterval);
    PlayTime start{}, end{};
    // A name without times (".car", ".m65"): the recorder's clock in the frames
    // dates the recording.
    if (m_reader.IsLengthUnknown() && recording->ClockTimes(m_nLengthAtOpen, &start, &end))
        m_reader.SetContentTimes(start, end, m_nLengthAtOpen);
    std::array<CChDecoder *, 4> decoders{};
    for (size_t i = 0; i < 4; ++i) {
        decoders[i] = m_pChDecoder[i].get();
        if (decoders[i])
            decoders[i]->SetFileFed(true);
    }
    auto feeder = std::make_unique<LegacyFeeder>(*recording, decoders, m_nFileInterval, [this] { ReportEnd(); });
    feeder->SetEngine(this);
    if (!feeder->Start())
        return false;
    m_legacy = std::move(recording);
    m_legacyFeeder = std::move(feeder);
    return true;
}

// The channel whose picture stands for the position: the engine's channel when
// the recording holds it, else the first it holds.
int CAVFileProce::LegacyMainSlot() const
{
    const int mask = m_legacy ? m_legacy->ChannelMask() : 1;
    if (mask >> m_nChannel & 1)
        return m_nChannel;
    for (int slot = 0; slot < 4; ++slot)
        if (mask >> slot & 1)
            return slot;
    return 0;
}

int32_t CAVFileProce::LegacySeekSecond(int64_t seconds)
{
    if (seconds < 0 || seconds > m_nLengthAtOpen)
        return 0;
    const int slot = LegacyMainSlot();
    const int64_t frames = static_cast<int64_t>(m_legacy->VideoFrames(slot).size());
    int64_t frame = seconds * 1000 / m_nFileInterval;
    if (frame >= frames)
        frame = frames - 1;
    LegacyFeeder::Held held(*m_legacyFeeder);
    if (!held.SeekFrame(slot, frame))
        return 0;
    if (m_bPlaying && m_bPaused)
        LegacyShowNext(held, slot); // a paused picture shows the new position
    return 1;
}

// Decodes the slot's queued frames until one is shown; false at the end.
bool CAVFileProce::LegacyShowNext(LegacyFeeder::Held &held, int slot)
{
    CChDecoder *d = m_pChDecoder[static_cast<size_t>(slot)].get();
    if (!d)
        return false;
    const uint64_t before = d->ShownCount();
    for (int i = 0; i < kMaxStepFrames; ++i) {
        if (!held.FillSlot(slot))
            return false;
        d->DecodeStep();
        if (d->ShownCount() != before)
            return true;
    }
    return false;
}

int32_t CAVFileProce::LegacyStepHeld(bool back)
{
    const int slot = LegacyMainSlot();
    LegacyFeeder::Held held(*m_legacyFeeder);
    if (!back) {
        bool any = false;
        for (int s = 0; s < 4; ++s)
            if ((m_legacy->ChannelMask() >> s & 1) && s < m_nChannelsInUse)
                any = LegacyShowNext(held, s) || any;
        if (!any && held.AtEnd() && held.TakeEnd())
            ReportEnd();
        return any ? 1 : 0;
    }
    const CChDecoder *d = m_pChDecoder[static_cast<size_t>(slot)].get();
    if (!d || d->ShownCount() == 0)
        return 0;
    const int64_t shown = static_cast<int64_t>(d->LastShownUs() / (static_cast<uint64_t>(m_nFileInterval) * 1000));
    if (shown <= 0 || !held.SeekFrame(slot, shown - 1))
        return 0;
    return LegacyShowNext(held, slot) ? 1 : 0;
}
