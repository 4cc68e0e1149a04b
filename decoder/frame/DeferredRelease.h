// Decoder handles whose last reference goes away on one of their own threads.
//
// Applications commonly close a handle from a callback the library makes on the
// handle's own thread (the end-of-file report, a frame callback). Tearing the
// handle down there would wait for that very thread, or free it under its feet,
// so such a handle goes to the releaser, whose thread destroys it once the
// callback has returned. Everywhere else the handle is destroyed at once.
#pragma once

#include "frame/DecoderHandle.h"

#include "ql/event.h"
#include "ql/thread.h"

#include <deque>
#include <memory>
#include <mutex>

namespace ql {

class DeferredRelease {
public:
    DeferredRelease() = default;
    ~DeferredRelease() { Finish(); }
    DeferredRelease(const DeferredRelease &) = delete;
    DeferredRelease &operator=(const DeferredRelease &) = delete;

    // Destroys the handle now, or on the releaser's thread when the calling
    // thread is one of the handle's own.
    void Release(CDecoderHanlde *handle);
    // Destroys what is queued and ends the releaser's thread (library unload).
    void Finish();
    // Handles queued and not yet destroyed.
    size_t Pending() const;

private:
    void Body(const Event &stop);
    void DestroyQueued();

    mutable std::mutex m_lock;
    // guarded by m_lock
    std::deque<std::unique_ptr<CDecoderHanlde>> m_queue;
    Thread m_thread; // started on the first deferred handle; owner: Release/Finish under m_startLock
    std::mutex m_startLock;
    Event m_wake;
};

// The process's releaser, and the deleter every decoder handle is created with.
DeferredRelease &DecoderReleaser();
void ReleaseDecoderHandle(CDecoderHanlde *handle);

} // namespace ql
