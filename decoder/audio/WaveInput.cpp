// The input side of WaveOutDevice: recording 160-byte blocks into the ring as voice frames.
#include "audio/AudioFrameBuffer.h"
#include "audio/SdlAudio.h"
#include "audio/WaveOutDevice.h"

#include <algorithm>
#include <cstring>

namespace {
// 80 mono 16-bit samples make one 160-byte input block, so SDL's capture buffer is asked to match
// one block.
constexpr Uint16 kInputSamples = WaveOutDevice::kInputBlockSize / 2;
}

int WaveOutDevice::OpenInput()
{
    // The control lock keeps another open or close out while m_lock is released around the SDL
    // call. The SDL call must not run under m_lock because the capture callback takes it.
    std::lock_guard<std::mutex> control(m_controlLock);
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        if (m_inState != kClosed) return 0;
        m_nInBlockSize = kInputBlockSize;
        m_nRecording = 0;
        m_nRecorded = 0;
    }
    SDL_AudioSpec want{};
    want.freq = 8000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kInputSamples;
    want.callback = &WaveOutDevice::InputCallback;
    want.userdata = this;
    const SDL_AudioDeviceID device = ql::SdlAudio::Open(true, want);
    if (device == 0) return 0;
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        m_hWaveIn = device;
        m_inState = kOpen;
    }
    // SDL opens the device paused. Unpausing starts the callbacks, and because m_inState is
    // already kOpen, the first buffers are kept.
    ql::SdlAudio::Pause(device, false);
    return 1;
}

int WaveOutDevice::CloseInput()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    SDL_AudioDeviceID device;
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        if (m_inState != kOpen) return 0;
        // kClosing makes TakeInput drop whatever SDL still delivers while Close waits for the
        // callback thread.
        m_inState = kClosing;
        device = m_hWaveIn;
    }
    ql::SdlAudio::Close(device);
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_hWaveIn = 0;
    m_inState = kClosed;
    return 1;
}

bool WaveOutDevice::IsInputOpen() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_inState == kOpen;
}

int64_t WaveOutDevice::InputBlocks() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nInputBlocks;
}

void WaveOutDevice::InputCallback(void *self, Uint8 *stream, int len)
{
    static_cast<WaveOutDevice *>(self)->TakeInput(stream, len);
}

void WaveOutDevice::TakeInput(const uint8_t *data, int len)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (m_inState != kOpen) return;
    while (len > 0) {
        // Fills the current half of the double buffer. For example, with 100 bytes recorded and
        // 200 arriving, 60 bytes complete the block, which is encoded, and the other 140 start the
        // next block.
        const int n = std::min(len, m_nInBlockSize - m_nRecorded);
        std::memcpy(m_inBuffers[m_nRecording] + m_nRecorded, data, static_cast<size_t>(n));
        m_nRecorded += n;
        data += n;
        len -= n;
        if (m_nRecorded < m_nInBlockSize) break;
        // A full block: the data notification of this buffer.
        if (m_pRing) m_pRing->EncodeVoice(m_inBuffers[m_nRecording], m_nInBlockSize);
        ++m_nInputBlocks;
        m_nRecording ^= 1;
        m_nRecorded = 0;
    }
}
