/*
 * Implements the source ring. m_nFreeSize alone tells how full it is, and the positions move
 * through RingWrite and RingRead, which split a copy at the end of storage. Writes store all or
 * nothing; reads take what is there.
 */
#include "video/buffer/CSourceBuffer.h"

#include "support/RingCopy.h"
#include "ql/platform.h"

#include <algorithm>
#include <cstring>
#include <new>

int CSourceBuffer::Init(int size)
{
    if (size < 0) return 0;
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // Old storage is freed first, so a failed allocation leaves a zero-size buffer that refuses
    // every write.
    m_pBuffer.reset();
    m_nBufferSize = m_nFreeSize = m_nWritePos = m_nReadPos = 0;
    // A size of 0 is allowed and leaves a ring that refuses every write.
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[size > 0 ? size : 1]());
    if (!storage) return 0;
    m_pBuffer = std::move(storage);
    m_nBufferSize = m_nFreeSize = size;
    return 1;
}

void CSourceBuffer::Reset()
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    if (m_nBufferSize <= 0) return;
    m_nWritePos = m_nReadPos = 0;
    m_nFreeSize = m_nBufferSize;
    std::memset(m_pBuffer.get(), 0, static_cast<size_t>(m_nBufferSize));
}

int CSourceBuffer::Write(const uint8_t *data, int len)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    // Example: size 8, write position 6, free 5: a 4-byte chunk puts 2 bytes at 6 and 2 at 0 and
    // moves the position to 2, while a 6-byte chunk is refused whole.
    if (!m_pBuffer || !data || len <= 0 || len > m_nBufferSize || len > m_nFreeSize) return 0;
    if (m_nBufferSize - m_nWritePos < len) ql_trace("size <= (m_nBufferSize - m_nWritePos");
    m_nWritePos = ql::RingWrite(m_pBuffer.get(), m_nBufferSize, m_nWritePos, data, len);
    m_nFreeSize -= len;
    return 1;
}

int CSourceBuffer::Read(uint8_t *dst, int max)
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    const int used = m_nBufferSize - m_nFreeSize;
    if (used <= 0 || !m_pBuffer || !dst || max <= 0) return 0;
    const int n = std::min(max, used);
    m_nReadPos = ql::RingRead(m_pBuffer.get(), m_nBufferSize, m_nReadPos, dst, n);
    m_nFreeSize += n;
    return n;
}

int CSourceBuffer::GetFreeSize() const
{
    std::lock_guard<ql::RecursiveLock> guard(m_lock);
    return m_nFreeSize;
}
