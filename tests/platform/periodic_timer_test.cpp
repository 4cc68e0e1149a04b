// The periodic timer: tick count under load, and stop from the places that
// would deadlock a careless timer.
#include "ql/periodic_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Keeps the other cores busy while it lives.
class CpuLoad {
public:
    CpuLoad()
    {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i + 1 < cores; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long sink = 0;
                while (!m_done.load(std::memory_order_relaxed)) sink = sink + 1;
            });
    }
    ~CpuLoad()
    {
        m_done = true;
        for (auto &t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::vector<std::thread> m_threads;
};

// Sleeps until the moment and reports whether this thread woke far too late:
// then the machine is too busy for any thread, the timer's included, to keep a
// schedule, and counting ticks says nothing about the timer.
bool woke_far_too_late(Clock::time_point due)
{
    std::this_thread::sleep_until(due);
    return Clock::now() - due > 30ms;
}

// Counts the calls made up to a moment, by the time each call began.
class CallLog {
public:
    void record()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(Clock::now());
    }
    int count_until(Clock::time_point end) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](auto t) { return t <= end; }));
    }

private:
    mutable std::mutex m_lock;
    std::vector<Clock::time_point> m_calls;
};

TEST(PeriodicTimer, FortyMillisecondTimerFiresTwentyFiveTimesASecondUnderLoad)
{
    CpuLoad load;
    CallLog calls;
    ql::PeriodicTimer timer("ql-frame-timer");
    const auto begin = Clock::now();
    ASSERT_TRUE(timer.start(40, [&] { calls.record(); }));
    const bool starved = woke_far_too_late(begin + 1020ms);
    timer.stop();
    if (starved) GTEST_SKIP() << "machine overloaded: the test thread woke more than 30 ms late";
    // The 25th call is due at 1000 ms; half a period of grace for its start.
    const int in_one_second = calls.count_until(begin + 1020ms);
    EXPECT_GE(in_one_second, 23);
    EXPECT_LE(in_one_second, 27);
}

// Deadlines are absolute: a callback that takes part of the period does not
// push the next one back (a sleep-after-callback timer would fire about 18 times).
TEST(PeriodicTimer, SlowCallbacksDoNotMakeTheTimerDrift)
{
    std::atomic<int> ticks{0};
    ql::PeriodicTimer timer;
    const auto begin = Clock::now();
    ASSERT_TRUE(timer.start(40, [&] {
        std::this_thread::sleep_for(15ms);
        ++ticks;
    }));
    const bool starved = woke_far_too_late(begin + 1020ms);
    const int counted = ticks.load();
    timer.stop();
    if (starved) GTEST_SKIP() << "machine overloaded: the test thread woke more than 30 ms late";
    EXPECT_GE(counted, 22);
    EXPECT_LE(counted, 27);
}

// Ticks missed while the thread was late are made up, but only up to
// max_catch_up of them: after a callback that blocks for 40 periods the timer
// does not fire 40 calls in a burst.
TEST(PeriodicTimer, MissedTicksAreMadeUpOnlyUpToALimit)
{
    CallLog calls;
    ql::PeriodicTimer timer;
    std::atomic<int> ticks{0};
    const auto begin = Clock::now();
    ASSERT_TRUE(timer.start(10, [&] {
        calls.record();
        if (++ticks == 3) std::this_thread::sleep_for(400ms);
    }));
    std::this_thread::sleep_until(begin + 800ms);
    timer.stop();
    const int counted = calls.count_until(begin + 705ms);
    EXPECT_GE(counted, 15); // about 70 - 40 + 1 when the lost ticks are skipped
    EXPECT_LE(counted, 50); // all 70 when every lost tick is fired late
}

TEST(PeriodicTimer, NoCallbackRunsAfterStopReturns)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> inside{false};
    ql::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(1, [&] {
        inside = true;
        std::this_thread::sleep_for(2ms);
        ++ticks;
        inside = false;
    }));
    while (ticks < 5) std::this_thread::sleep_for(1ms);
    timer.stop();
    EXPECT_FALSE(inside);
    EXPECT_FALSE(timer.running());
    const int at_stop = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks.load(), at_stop);
}

TEST(PeriodicTimer, StopFromInsideTheCallbackEndsTheTimer)
{
    std::atomic<int> ticks{0};
    ql::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(2, [&] {
        if (++ticks == 3) timer.stop();
    }));
    for (int i = 0; i < 5000 && timer.running(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(timer.running());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), 3);
}

TEST(PeriodicTimer, RestartFromInsideTheCallbackSwitchesCallback)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    ql::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(2, [&] {
        ++first;
        timer.start(1, [&] { ++second; });
    }));
    for (int i = 0; i < 5000 && second < 3; ++i) std::this_thread::sleep_for(1ms);
    timer.stop();
    EXPECT_EQ(first.load(), 1);
    EXPECT_GE(second.load(), 3);
}

// The owner holds a lock the callback wants and stops the timer: the bounded
// stop gives up, the owner goes on, and the callback finishes once the lock is
// free, without another call after it.
TEST(PeriodicTimer, StopWhileHoldingTheCallbacksLockDoesNotDeadlock)
{
    // Shared with the callback, which outlives the stop.
    struct State {
        std::mutex lock;
        std::atomic<int> ticks{0};
        std::atomic<bool> entered{false};
    };
    auto state = std::make_shared<State>();
    auto timer = std::make_unique<ql::PeriodicTimer>();
    {
        std::unique_lock<std::mutex> hold(state->lock);
        ASSERT_TRUE(timer->start(1, [state] {
            state->entered = true;
            std::lock_guard<std::mutex> guard(state->lock);
            ++state->ticks;
        }));
        while (!state->entered) std::this_thread::sleep_for(1ms);
        timer->stop(30);
        EXPECT_FALSE(timer->running());
    }
    timer.reset();
    for (int i = 0; i < 5000 && state->ticks < 1; ++i) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(state->ticks.load(), 1);
}

TEST(PeriodicTimer, RefusesBadArguments)
{
    ql::PeriodicTimer timer;
    EXPECT_FALSE(timer.start(0, [] {}));
    EXPECT_FALSE(timer.start(-40, [] {}));
    EXPECT_FALSE(timer.start(40, nullptr));
    EXPECT_FALSE(timer.running());
}

} // namespace
