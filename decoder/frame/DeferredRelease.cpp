#include "frame/DeferredRelease.h"

#include "frame/Library.h"

#include "ql/platform.h"

#include <vector>

namespace ql {

namespace {
// How often the releaser looks at its stop event while nothing is queued.
constexpr int64_t kIdleWaitMs = 100;
} // namespace

void DeferredRelease::Release(CDecoderHanlde *handle)
{
    if (!handle)
        return;
    std::unique_ptr<CDecoderHanlde> owned(handle);
    if (!owned->OnOwnThread())
        return; // destroyed here
    ql_trace("QUOLAN_Decoder: handle closed on its own thread; released after the callback");
    owned->QuietForRelease();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(owned));
    }
    {
        std::lock_guard<std::mutex> start(m_startLock);
        if (!m_thread.running() && !m_thread.start("ql-release", [this](const Event &stop) { Body(stop); })) {
            // No thread to hand it to: keeping it is safer than destroying it here.
            ql_trace("QUOLAN_Decoder: releaser thread unavailable; handle kept until unload");
            return;
        }
    }
    m_wake.set();
}

void DeferredRelease::Body(const Event &stop)
{
    while (!stop.is_set()) {
        m_wake.wait(kIdleWaitMs);
        DestroyQueued();
    }
    DestroyQueued();
}

void DeferredRelease::DestroyQueued()
{
    std::deque<std::unique_ptr<CDecoderHanlde>> taken;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        taken.swap(m_queue);
    }
    taken.clear(); // outside the lock: tearing down waits for the handles' threads
}

void DeferredRelease::Finish()
{
    {
        std::lock_guard<std::mutex> start(m_startLock);
        m_thread.stop(Event::infinite);
    }
    DestroyQueued();
}

size_t DeferredRelease::Pending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.size();
}

void ReleaseDecoderHandle(CDecoderHanlde *handle) { DecoderReleaser().Release(handle); }

} // namespace ql
