// Events: who wakes on set, and when the event clears itself.
#include "ql/event.h"
#include "ql/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using ql::Event;

// Starts waiters that each count themselves once woken.
struct Waiters {
    // The constructor returns only once all count threads have incremented waiting, though a
    // thread may not yet be inside wait(). The threads hold a reference to event, so event must
    // outlive this object.
    Waiters(const Event &event, int count)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&event, this] {
                ++waiting;
                event.wait(Event::infinite);
                ++woken;
            });
        while (waiting < count) std::this_thread::yield();
    }
    // join blocks until every waiter wakes, so each test has to set the event often enough to wake
    // them all.
    ~Waiters()
    {
        for (auto &t : threads) t.join();
    }
    // Waits (bounded) until at least n waiters woke.
    bool reach(int n)
    {
        // This polls up to 5000 times at 1 ms intervals, about 5 s in all.
        for (int i = 0; i < 5000 && woken < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return woken >= n;
    }
    std::atomic<int> waiting{0};
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
};

TEST(Event, AutoResetWakesOneWaiterPerSet)
{
    Event event(Event::Reset::automatic);
    Waiters waiters(event, 3);
    event.set();
    ASSERT_TRUE(waiters.reach(1));
    // The 50 ms pause gives a wrongly woken second waiter time to show up before the count is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waiters.woken.load(), 1);
    EXPECT_FALSE(event.is_set()) << "the woken waiter clears it";
    event.set();
    ASSERT_TRUE(waiters.reach(2));
    event.set();
    ASSERT_TRUE(waiters.reach(3));
}

TEST(Event, ManualResetWakesAllAndStaysSet)
{
    Event event(Event::Reset::manual);
    Waiters waiters(event, 4);
    event.set();
    ASSERT_TRUE(waiters.reach(4));
    // A manual event stays set, so repeated zero-timeout waits all succeed until reset().
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(0));
    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(Event, SetWithoutWaiterIsKeptForTheNextWait)
{
    struct Case {
        Event::Reset reset;
        bool initially_set;
        bool first, second;
    };
    // An automatic event that starts set is consumed by its first wait. A manual one stays set
    // through both waits. An unset one fails both waits, including the 5 ms one.
    const Case cases[] = {
        {Event::Reset::automatic, true, true, false},
        {Event::Reset::manual, true, true, true},
        {Event::Reset::automatic, false, false, false},
    };
    for (const auto &c : cases) {
        Event event(c.reset, c.initially_set);
        EXPECT_EQ(event.is_set(), c.initially_set);
        EXPECT_EQ(event.wait(0), c.first);
        EXPECT_EQ(event.wait(5), c.second);
    }
}

TEST(Lock, TimedLockTimesOutWhileAnotherThreadHoldsIt)
{
    ql::RecursiveTimedLock lock;
    // With a timeout of 0, the lock is taken only if it is immediately available.
    auto outer = ql::lock_for_ms(lock, 0);
    ASSERT_TRUE(outer.owns_lock());
    // The temporary guard releases its recursive hold at the end of the statement, so only outer
    // still holds the lock.
    EXPECT_TRUE(ql::lock_for_ms(lock, 0).owns_lock()) << "recursive for its owner";
    bool other_got_it = true;
    // The other thread cannot take the lock within 20 ms while outer holds it.
    std::thread([&] { other_got_it = ql::lock_for_ms(lock, 20).owns_lock(); }).join();
    EXPECT_FALSE(other_got_it);
    outer.unlock();
    std::thread([&] { other_got_it = ql::lock_for_ms(lock, 1000).owns_lock(); }).join();
    EXPECT_TRUE(other_got_it);
}

} // namespace
