/*
 * Millisecond counts from the monotonic steady clock, in 64-bit and in wrapping 32-bit form.
 */
#include "ql/platform.h"

#include <chrono>

int64_t ql_tick_ms64(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t ql_tick_ms(void)
{
    // Keeps the low 32 bits, so the value wraps about every 49.7 days.
    return static_cast<uint32_t>(ql_tick_ms64());
}
