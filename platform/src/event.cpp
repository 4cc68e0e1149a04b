/*
 * Implements Event with one mutex and one condition variable. A set wakes one waiter or all of
 * them, by reset mode. A successful wait on an auto-reset event clears the flag under the lock, so
 * one waiter takes each set.
 */
#include "ql/event.h"

namespace ql {

Event::Event(Reset reset, bool initially_set) : m_reset(reset), m_set(initially_set) {}

void Event::set()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_set = true;
    if (m_reset == Reset::manual)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_set = false;
}

bool Event::wait(int64_t timeout_ms) const
{
    // A negative time-out waits with no limit, as Event::infinite does. A time-out of 0 reaches
    // wait_until with a deadline already passed, so it only tests the flag once.
    if (timeout_ms < 0) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_set; });
        if (m_reset == Reset::automatic) m_set = false;
        return true;
    }
    return wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms));
}

bool Event::wait_until(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate checks m_set again, so a spurious wake-up never reports the event as set.
    if (!m_changed.wait_until(lock, deadline, [&] { return m_set; })) return false;
    if (m_reset == Reset::automatic) m_set = false;
    return true;
}

bool Event::is_set() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_set;
}

} // namespace ql
