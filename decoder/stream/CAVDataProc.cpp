// The stream engine: opening, starting and stopping its channel decoders, sound,
// settings and the picture functions of a stream handle.
#include "stream/CAVDataProc.h"
#include "support/EngineThread.h"

#include "video/osd/BitmapFonts.h"
#include "stream/CChDecoder.h"
#include "video/capture/JpegSnapshot.h"
#include "video/capture/VideoImage.h"

#include "ql/platform.h"

#include <algorithm>
#include <cstring>
#include <new>

using Guard = std::lock_guard<std::recursive_mutex>;

CAVDataProc::CAVDataProc() = default;

CAVDataProc::~CAVDataProc()
{
    {
        // Every slot is retired under the lock, and their threads are stopped and destroyed
        // afterwards, outside it.
        Guard guard(m_lock);
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            RetireLocked(slot);
    }
    DestroyRetired();
}

int32_t CAVDataProc::Open(int32_t type, int32_t kind)
{
    Guard guard(m_lock);
    // A handle opens once: a nonzero m_nType blocks further calls, as does a type outside 1-6.
    if (m_nType != 0 || type < 1 || type > 6)
        return 0;
    // A failed allocation returns 0 with m_nType still 0, so Open can be tried again.
    m_pParseBuffer.reset(new (std::nothrow) uint8_t[kParseBufferSize]);
    if (!m_pParseBuffer)
        return 0;
    m_nParseUsed = 0;
    m_nType = type;
    m_nKind = kind;
    // Parser state restarts empty and carries the handle's type and kind.
    m_parser = ql::StreamParserState{};
    m_parser.type = type;
    m_parser.kind = kind;
    return 1;
}

CChDecoder *CAVDataProc::SlotLocked(int32_t slot) const
{
    // Caller must hold m_lock; an out-of-range slot gives null.
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return m_pChDecoder[static_cast<size_t>(slot)].get();
}

CChDecoder *CAVDataProc::Slot(int32_t slot)
{
    // The pointer is read under the lock, but the lock is gone by the time the caller uses it.
    Guard guard(m_lock);
    return SlotLocked(slot);
}

// Both without m_lock: they run inside application callbacks, where another
// thread may hold m_lock while it waits for the display the callback draws on.
bool CAVDataProc::OnOwnThread() const { return ql::CurrentEngine() == this; }

void CAVDataProc::QuietForRelease()
{
    // Does nothing unless called on this engine's own thread, where the current worker is taken to
    // be a channel decoder.
    if (!OnOwnThread())
        return;
    // The decoder whose thread this is; the other channels stop when the handle
    // is torn down, right after.
    auto *d = static_cast<CChDecoder *>(ql::CurrentWorker());
    d->DropCallbacks();
    d->RequestStop();
}

void CAVDataProc::RetireLocked(int32_t slot)
{
    // Empties the slot but does not destroy the decoder: it goes to m_vRetired for DestroyRetired.
    DecoderPtr &d = m_pChDecoder[static_cast<size_t>(slot)];
    if (!d)
        return;
    // Clearing the pre-step drops the source-buffer drain, whose lambda holds this handle and the
    // raw decoder pointer.
    d->SetPreStep(nullptr);
    d->RequestStop();
    m_vRetired.push_back(std::move(d));
}

void CAVDataProc::DestroyRetired()
{
    // Two phases: decoders are taken off the list under the lock, and their threads are stopped
    // after it is released.
    std::vector<DecoderPtr> retired;
    {
        Guard guard(m_lock);
        for (auto it = m_vRetired.begin(); it != m_vRetired.end();) {
            // A decoder cannot be destroyed from its own thread; a later call does it.
            if ((*it)->OnDecodeThread()) {
                ++it;
                continue;
            }
            retired.push_back(std::move(*it));
            it = m_vRetired.erase(it);
        }
    }
    for (DecoderPtr &d : retired) {
        d->SoundOff();
        if (!d->StopThread()) {
            // Still running: it keeps using the object, so it is left behind.
            ql_trace("stream: channel decoder thread did not stop; its decoder is abandoned");
            // release() gives up ownership without deleting, so the thread that is still running
            // keeps a valid object.
            d.release();
        }
    }
}

