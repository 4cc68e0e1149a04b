// Helpers of the extern "C" shims: no exception ever crosses the C interface, and
// argument ranges are checked in one style.
#pragma once

#include "ql/platform.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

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

// A caller's fixed-size text field read up to its terminator or its end.
inline std::string BoundedString(const char *field, size_t capacity)
{
    return std::string(field, strnlen(field, capacity));
}

// Copies text into a caller's buffer of capacity bytes, cut and terminated.
inline void CopyTerminated(char *out, size_t capacity, const std::string &text)
{
    if (capacity == 0)
        return;
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace ql
