// The single-file engine: sound, picture, text and capture of its channels.
#include "playback/CAVFileProce.h"

#include "video/osd/BitmapFonts.h"
#include "stream/CChDecoder.h"
#include "video/capture/VideoImage.h"

namespace {
CChDecoder *Slot(std::array<std::unique_ptr<CChDecoder>, 4> &decoders, int32_t channel)
{
    return decoders[static_cast<size_t>(((channel % 4) + 4) % 4)].get();
}
} // namespace

int32_t CAVFileProce::OpenSound() { return OpenSoundEx(m_nChannel); }

int32_t CAVFileProce::CloseSound() { return CloseSoundEx(m_nChannel); }

int32_t CAVFileProce::SetVolume(int32_t volume) { return SetVolumeEx(m_nChannel, volume); }

int32_t CAVFileProce::OpenSoundEx(int32_t channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, channel);
    if (!d)
        return 0;
    d->SoundOn();
    return 1;
}

int32_t CAVFileProce::CloseSoundEx(int32_t channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, channel);
    if (!d)
        return 0;
    d->SoundOff();
    return 1;
}

int32_t CAVFileProce::SetVolumeEx(int32_t channel, int32_t volume)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, channel);
    if (!d || volume < 0)
        return 0;
    // One value for both sides: left in the low word, right in the high word.
    const uint32_t v = static_cast<uint32_t>(volume) & 0xFFFFu;
    return d->SetVolume(v | v << 16);
}

int32_t CAVFileProce::PauseLocalSound(int32_t pause)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // What was decoded before the pause is dropped, so sound resumes with what
    // plays then rather than with a stale second.
    if (m_pChDecoder[0])
        m_pChDecoder[0]->Audio().Clear();
    for (auto &d : m_pChDecoder)
        if (d)
            d->Wave().Pause(pause != 0);
    return 1;
}

int32_t CAVFileProce::GetVideoSize(int32_t *width, int32_t *height, int32_t channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, channel);
    if (!d)
        return 0;
    *width = d->PictureWidth();
    *height = d->PictureHeight();
    return 1;
}

int32_t CAVFileProce::SetDrawWindowMode(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto &d : m_pChDecoder)
        if (d)
            d->SetDrawWindowMode(mode);
    return 1;
}

int32_t CAVFileProce::SetDecoderParameter(const DecoderParameterBlock &block)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_params = block;
    if (m_feeder)
        m_feeder->SetSkipThreshold(block.SkipFrameThreshold);
    return 1;
}

// Every file type reports to the frame callback, not type 4 alone: callers
// follow play by it (the time of each picture shown, which the position,
// snapshots and a player's clock read), and an ASF or older recording has no
// other per-picture report. Type 4 key frames still hand over their
// information block as well (channel word bit 24 clear; times carry bit 24).
void CAVFileProce::SetFrameCallBack(void *user, FrameInfoCallback callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto &d : m_pChDecoder)
        if (d)
            d->SetFrameCallBack(user, callback);
}

void CAVFileProce::SetDrawCallBack(int32_t index, DrawCallback callback, void *user)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (CChDecoder *d = Slot(m_pChDecoder, index))
        d->Video().display().SetDrawCallBack(callback, user);
}

void CAVFileProce::SetBFrameCallBack(void *user, BinaryFrameCallback callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto &d : m_pChDecoder)
        if (d)
            d->SetBFrameCallBack(user, callback);
}

int32_t CAVFileProce::SetOsd(int32_t line, const char *text, int32_t position, int32_t colour, int32_t enable)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, line);
    if (!d)
        return 0;
    ql::VideoDisplay &display = d->Video().display();
    if (!enable) {
        display.glyphText().clear();
        return 1;
    }
    return display.glyphText().set(text, position, colour, ql::GlyphFonts()) ? 1 : 0;
}

int32_t CAVFileProce::SetOSDString(const char *text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, m_nChannel);
    return d && d->Video().display().line().setText(text) ? 1 : 0;
}

int32_t CAVFileProce::CaptureVideoImage(int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width,
                                        int32_t *height, int32_t flip)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CChDecoder *d = Slot(m_pChDecoder, channel);
    return d ? ql::captureVideoImage(d->Video(), -1, buffer, size, width, height, flip) : 0;
}