CChDecoder *CAVDataProc::CreateSlotLocked(int32_t slot, QL_HWND window, int32_t noCatchUp)
{
    // Init failure returns null and leaves the slot unchanged.
    auto d = std::make_unique<CChDecoder>(m_nType, m_nKind);
    if (!d->Init())
        return nullptr;
    d->SetChannel(slot);
    d->SetEngine(this);
    // A new decoder takes the handle's current mirror, device name, draw mode and window. Setters
    // that only store a value reach decoders through this point.
    d->SetMirror(m_nPictureMirror != 0);
    d->SetDeviceName(m_szDeviceName);
    d->SetNoCatchUp(noCatchUp != 0);
    d->SetDrawWindowMode(m_nDrawWindowMode);
    d->SetWindow(window);
    // Draw callbacks exist for slots 0-3 only.
    if (slot < 4 && m_drawCallbacks[static_cast<size_t>(slot)])
        d->Video().display().SetDrawCallBack(m_drawCallbacks[static_cast<size_t>(slot)],
                                             m_drawUsers[static_cast<size_t>(slot)]);
    m_pChDecoder[static_cast<size_t>(slot)] = std::move(d);
    return SlotLocked(slot);
}

// Stream mode 1: the source buffer, empty, and its drain on the decoder's thread.
bool CAVDataProc::SetUpSourceBufferLocked(CChDecoder *d)
{
    if (!m_sourceBuffer.Init(m_nSourceBufferLen))
        return false;
    m_sourceBuffer.Reset();
    // The lambda runs before each decode step on the decoder's thread and stays valid until
    // RetireLocked clears it.
    d->SetPreStep([this, d] { DrainSourceBuffer(d); });
    return true;
}

int32_t CAVDataProc::StartDecode(int32_t, QL_HWND window, int32_t, int32_t noCatchUp)
{
    int32_t result = 0;
    {
        Guard guard(m_lock);
        if (m_nType == 0)
            return 0;
        m_hWindow = window;
        // Type 2 reuses a decoder already in slot 0 and only attaches the new window to it.
        if (m_nType == 2) {
            CChDecoder *d = SlotLocked(0);
            const bool created = !d;
            if (!d)
                d = CreateSlotLocked(0, window, noCatchUp);
            if (!d)
                return 0;
            // Steps 4-5 of the start apply to type 2 as well: in stream mode 1
            // the decoder takes its data from the source buffer. A decoder that
            // already runs (another window attached) keeps its buffer and data.
            if (created && m_nStreamMode == 1 && !SetUpSourceBufferLocked(d)) {
                // The decoder is destroyed directly here; its thread has not been started.
                m_pChDecoder[0].reset();
                return 0;
            }
            m_nCurrentChannel = 0;
            d->SetWindow(window);
            const QL_HWND windows[4] = {window, nullptr, nullptr, nullptr};
            d->Video().setSplitWindows(windows, m_parser.lastDigit, m_nKind);
            return d->StartThread();
        }
        // Other types always replace slot 0's decoder, and the parse buffer's fill restarts at 0.
        RetireLocked(0);
        m_nParseUsed = 0;
        CChDecoder *d = CreateSlotLocked(0, window, noCatchUp);
        if (!d)
            return 0;
        if (m_nStreamMode == 1 && !SetUpSourceBufferLocked(d)) {
            m_pChDecoder[0].reset();
            return 0;
        }
        // Frame callbacks go to types 4 and 6, binary ones to type 6 only, matching the checks in
        // SetFrameCallBack and SetBFrameCallBack.
        if (m_nType == 6 || m_nType == 4)
            d->SetFrameCallBack(m_pFrameUser, m_pFrameCallback);
        if (m_nType == 6)
            d->SetBFrameCallBack(m_pBFrameUser, m_pBFrameCallback);
        result = d->StartThread();
        // A decoder whose thread failed to start is retired at once, so the slot is left empty.
        if (!result)
            RetireLocked(0);
    }
    DestroyRetired();
    return result;
}

