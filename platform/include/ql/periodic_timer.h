// A periodic timer: calls its callback every period on a thread of its own.
// Deadlines are absolute on the steady clock (start + n x period), so the timer
// does not drift. Ticks that fell due while the thread was late (a slow callback,
// a busy machine) are made up at once when at most max_catch_up were missed;
// when more were missed, they are all skipped and the timer goes on with its
// schedule, rather than firing a long burst.
//
// Threading: start, stop and the destructor are called by the owner, one thread
// at a time, or from inside the callback. The callback runs on the timer's
// thread, never two at once. Once stop() returns on another thread, no callback
// is running and none will run, unless the running one overran the stop bound:
// then it is left to finish detached (trace line) and no further call follows.
// stop() from inside the callback returns at once; the timer ends after the
// callback returns. start() from inside the callback changes the period and
// callback in place, counting the new period from that moment.
// Never call stop() while holding a lock the callback takes, other than from
// inside the callback: stop would wait for the callback, up to its bound.
#ifndef QL_PERIODIC_TIMER_H
#define QL_PERIODIC_TIMER_H

#include <functional>
#include <memory>
#include <string>

#include "ql/export.h"
#include "ql/thread.h"

namespace ql {

class QL_PLATFORM_API PeriodicTimer {
public:
    using Callback = std::function<void()>;
    static constexpr int max_catch_up = 25;

    explicit PeriodicTimer(std::string thread_name = "ql-timer");
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer &) = delete;
    PeriodicTimer &operator=(const PeriodicTimer &) = delete;

    // Stops a running timer, then calls callback every period_ms from now.
    // False (and nothing running) for a period below 1 ms or an empty callback.
    bool start(int period_ms, Callback callback);
    void stop(int64_t bound_ms = Thread::default_stop_bound_ms);
    bool running() const;

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared, const Event &stop);
    bool on_timer_thread() const;

    std::string m_name;
    std::shared_ptr<Shared> m_shared; // shared with the timer thread
    Thread m_thread;
};

} // namespace ql

#endif
