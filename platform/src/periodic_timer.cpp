/*
 * Runs a callback on its own thread once per period, and lets the callback itself call start() and
 * stop(). start() builds a fresh Shared block and gives the thread body its own copy of the
 * pointer, so the body never touches the timer object. The timer keeps a pointer too, and compares
 * it with a thread-local to tell whether the caller is its own timer thread. From the callback,
 * start() and stop() only set flags under the lock, and run() reads them after the callback
 * returns. From any other thread they stop the running thread first.
 */
#include "ql/periodic_timer.h"

#include <chrono>
#include <mutex>

namespace ql {

using Clock = std::chrono::steady_clock;

struct PeriodicTimer::Shared {
    std::mutex lock;
    // guarded by lock
    Clock::duration period{};
    // Held by shared_ptr so run() can copy it under the lock and call it unlocked while start()
    // swaps in a new one.
    std::shared_ptr<const Callback> callback;
    bool restart = false;  // start() from the callback: new period from now
    bool stopping = false; // stop() from the callback
};

namespace {
// The timer whose callback this thread is running, if any.
thread_local const void *t_current_timer = nullptr;
} // namespace

PeriodicTimer::PeriodicTimer(std::string thread_name) : m_name(std::move(thread_name)) {}

PeriodicTimer::~PeriodicTimer()
{
    stop();
}

bool PeriodicTimer::on_timer_thread() const
{
    return m_shared && t_current_timer == m_shared.get();
}

bool PeriodicTimer::start(int period_ms, Callback callback)
{
    if (period_ms < 1 || !callback) {
        stop();
        return false;
    }
    auto cb = std::make_shared<const Callback>(std::move(callback));
    // On the timer thread the thread cannot be stopped and restarted from inside itself, so the
    // new period and callback take effect through the restart flag.
    if (on_timer_thread()) {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->period = std::chrono::milliseconds(period_ms);
        m_shared->callback = std::move(cb);
        m_shared->restart = true;
        m_shared->stopping = false;
        return true;
    }
    stop();
    auto shared = std::make_shared<Shared>();
    shared->period = std::chrono::milliseconds(period_ms);
    shared->callback = std::move(cb);
    m_shared = shared;
    return m_thread.start(m_name, [shared](const Event &stop_event) { run(shared, stop_event); });
}

void PeriodicTimer::stop(int64_t bound_ms)
{
    if (on_timer_thread()) {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->stopping = true;
        return;
    }
    m_thread.stop(bound_ms);
}

bool PeriodicTimer::running() const
{
    // m_shared is set before the thread starts, so it exists whenever the thread reports running.
    if (!m_thread.running()) return false;
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return !m_shared->stopping;
}

void PeriodicTimer::run(const std::shared_ptr<Shared> &shared, const Event &stop)
{
    t_current_timer = shared.get();
    Clock::time_point next;
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        next = Clock::now() + shared->period;
    }
    while (!stop.wait_until(next)) {
        std::shared_ptr<const Callback> callback;
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            callback = shared->callback;
        }
        (*callback)();

        std::lock_guard<std::mutex> guard(shared->lock);
        if (shared->stopping) break;
        const auto now = Clock::now();
        if (shared->restart) {
            shared->restart = false;
            next = now + shared->period;
            continue;
        }
        next += shared->period;
        // If the loop fell more than max_catch_up periods behind, next skips whole periods instead
        // of firing the missed ticks back to back. For example, with max_catch_up below 6, a
        // period of 10 ms, next at 100 and now at 175, next becomes 110; the gap is 65, which is 6
        // whole periods, so next moves to 170.
        if (now - next > max_catch_up * shared->period) next += (now - next) / shared->period * shared->period;
    }
    t_current_timer = nullptr;
}

} // namespace ql