int32_t CAVDataProc::StopDecode(int32_t)
{
    {
        Guard guard(m_lock);
        // In stream mode 1 the decoder is not stopped here, and 0 is returned.
        if (m_nType == 0 || m_nStreamMode == 1)
            return 0;
        // Type 2 detaches the window before retiring; other types switch sound off first. Both
        // clear m_bSoundOn.
        if (m_nType == 2) {
            if (CChDecoder *d = SlotLocked(0))
                d->SetWindow(nullptr);
        } else if (CChDecoder *d = SlotLocked(0)) {
            d->SoundOff();
        }
        m_bSoundOn = 0;
        RetireLocked(0);
    }
    DestroyRetired();
    return 1;
}

int32_t CAVDataProc::SoundSlot(int32_t channel) const
{
    // Type 1 uses the channel directly, and a channel out of range gives -1, for which SlotLocked
    // returns null. Other types wrap modulo 4, so -1 maps to 3.
    if (m_nType == 1)
        return channel >= 0 && channel < kSlotCount ? channel : -1;
    return ((channel % 4) + 4) % 4;
}

int32_t CAVDataProc::OpenSound(int32_t channel)
{
    Guard guard(m_lock);
    if (m_bSoundOn)
        return 0;
    // The flag is set and 1 returned even when the slot has no decoder.
    if (CChDecoder *d = SlotLocked(SoundSlot(channel)))
        d->SoundOn();
    m_bSoundOn = 1;
    return 1;
}

int32_t CAVDataProc::CloseSound(int32_t channel)
{
    Guard guard(m_lock);
    if (!m_bSoundOn)
        return 0;
    if (CChDecoder *d = SlotLocked(SoundSlot(channel)))
        d->SoundOff();
    m_bSoundOn = 0;
    return 1;
}

int32_t CAVDataProc::SetVolume(int32_t channel, uint32_t volume)
{
    Guard guard(m_lock);
    // Needs sound on, and rejects channels above 16.
    if (!m_bSoundOn || channel > 16)
        return 0;
    if (CChDecoder *d = SlotLocked(SoundSlot(channel)))
        d->SetVolume(volume);
    return 1;
}

int32_t CAVDataProc::GetBufferFrameNum()
{
    Guard guard(m_lock);
    int32_t most = 0;
    // The largest buffered frame count over slots 0-3, or 0 when none exist.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (CChDecoder *d = SlotLocked(slot))
            most = std::max(most, static_cast<int32_t>(d->GetFrameCount()));
    return most;
}

int32_t CAVDataProc::SetVodPlayRate(int32_t rate)
{
    Guard guard(m_lock);
    m_nPlayRate = rate;
    return 1;
}

int32_t CAVDataProc::SetPlayRate(int32_t rate, int32_t) { return SetVodPlayRate(rate); }

int32_t CAVDataProc::SetDeviceInfo(const char *name, int32_t valueA, int32_t valueB)
{
    Guard guard(m_lock);
    // Cleared first, then at most size - 1 bytes are copied, so the name stays terminated; a null
    // name leaves it empty.
    std::memset(m_szDeviceName, 0, sizeof m_szDeviceName);
    if (name)
        std::strncpy(m_szDeviceName, name, sizeof m_szDeviceName - 1);
    m_nDeviceValueA = valueA;
    m_nDeviceValueB = valueB;
    return 1;
}

int32_t CAVDataProc::SetStreamMode(int32_t mode)
{
    if (mode != 0 && mode != 1)
        return 0;
    Guard guard(m_lock);
    m_nStreamMode = mode;
    return 1;
}

