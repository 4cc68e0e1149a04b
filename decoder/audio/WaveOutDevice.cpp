// The output side of WaveOutDevice and what both sides share.
#include "audio/WaveOutDevice.h"

#include "audio/AudioFrameBuffer.h"
#include "audio/SdlAudio.h"
#include "ql/platform.h"

#include <spandsp.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Rows follow WaveFormat's field order; the last field, blockSize, is the byte count of each
// queued block and of each ring read.
constexpr WaveOutDevice::WaveFormat kFormats[WaveOutDevice::kFormatCount] = {
    {7, 1, 8000, 8000, 1, 8, 0, 508},
    {1, 2, 48000, 192000, 4, 16, 22, 9216},
    {1, 1, 8000, 16000, 2, 16, 0, 4050},
    {1, 1, 8000, 16000, 2, 16, 0, 1600},
};

// Sample frames per SDL callback buffer, so one callback may cover only part of a block, or the
// end of one block and the start of the next.
constexpr Uint16 kDeviceSamples = 256;
constexpr uint8_t kMuLawSilence = 0xFF;

int16_t Scale(int16_t sample, uint32_t level)
{
    // At full scale (0xFFFF or more) the sample passes through unchanged; otherwise it is scaled
    // linearly, e.g. 1000 at 0x8000 gives 1000 * 32768 / 65535 = 500. The product fits in 32 bits
    // because the factors are below 2^15 and 2^16 in magnitude.
    return level >= 0xFFFF ? sample : static_cast<int16_t>(sample * static_cast<int32_t>(level) / 0xFFFF);
}

} // namespace

const WaveOutDevice::WaveFormat *WaveOutDevice::Format(int index)
{
    return index >= 0 && index < kFormatCount ? &kFormats[index] : nullptr;
}

WaveOutDevice::~WaveOutDevice()
{
    CloseOutput();
    CloseInput();
}

void WaveOutDevice::SetRing(AudioFrameBuffer *ring)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_pRing = ring;
}

int WaveOutDevice::OpenOutput(int formatIndex)
{
    std::lock_guard<std::mutex> control(m_controlLock);
    const WaveFormat *format = Format(formatIndex);
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        if (m_outState != kClosed || !format) return 0;
        m_pFormat = format;
        m_nOutBlockSize = format->blockSize;
        if (formatIndex == 3) m_nInBlockSize = kInputBlockSize;
        // Both buffers start as silence of the format: a zero byte is silence in PCM
        // but the loudest negative sample in µ-law, whose silence is 0xFF.
        const uint8_t silence = format->formatTag == 7 ? kMuLawSilence : 0;
        for (auto &buffer : m_outBuffers) {
            buffer.reset(new (std::nothrow) uint8_t[format->blockSize]);
            if (buffer) std::memset(buffer.get(), silence, static_cast<size_t>(format->blockSize));
        }
        if (!m_outBuffers[0] || !m_outBuffers[1]) {
            for (auto &buffer : m_outBuffers) buffer.reset();
            return 0;
        }
        // Playback starts at the head of buffer 0, so both blocks of silence play before the first
        // ring read.
        m_nPlaying = 0;
        m_nPlayPos = 0;
        m_nMisses = 0;
        // µ-law blocks are bytes, not samples: the equaliser leaves them alone.
        if (m_pRing) m_pRing->SetEqualised(format->bitsPerSample == 16);
    }

    SDL_AudioSpec want{};
    want.freq = format->samplesPerSec;
    want.format = AUDIO_S16SYS;
    // µ-law output is also requested as 16-bit samples, because CopyOut expands each byte into one
    // sample.
    want.channels = static_cast<Uint8>(format->channels);
    want.samples = kDeviceSamples;
    want.callback = &WaveOutDevice::OutputCallback;
    want.userdata = this;
    const SDL_AudioDeviceID device = ql::SdlAudio::Open(false, want);
    if (device == 0) {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        for (auto &buffer : m_outBuffers) buffer.reset();
        return 0;
    }
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        m_hWaveOut = device;
        m_outState = kOpen;
        m_bClosing = 0;
        m_bPause = 0;
    }
    ql::SdlAudio::Pause(device, false);
    return 1;
}

int WaveOutDevice::CloseOutput()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    SDL_AudioDeviceID device;
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        if (m_outState != kOpen) return 0;
        m_outState = kClosing;
        // m_bClosing makes FillOutput write silence and stop reading the ring while Close waits,
        // without m_lock being held across the SDL call.
        m_bClosing = 1;
        device = m_hWaveOut;
    }
    // Returns once SDL's audio thread has ended: the closed notification.
    ql::SdlAudio::Close(device);
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_hWaveOut = 0;
    for (auto &buffer : m_outBuffers) buffer.reset();
    m_outState = kClosed;
    m_bClosing = 0;
    return 1;
}

