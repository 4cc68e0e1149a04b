// The requests of a multi-file engine's control thread. Requests are queued in
// order; a synchronous caller waits a bounded time for the result of its own
// request, which carries a token, so a result that arrives after its caller gave
// up is dropped and never answers a later request.
//
// Threading: Post and Call from any thread; Take and Complete from the control
// thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace ql::playback {

struct ControlRequest {
    uint32_t code = 0;
    intptr_t wparam = 0;
    intptr_t lparam = 0;
    uint64_t token = 0; // 0: nobody waits for the result
};

class ControlQueue {
public:
    static constexpr size_t kMaxQueued = 10000;

    // Queues a request nobody waits for; false when the queue is closed or full.
    bool Post(uint32_t code, intptr_t wparam, intptr_t lparam);
    // Queues a request and waits up to timeoutMs for its result; nothing when the
    // queue is closed or the wait ran out.
    std::optional<int32_t> Call(uint32_t code, intptr_t wparam, intptr_t lparam, int64_t timeoutMs);
    // The oldest request, waiting up to timeoutMs.
    std::optional<ControlRequest> Take(int64_t timeoutMs);
    // The result of a request taken; dropped when its caller no longer waits.
    void Complete(const ControlRequest &request, int32_t result);
    // Opens for requests (after the control thread started) or closes (queued
    // requests are dropped and waiting callers return at once).
    void SetOpen(bool open);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // guarded by m_lock
    bool m_bOpen = false;
    uint64_t m_nNextToken = 1;
    std::deque<ControlRequest> m_queue;
    std::map<uint64_t, std::optional<int32_t>> m_waiting; // token -> result once set
};

} // namespace ql::playback
