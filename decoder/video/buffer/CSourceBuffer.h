// CSourceBuffer: the byte ring in front of the live-stream parser (stream mode 1).
//
// Threading: every member may be called from any thread; each call takes the
// buffer's own lock. Callers feeding bytes and the parser draining them may run
// at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "ql/lock.h"

class CSourceBuffer {
public:
    CSourceBuffer() = default;
    virtual ~CSourceBuffer() = default;
    CSourceBuffer(const CSourceBuffer &) = delete;
    CSourceBuffer &operator=(const CSourceBuffer &) = delete;

    // Allocates size zeroed bytes (replacing any old storage) and empties the ring.
    // Returns 0 for a negative size or when the allocation fails.
    int Init(int size);
    // Empties the ring and zeroes the storage; does nothing without storage.
    void Reset();
    // Stores the whole chunk and returns 1, or stores nothing and returns 0.
    int Write(const uint8_t *data, int len);
    // Copies min(max, used) bytes to dst and returns that count (0 when empty).
    int Read(uint8_t *dst, int max);
    int GetFreeSize() const;

private:
    mutable ql::RecursiveLock m_lock;
    // guarded by m_lock
    int m_nWritePos = 0;
    int m_nReadPos = 0;
    int m_nBufferSize = 0;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    int m_nFreeSize = 0;
};
