/*
 * Keeps a fixed byte ring under a recursive lock. Init sizes and zeroes it, Write appends whole
 * chunks or refuses them, Read removes exactly the asked length and may run the process-wide
 * equaliser over it as 16-bit samples, and Trim drops the oldest bytes. Fullness is tracked by
 * m_nFreeSize, so used bytes are capacity minus free, never read and write positions compared. The
 * last length passed to Read becomes the block unit for QueuedBlocks and Trim.
 */
#include "audio/AudioFrameBuffer.h"

#include "audio/CG726ADecoder.h"
#include "audio/Equaliser.h"
#include "audio/MpegAudioDecoder.h"
#include "support/RingCopy.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

AudioFrameBuffer::AudioFrameBuffer()
{
    // Each new ring resets the shared equaliser's gains, preamp and table choice, which also
    // affects rings already in use.
    Equaliser::Instance().Init();
}

AudioFrameBuffer::~AudioFrameBuffer()
{
    // The histories belong to the shared equaliser, so destroying one ring clears them for every
    // ring still filtering.
    Equaliser::Instance().ResetHistory();
}

int AudioFrameBuffer::Init(int blockSize, int blockCount)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // Storage and counters are reset before validation, so a failed Init leaves an empty ring on
    // which Write and Read return 0.
    m_pBuffer.reset();
    m_nCapacity = m_nFreeSize = m_nReadPos = m_nWritePos = 0;
    m_bHasData = false;
    // The overflow test runs before multiplying: 2048 x 1024 gives 2,097,152 and passes, while any
    // product above INT_MAX is refused.
    if (blockSize <= 0 || blockCount <= 0 || blockSize > INT_MAX / blockCount) return 0;
    const int capacity = blockSize * blockCount;
    // The trailing () value-initialises, so the ring starts zeroed; nothrow turns allocation
    // failure into null.
    m_pBuffer.reset(new (std::nothrow) uint8_t[capacity]());
    if (!m_pBuffer) return 0;
    m_nBlockSize = blockSize;
    m_nBlockCount = blockCount;
    m_nCapacity = m_nFreeSize = capacity;
    return 1;
}

int AudioFrameBuffer::Write(const uint8_t *data, int len)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // A chunk longer than the whole ring could never fit, so it is refused at once.
    if (!m_pBuffer || !data || len <= 0 || len > m_nCapacity) return 0;
    if (m_nFreeSize < len) return 0;
    // RingWrite returns the new write position, wrapping past the end.
    m_nWritePos = ql::RingWrite(m_pBuffer.get(), m_nCapacity, m_nWritePos, data, len);
    m_nFreeSize -= len;
    // Only Init clears this flag; Read and Clear leave it set.
    m_bHasData = true;
    return 1;
}

int AudioFrameBuffer::Read(uint8_t *dst, int len)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // This is recorded before validation, so even a refused read changes the block unit; a
    // non-positive len makes QueuedBlocks return 0.
    m_nLastReadSize = len;
    if (!m_pBuffer || !dst || len <= 0 || m_nCapacity - m_nFreeSize < len) return 0;
    m_nReadPos = ql::RingRead(m_pBuffer.get(), m_nCapacity, m_nReadPos, dst, len);
    m_nFreeSize += len;
    if (m_bEqualised) {
        // The block is 16-bit samples; an odd trailing byte is left as it is.
        int16_t samples[4096];
        // The block is filtered in chunks of up to 4096 samples. For len 9001: 4096 samples (8192
        // bytes), then 404 samples (808 bytes), and the last byte is left as it is.
        for (int done = 0; done + 1 < len;) {
            const int n = std::min(static_cast<int>(sizeof samples / 2), (len - done) / 2);
            std::memcpy(samples, dst + done, static_cast<size_t>(n) * 2);
            // The rate is fixed at 8000; a different rate in use makes the equaliser reselect its
            // table and clear histories.
            Equaliser::Instance().Filter(samples, n, 8000);
            std::memcpy(dst + done, samples, static_cast<size_t>(n) * 2);
            done += n * 2;
        }
    }
    return len;
}

int AudioFrameBuffer::QueuedBlocks() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (m_nLastReadSize <= 0) return 0;
    // For example, 6400 queued bytes with a last read of 1600 gives 4 blocks.
    return (m_nCapacity - m_nFreeSize) / m_nLastReadSize;
}

int AudioFrameBuffer::UsedBytes() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nCapacity - m_nFreeSize;
}

int AudioFrameBuffer::FreeBytes() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nFreeSize;
}

int AudioFrameBuffer::LastReadSize() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nLastReadSize;
}

bool AudioFrameBuffer::HasData() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_bHasData;
}

void AudioFrameBuffer::Clear()
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // Clear empties and zeroes the ring but keeps HasData, the last read size and the flags.
    m_nFreeSize = m_nCapacity;
    m_nReadPos = m_nWritePos = 0;
    if (m_pBuffer) std::memset(m_pBuffer.get(), 0, static_cast<size_t>(m_nCapacity));
}

void AudioFrameBuffer::Release()
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // The recursive lock lets Clear take it again while Release already holds it.
    Clear();
    m_pBuffer.reset();
    m_nCapacity = m_nFreeSize = 0;
}

void AudioFrameBuffer::Trim(int n)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (!m_pBuffer || n < 0) return;
    // The arithmetic is done in 64 bits so n times the read size cannot overflow. Example:
    // capacity 1000, free 200, last read 100, n 5 gives 1000 - 500 - 200 = 300 dropped, leaving
    // 500 bytes, or 5 blocks.
    int64_t excess = static_cast<int64_t>(m_nCapacity) - static_cast<int64_t>(n) * m_nLastReadSize -
                           m_nFreeSize;
    if (excess <= 0) return;
    excess = std::min<int64_t>(excess, m_nCapacity - m_nFreeSize);
    // Moving only the read position discards the oldest bytes without copying.
    m_nReadPos = ql::RingAdvance(m_nCapacity, m_nReadPos, static_cast<int>(excess));
    m_nFreeSize += static_cast<int>(excess);
}

void AudioFrameBuffer::SetEqualised(bool on)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_bEqualised = on;
}

void AudioFrameBuffer::SetEnabled(bool on)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    m_bEnabled = on;
}

bool AudioFrameBuffer::IsEnabled() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_bEnabled;
}
