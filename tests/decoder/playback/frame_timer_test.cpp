/*
 * Checks the periodic timer: Start with a period calls the registered function with its user
 * pointer until Stop, a second Start replaces the period, and Start is refused without a callback
 * or with a period of 0.
 */
#include "playback/CFrameTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The user pointer must point to a std::atomic<int>; each call adds one.
void Count(void *user) { static_cast<std::atomic<int> *>(user)->fetch_add(1); }

bool WaitForCalls(const std::atomic<int> &calls, int atLeast)
{
    // Polls up to 500 times at 10 ms, about five seconds, before giving up.
    for (int i = 0; i < 500 && calls < atLeast; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return calls >= atLeast;
}

} // namespace

TEST(FrameTimer, CallsItsCallbackWithTheUserValueUntilStopped)
{
    std::atomic<int> calls{0};
    CFrameTimer timer;
    timer.SetCallBack(Count, &calls);
    ASSERT_EQ(timer.Start(5), 1);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.Period(), 5);
    EXPECT_TRUE(WaitForCalls(calls, 3));
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    const int after = calls;
    // At a 5 ms period, 30 ms would allow several calls if the timer still ran; none may come.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, after);
}

TEST(FrameTimer, RestartTakesTheNewPeriod)
{
    std::atomic<int> calls{0};
    CFrameTimer timer;
    timer.SetCallBack(Count, &calls);
    ASSERT_EQ(timer.Start(1000), 1);
    ASSERT_EQ(timer.Start(2), 1);
    EXPECT_EQ(timer.Period(), 2);
    EXPECT_TRUE(WaitForCalls(calls, 5));
}

TEST(FrameTimer, RefusesWithoutCallbackOrPeriod)
{
    CFrameTimer timer;
    EXPECT_EQ(timer.Start(10), 0);
    std::atomic<int> calls{0};
    timer.SetCallBack(Count, &calls);
    EXPECT_EQ(timer.Start(0), 0);
    EXPECT_FALSE(timer.IsRunning());
    timer.Stop(); // harmless when not running
}