int32_t CAVDataProc::SetStreamBufferLen(int32_t length)
{
    Guard guard(m_lock);
    // Accepted only within 51200-102400000 bytes and in stream mode 1; the value applies when
    // SetUpSourceBufferLocked next runs Init.
    if (length >= 51200 && length <= 102400000 && m_nStreamMode == 1)
        m_nSourceBufferLen = length;
    return 0;
}

int32_t CAVDataProc::GetSourceBufferRemain()
{
    Guard guard(m_lock);
    return m_nStreamMode == 1 ? m_sourceBuffer.GetFreeSize() : 0;
}

int32_t CAVDataProc::SetSourceBufCallBack(int32_t threshold, SourceBufferCallback callback, void *user1, void *user2)
{
    Guard guard(m_lock);
    if (m_nStreamMode != 1)
        return 0;
    m_nNoticeThreshold = threshold;
    m_pSourceCallback = callback;
    m_pSourceUser1 = user1;
    m_pSourceUser2 = user2;
    // Storing a callback also re-arms the notice, as ResetSourceBufFlag does.
    m_bNoticeArmed = 1;
    return 1;
}

int32_t CAVDataProc::ResetSourceBufFlag()
{
    Guard guard(m_lock);
    if (m_nStreamMode != 1)
        return 0;
    m_bNoticeArmed = 1;
    return 1;
}

int32_t CAVDataProc::ResetSourceBuffer()
{
    Guard guard(m_lock);
    if (m_nStreamMode != 1)
        return 0;
    // The source buffer, the parse fill and slot 0's decoder buffers are all emptied together.
    m_sourceBuffer.Reset();
    m_nParseUsed = 0;
    if (CChDecoder *d = SlotLocked(0))
        d->ResetBuffers(true);
    m_bNoticeArmed = 1;
    return 1;
}

int32_t CAVDataProc::SetH264DecoderType(int32_t channel, int32_t)
{
    Guard guard(m_lock);
    CChDecoder *d = SlotLocked(channel);
    // The second argument is ignored; the result only reports whether the slot's decoder has
    // H.264.
    return d && d->HasH264() ? 1 : 0;
}

int32_t CAVDataProc::GetExceptionCount(int32_t channel, int32_t *count)
{
    Guard guard(m_lock);
    CChDecoder *d = SlotLocked(channel);
    if (!d || !d->HasH264())
        return 0;
    *count = d->ExceptionCount();
    return 1;
}

int32_t CAVDataProc::DrawBMPInfo(int32_t channel, const BmpInfoEntry *entries, int32_t count)
{
    Guard guard(m_lock);
    CChDecoder *d = SlotLocked(channel);
    if (!d)
        return 0;
    // The entries are passed on as raw bytes, and a negative result from load gives 0.
    return d->Video().bitmaps().load(reinterpret_cast<const uint8_t *>(entries), count) >= 0 ? 1 : 0;
}

int32_t CAVDataProc::GetVideoSize(int32_t *width, int32_t *height, int32_t channel)
{
    Guard guard(m_lock);
    CChDecoder *d = nullptr;
    if (m_nType == 2) {
        // Type 2 ignores the channel and takes the first slot that holds a decoder.
        for (int32_t slot = 0; slot < kSlotCount && !d; ++slot)
            d = SlotLocked(slot);
    } else {
        d = SlotLocked(((channel % 4) + 4) % 4);
    }
    if (!d)
        return 0;
    *width = d->PictureWidth();
    *height = d->PictureHeight();
    return 1;
}

int32_t CAVDataProc::SetDrawWindowMode(int32_t mode)
{
    Guard guard(m_lock);
    // Stored for decoders created later, and applied with a redraw to existing ones.
    m_nDrawWindowMode = mode;
    for (DecoderPtr &d : m_pChDecoder) {
        if (d) {
            d->SetDrawWindowMode(mode);
            d->Video().redraw();
        }
    }
    return 1;
}

void CAVDataProc::SetFrameCallBack(void *user, FrameInfoCallback callback)
{
    Guard guard(m_lock);
    // Types other than 4 and 6 neither store the callback nor pass it on.
    if (m_nType != 4 && m_nType != 6)
        return;
    m_pFrameCallback = callback;
    m_pFrameUser = user;
    for (DecoderPtr &d : m_pChDecoder)
        if (d)
            d->SetFrameCallBack(user, callback);
}