int WaveOutDevice::SetVolume(uint32_t value)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_nVolume = value;
    return 1;
}

uint32_t WaveOutDevice::GetVolume() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nVolume;
}

int WaveOutDevice::Pause(int flag)
{
    std::lock_guard<std::mutex> control(m_controlLock);
    SDL_AudioDeviceID device;
    {
        std::lock_guard<ql::RecursiveLock> guard(m_lock);
        // The flag is stored even when the output is closed, but only an open device is paused or
        // restarted.
        m_bPause = flag;
        if (m_outState != kOpen) return 0;
        device = m_hWaveOut;
    }
    ql::SdlAudio::Pause(device, flag == 1);
    return 1;
}

int WaveOutDevice::Mute(int flag)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_bMute = flag;
    // While muted, OutputBlockDone never reads the ring, so sound queued in the meantime is
    // dropped on unmuting rather than played late.
    if (!flag && m_pRing) m_pRing->Clear();
    return 1;
}

bool WaveOutDevice::IsOutputOpen() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_outState == kOpen;
}

int64_t WaveOutDevice::Underruns() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nUnderruns;
}

int64_t WaveOutDevice::OutputBlocks() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nOutputBlocks;
}

void WaveOutDevice::OutputCallback(void *self, Uint8 *stream, int len)
{
    static_cast<WaveOutDevice *>(self)->FillOutput(stream, len);
}

void WaveOutDevice::FillOutput(uint8_t *stream, int len)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // While the output is closed, closing or has no format, the whole stream is zeroed.
    if (m_outState != kOpen || m_bClosing || !m_pFormat) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    // A µ-law byte becomes one 16-bit sample at the device.
    const int expand = m_pFormat->bitsPerSample == 8 ? 2 : 1;
    while (len > 0) {
        if (m_nPlayPos >= m_nOutBlockSize) {
            OutputBlockDone(m_nPlaying);
            m_nPlaying ^= 1;
            m_nPlayPos = 0;
        }
        // count is in block bytes, and in µ-law each block byte takes two stream bytes. E.g. a
        // 508-byte block read from position 0 into 1024 stream bytes gives count 508 and writes
        // 1016 bytes; the remaining 8 come from the next block after the switch.
        const int count = std::min(m_nOutBlockSize - m_nPlayPos, len / expand);
        // Happens only when fewer stream bytes remain than one expanded byte needs (an odd
        // remainder in µ-law); the rest is zeroed.
        if (count <= 0) {
            std::memset(stream, 0, static_cast<size_t>(len));
            return;
        }
        CopyOut(m_outBuffers[m_nPlaying].get() + m_nPlayPos, count, stream);
        m_nPlayPos += count;
        stream += count * expand;
        len -= count * expand;
    }
}

void WaveOutDevice::OutputBlockDone(int buffer)
{
    uint8_t *block = m_outBuffers[buffer].get();
    ++m_nOutputBlocks;
    if (m_bMute) {
        std::memset(block, kFillByte, static_cast<size_t>(m_nOutBlockSize));
        return;
    }
    // A read counts only when it returns a whole block; any shorter read counts as a miss.
    if (m_pRing && m_pRing->Read(block, m_nOutBlockSize) == m_nOutBlockSize) {
        m_nMisses = 0;
        return;
    }
    // The block keeps its previous contents, up to four times in a row.
    ++m_nUnderruns;
    // With kMaxRepeats at 4, misses one to four replay the old block, and the fifth miss in a row
    // fills it with kFillByte.
    if (++m_nMisses > kMaxRepeats) std::memset(block, kFillByte, static_cast<size_t>(m_nOutBlockSize));
}

// Copies count bytes of a block to the device stream with the volume applied.
void WaveOutDevice::CopyOut(const uint8_t *block, int count, uint8_t *stream)
{
    // Volume packs left in the low 16 bits and right in the high 16; mono formats use only the
    // left half.
    const uint32_t left = m_nVolume & 0xFFFF;
    const uint32_t right = m_nVolume >> 16;
    if (m_pFormat->bitsPerSample == 8) {
        for (int i = 0; i < count; ++i) {
            // Each µ-law byte is expanded by spandsp to a linear sample before scaling, so each
            // input byte gives two output bytes.
            const int16_t s = Scale(ulaw_to_linear(block[i]), left);
            std::memcpy(stream + 2 * i, &s, 2);
        }
        return;
    }
    const bool stereo = m_pFormat->channels == 2;
    // count is in bytes here, and i steps one 16-bit sample at a time. In stereo, odd sample
    // indexes are the right channel of each interleaved pair.
    for (int i = 0; i + 1 < count; i += 2) {
        int16_t s;
        std::memcpy(&s, block + i, 2);
        s = Scale(s, stereo && (i / 2) % 2 ? right : left);
        std::memcpy(stream + i, &s, 2);
    }
}
