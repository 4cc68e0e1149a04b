// Helpers of the extern "C" shims: no exception ever crosses the C interface, and
// argument ranges are checked in one style.
#pragma once

#include "ql/platform.h"

#include <cstdint>
#include <exception>

namespace ql {

// Runs body; an exception (for example memory exhaustion) gives onFailure.
template <class R, class Body>
R Guarded(R onFailure, Body &&body) noexcept
{
    try {
        return body();
    } catch (const std::exception &e) {
        ql_trace("QUOLAN_Decoder: call failed: %s", e.what());
    } catch (...) {
        ql_trace("QUOLAN_Decoder: call failed");
    }
    return onFailure;
}

template <class Body>
void GuardedVoid(Body &&body) noexcept
{
    try {
        body();
    } catch (const std::exception &e) {
        ql_trace("QUOLAN_Decoder: call failed: %s", e.what());
    } catch (...) {
        ql_trace("QUOLAN_Decoder: call failed");
    }
}

inline bool InRange(int64_t value, int64_t low, int64_t high)
{
    return value >= low && value <= high;
}

} // namespace ql