void CAVDataProc::SetBFrameCallBack(void *user, BinaryFrameCallback callback)
{
    Guard guard(m_lock);
    // Stored for every type so a later type-6 StartDecode can apply it; existing decoders only get
    // it on type 6.
    m_pBFrameCallback = callback;
    m_pBFrameUser = user;
    if (m_nType != 6)
        return;
    for (DecoderPtr &d : m_pChDecoder)
        if (d)
            d->SetBFrameCallBack(user, callback);
}

void CAVDataProc::SetDrawCallBack(int32_t index, DrawCallback callback, void *user)
{
    Guard guard(m_lock);
    // Stored per slot, wrapped modulo 4, so CreateSlotLocked gives it to decoders created later.
    const int32_t slot = ((index % 4) + 4) % 4;
    m_drawCallbacks[static_cast<size_t>(slot)] = callback;
    m_drawUsers[static_cast<size_t>(slot)] = user;
    if (CChDecoder *d = SlotLocked(slot))
        d->Video().display().SetDrawCallBack(callback, user);
}

int32_t CAVDataProc::SetOsd(int32_t line, const char *text, int32_t position, int32_t colour, int32_t enable)
{
    Guard guard(m_lock);
    CChDecoder *d = nullptr;
    ql::VideoDisplay *display = nullptr;
    // Type 2 treats the line as a split-window index on slot 0 and rejects indices beyond the
    // layout's window count.
    if (m_nType == 2) {
        d = SlotLocked(0);
        if (!d)
            return 0;
        const ql::SplitLayout layout = d->Video().splitLayout();
        if (line >= layout.windows)
            return 0;
        display = &d->Video().splitDisplay(line);
    } else {
        // Type 1 uses the line as the slot and other types use line % 4; a negative line gives a
        // negative slot and so 0.
        d = SlotLocked(m_nType == 1 ? line : line % 4);
        if (!d)
            return 0;
        display = &d->Video().display();
    }
    // Disabling clears the text and always succeeds.
    if (!enable) {
        display->glyphText().clear();
        return 1;
    }
    return display->glyphText().set(text, position, colour, ql::GlyphFonts()) ? 1 : 0;
}

int32_t CAVDataProc::SetOSDString(const char *text)
{
    Guard guard(m_lock);
    CChDecoder *d = SlotLocked(0);
    if (!d)
        return 0;
    return d->Video().display().line().setText(text) ? 1 : 0;
}

int32_t CAVDataProc::CaptureVideoImage(int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width,
                                       int32_t *height, int32_t flip)
{
    Guard guard(m_lock);
    if (m_nType == 2) {
        // Type 2 takes the channel as a split index 0-3 on slot 0's video; other types pick the
        // slot modulo 4 and pass -1 as the index.
        if (channel < 0 || channel > 3)
            return 0;
        CChDecoder *d = SlotLocked(0);
        return d ? ql::captureVideoImage(d->Video(), channel, buffer, size, width, height, flip) : 0;
    }
    CChDecoder *d = SlotLocked(((channel % 4) + 4) % 4);
    return d ? ql::captureVideoImage(d->Video(), -1, buffer, size, width, height, flip) : 0;
}

int32_t CAVDataProc::CaptureImage(int32_t, const char *path, int32_t quality, int32_t, int32_t)
{
    Guard guard(m_lock);
    // The snapshot comes from the slot in m_nCurrentChannel, whatever the first argument.
    CChDecoder *d = SlotLocked(m_nCurrentChannel);
    return d ? ql::captureJpegSnapshot(d->Video(), path, quality) : 0;
}

void CAVDataProc::SetPictureMirror(int32_t mirror)
{
    Guard guard(m_lock);
    // Only stored here; CreateSlotLocked applies it to decoders created afterwards.
    m_nPictureMirror = mirror;
}
