/*
 * A single mutex and condition variable serve every party. Post and Call append to the deque, and
 * Take removes the oldest entry. Complete fills the result slot that Call registered under its
 * token, and SetOpen wakes everyone.
 */
#include "playback/ControlQueue.h"

#include <chrono>

namespace ql::playback {

bool ControlQueue::Post(uint32_t code, intptr_t wparam, intptr_t lparam)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bOpen || m_queue.size() >= kMaxQueued)
        return false;
    m_queue.push_back({code, wparam, lparam, 0});
    m_changed.notify_all();
    return true;
}

std::optional<int32_t> ControlQueue::Call(uint32_t code, intptr_t wparam, intptr_t lparam, int64_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_bOpen || m_queue.size() >= kMaxQueued)
        return std::nullopt;
    // Tokens start at 1, which keeps 0 meaning that nobody waits.
    const uint64_t token = m_nNextToken++;
    // The empty slot is created before queuing so that Complete can find it.
    m_waiting[token];
    m_queue.push_back({code, wparam, lparam, token});
    m_changed.notify_all();
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                       [&] { return !m_bOpen || m_waiting[token].has_value(); });
    const std::optional<int32_t> result = m_waiting[token];
    // Erasing the slot means a late Complete finds nothing and drops its result.
    m_waiting.erase(token);
    return result;
}

std::optional<ControlRequest> ControlQueue::Take(int64_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return !m_bOpen || !m_queue.empty(); });
    // An empty queue after a timeout or a close yields nothing.
    if (m_queue.empty())
        return std::nullopt;
    ControlRequest r = m_queue.front();
    m_queue.pop_front();
    return r;
}

void ControlQueue::Complete(const ControlRequest &request, int32_t result)
{
    if (request.token == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_waiting.find(request.token);
    if (it == m_waiting.end())
        return; // its caller gave up
    it->second = result;
    // notify_all is needed because callers waiting on different tokens share the one condition
    // variable.
    m_changed.notify_all();
}

void ControlQueue::SetOpen(bool open)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bOpen = open;
    if (!open)
        m_queue.clear();
    m_changed.notify_all();
}

} // namespace ql::playback
