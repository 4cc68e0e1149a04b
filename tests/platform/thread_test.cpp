// Owned threads: names, stop through the stop event within the bound, the
// detach of a thread that ignores it, and stop from inside the thread.
#include "ql/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace {

using ql::Event;
using ql::Thread;

TEST(Thread, LoopWatchingItsStopEventEndsWithinTheBound)
{
    std::atomic<int> rounds{0};
    std::string name;
    Thread thread;
    // The name is longer than the 15 characters a Linux thread name holds, so the check below
    // expects it cut to the first 15. stop.wait(200) returns true once stop is set, which ends the
    // loop.
    ASSERT_TRUE(thread.start("ql-control-loop-long-name", [&](const Event &stop) {
        char buf[32] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        name = buf;
        while (!stop.wait(200)) ++rounds;
    }));
    EXPECT_TRUE(thread.running());
    EXPECT_FALSE(thread.start("again", [](const Event &) {})) << "one thread per owner";
    // True means the body ended within 2000 ms and was joined.
    EXPECT_TRUE(thread.stop(2000));
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(name, "ql-control-loop");
    EXPECT_TRUE(thread.stop()) << "stopping twice is harmless";
}

TEST(Thread, IdCanBePostedToAsSoonAsStartReturns)
{
    Thread thread;
    std::promise<ql::ThreadMessage> got;
    ASSERT_TRUE(thread.start("ql-queue", [&](const Event &stop) {
        ql::ThreadMessage m{};
        // Polls with a 50 ms timeout, so the stop event is still checked while no message comes.
        while (!stop.is_set())
            if (ql::get_message(m, 50)) {
                got.set_value(m);
                break;
            }
    }));
    ASSERT_NE(thread.id(), 0u);
    // This succeeds right after start returns, so start must not return before the thread's queue
    // exists.
    ASSERT_TRUE(ql::post_thread_message(thread.id(), QL_WM_USER + 3, 11, 12));
    auto result = got.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get().wparam, 11);
    EXPECT_TRUE(thread.stop());
}

TEST(Thread, ThreadIgnoringStopIsDetachedAfterTheBoundAndEndsSafely)
{
    // Shared pointers keep both events alive for the body after the Thread and this scope are
    // gone.
    auto release = std::make_shared<Event>(Event::Reset::manual);
    auto ended = std::make_shared<Event>(Event::Reset::manual);
    {
        Thread thread;
        ASSERT_TRUE(thread.start("ql-stubborn", [release, ended](const Event &) {
            release->wait(Event::infinite);
            ended->set();
        }));
        // The body ignores stop, so the 30 ms bound passes, stop returns false and the thread is
        // detached.
        EXPECT_FALSE(thread.stop(30));
        EXPECT_FALSE(thread.running());
        ASSERT_TRUE(thread.start("ql-next", [](const Event &stop) { stop.wait(Event::infinite); }))
            << "the owner can start again after a detach";
    }
    // Lets the detached body finish; it still reaches its events through the shared pointers.
    release->set();
    EXPECT_TRUE(ended->wait(5000));
}

TEST(Thread, StopFromInsideTheBodyDoesNotWaitForItself)
{
    Thread thread;
    std::promise<bool> from_inside;
    ASSERT_TRUE(thread.start("ql-self-stop", [&](const Event &stop) {
        // A thread cannot join itself. Calling stop from the body sets the stop event and returns
        // false without waiting.
        from_inside.set_value(thread.stop());
        EXPECT_TRUE(stop.is_set());
    }));
    auto result = from_inside.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(result.get());
    EXPECT_TRUE(thread.stop()) << "joined by the owner";
}

TEST(Thread, DestructorStopsAndJoins)
{
    std::atomic<bool> body_ended{false};
    {
        Thread thread;
        ASSERT_TRUE(thread.start("ql-scoped", [&](const Event &stop) {
            stop.wait(Event::infinite);
            body_ended = true;
        }));
    }
    // Leaving the scope ran the destructor, which set the stop event and joined the body.
    EXPECT_TRUE(body_ended);
}

} // namespace
