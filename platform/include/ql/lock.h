// Locks: a critical section is a recursive mutex; one that is taken with a
// time-out is a recursive timed mutex.
//
// Threading: standard mutex rules; a lock is released by the thread that took it.
#ifndef QL_LOCK_H
#define QL_LOCK_H

#include <chrono>
#include <cstdint>
#include <mutex>

namespace ql {

using RecursiveLock = std::recursive_mutex;
using RecursiveTimedLock = std::recursive_timed_mutex;

// Tries to take the lock for up to timeout_ms; check owns_lock() on the result.
inline std::unique_lock<RecursiveTimedLock> lock_for_ms(RecursiveTimedLock &lock, int64_t timeout_ms)
{
    return std::unique_lock<RecursiveTimedLock>(lock, std::chrono::milliseconds(timeout_ms));
}

} // namespace ql

#endif
