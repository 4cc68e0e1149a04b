// Events: a flag threads wait on. An auto-reset event wakes one waiter per set
// and clears itself as that waiter returns; a manual-reset event wakes every
// waiter and stays set until reset.
//
// Threading: every member may be called from any thread.
#ifndef QL_EVENT_H
#define QL_EVENT_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "ql/export.h"

namespace ql {

class QL_PLATFORM_API Event {
public:
    enum class Reset { automatic, manual };
    static constexpr int64_t infinite = -1;

    explicit Event(Reset reset = Reset::automatic, bool initially_set = false);
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void set();
    void reset();
    // True when the event was set within timeout_ms (infinite: no limit, 0: poll).
    // An auto-reset event is cleared by the wait that sees it set.
    bool wait(int64_t timeout_ms) const;
    bool wait_until(std::chrono::steady_clock::time_point deadline) const;
    // True when set; never clears the event.
    bool is_set() const;

private:
    const Reset m_reset;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    mutable bool m_set; // guarded by m_lock
};

} // namespace ql

#endif
