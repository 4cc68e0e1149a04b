// The multi-file engine: sound, equaliser, pictures, text and capture of its
// channels. Channel n of the application is the single-file engine of slot n.
#include "playback/CMulPlay.h"

#include "audio/Equaliser.h"
#include "playback/CAVFileProce.h"
#include "stream/CChDecoder.h"
#include "video/capture/JpegSnapshot.h"

namespace {
// "NAME_n.ext" for channel n, as the AVI converter names its channels.
std::string channelPath(const std::string &path, int channel)
{
    // A dot counts as the extension only if it comes after the last separator. "snap.jpg" for
    // channel 2 gives "snap_2.jpg", and "C:/a.b/cap" gives "C:/a.b/cap_2".
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    return stem + "_" + std::to_string(channel) + extension;
}
} // namespace

// Takes no lock of its own, so callers hold m_requestLock so that the slot's engine is not closed
// while in use.
CAVFileProce *CMulPlay::SlotEngine(int32_t channel)
{
    return channel >= 0 && channel < 4 ? m_ch[static_cast<size_t>(channel)].engine.get() : nullptr;
}

int32_t CMulPlay::OpenSoundEx(int32_t channel)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    CAVFileProce *e = SlotEngine(channel);
    if (!e)
        return 0;
    // The choice of sound channel is remembered so ConfigureAndStart opens sound again on the
    // engine a seek puts in this slot. Each slot's engine plays sound from its own channel 0.
    m_nSoundChannel = channel;
    return e->OpenSoundEx(0);
}

int32_t CMulPlay::CloseSoundEx(int32_t channel)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    CAVFileProce *e = SlotEngine(channel);
    if (!e)
        return 0;
    if (m_nSoundChannel == channel)
        m_nSoundChannel = -1;
    return e->CloseSoundEx(0);
}

int32_t CMulPlay::SetVolumeEx(int32_t channel, int32_t volume)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    CAVFileProce *e = SlotEngine(channel);
    return e ? e->SetVolumeEx(0, volume) : 0;
}

int32_t CMulPlay::PauseLocalSound(int32_t pause)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->PauseLocalSound(pause);
    return 1;
}

int32_t CMulPlay::SetEQValue(float gainDb, int32_t band)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // Bands run from 0 to 32, one per element of m_eqValues.
    if (band < 0 || band > 32)
        return 0;
    m_eqValues[static_cast<size_t>(band)] = gainDb;
    // The equaliser is one for the process; each open player sets the same band.
    int result = 1;
    // The result is 1 if no engine is open, and 0 as soon as one SetValue call fails.
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            result = Equaliser::Instance().SetValue(0, band, gainDb) ? result : 0;
    return result;
}

int32_t CMulPlay::GetEQLevelMeter(float *levels, int32_t count, int32_t player, int32_t channel)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // player only has to name an open slot. The levels come from the process-wide equaliser for
    // channel.
    if (player < 0 || player > 3 || !m_ch[static_cast<size_t>(player)].engine)
        return 0;
    return Equaliser::Instance().GetLevels(channel, levels, count) ? 1 : 0;
}

int32_t CMulPlay::SetDrawWindowMode(int32_t mode)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // The mode is stored so engines opened later get it in ConfigureAndStart. The initial -1 means
    // none was ever set.
    m_nDrawMode = mode;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->SetDrawWindowMode(mode);
    return 1;
}

int32_t CMulPlay::SetPicUpturn(int32_t channel, int32_t mirror)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    CAVFileProce *e = SlotEngine(channel);
    // Mirroring acts on the decoder of the slot engine's channel 0. The call returns 1 even when
    // the slot is empty or has no decoder.
    if (e)
        if (CChDecoder *d = e->Decoder(0))
            d->SetMirror(mirror != 0);
    return 1;
}

int32_t CMulPlay::SetDecoderParameter(const DecoderParameterBlock &block)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    m_params = block;
    // The flag lets ConfigureAndStart apply the block to engines opened after this call.
    m_bParamsSet = true;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->SetDecoderParameter(block);
    return 1;
}

void CMulPlay::SetFrameCallBack(void *user, FrameInfoCallback callback)
{
    std::lock_guard<std::mutex> targets(m_targetLock);
    m_pFrameCallback = callback;
    m_pFrameUser = user;
}

void CMulPlay::SetDrawCallBack(int32_t index, DrawCallback callback, void *user)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    if (index < 0 || index > 3)
        return;
    // Stored per slot so that the engine a later seek installs in this slot gets the same
    // callback.
    m_drawCallbacks[static_cast<size_t>(index)] = {callback, user};
    if (CAVFileProce *e = m_ch[static_cast<size_t>(index)].engine.get())
        e->SetDrawCallBack(0, callback, user);
}

void CMulPlay::SetBFrameCallBack(void *user, BinaryFrameCallback callback)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    {
        std::lock_guard<std::mutex> targets(m_targetLock);
        m_pBFrameCallback = callback;
        m_pBFrameUser = user;
    }
    // Side data comes from the master's file only, once.
    const int master = MasterChannel();
    if (master >= 0)
        m_ch[static_cast<size_t>(master)].engine->SetBFrameCallBack(user, callback);
}

int32_t CMulPlay::SetOSDString(const char *text)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    int result = 0;
    // Gives 1 if any open engine accepted the text.
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            result = ch.engine->SetOSDString(text) ? 1 : result;
    return result;
}

int32_t CMulPlay::CaptureVideoImage(int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width, int32_t *height,
                                    int32_t flip)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    CAVFileProce *e = SlotEngine(channel);
    return e ? e->CaptureVideoImage(0, buffer, size, width, height, flip) : 0;
}

// One JPEG per channel of the mask (the channel argument alone without a mask):
// the lowest under the path given, channel n under "NAME_n.ext".
int32_t CMulPlay::DoCapture()
{
    // Only the low four bits of the mask count. With mask 0 and channel 6, 6 & 3 gives slot 2, so
    // the mask becomes 4.
    int mask = m_nCaptureMask & 0xF;
    if (mask == 0)
        mask = 1 << (m_nCaptureChannel & 3);
    if (m_strCapturePath.empty())
        return 0;
    bool first = true, all = true;
    for (int slot = 0; slot < 4; ++slot) {
        CAVFileProce *e = m_ch[static_cast<size_t>(slot)].engine.get();
        CChDecoder *d = e ? e->Decoder(0) : nullptr;
        if (!(mask & (1 << slot)) || !d || !d->HasH264())
            continue; // only channels with a picture
        // The first slot that captures uses the path as given, and later ones use channel numbers
        // from 1. For mask 6 and "x.jpg", slot 1 writes "x.jpg" and slot 2 writes "x_3.jpg".
        const std::string path = first ? m_strCapturePath : channelPath(m_strCapturePath, slot + 1);
        first = false;
        all = ql::captureJpegSnapshot(d->Video(), path.c_str(), m_nCaptureQuality) == 1 && all;
    }
    // Gives 0 if no selected slot had a picture, or if any capture failed.
    return !first && all ? 1 : 0;
}
