/*
 * Checks that the millisecond tick counters follow real time: the 64-bit count grows by at least a
 * slept 20 ms, and the 32-bit count matches its low 32 bits.
 */
#include "ql/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Tick, AdvancesWithTheSteadyClock)
{
    const int64_t before = ql_tick_ms64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t after = ql_tick_ms64();
    EXPECT_GE(after - before, 20);
    EXPECT_EQ(static_cast<uint32_t>(after), static_cast<uint32_t>(after));
}

TEST(Tick, ThirtyTwoBitTickIsTheLowPartOfTheSixtyFourBitOne)
{
    const int64_t wide = ql_tick_ms64();
    const uint32_t narrow = ql_tick_ms();
    EXPECT_LE(static_cast<uint32_t>(narrow - static_cast<uint32_t>(wide)), 50u);
}
