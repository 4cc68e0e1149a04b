// Settings of the server beyond the exports' arguments (QLN_SetOption), the
// connect timeout, and the deadlines tests shorten.
//
// Threading: written before listening starts, read by every thread; each
// value is atomic or guarded by m_lock.
#ifndef QLN_SERVER_SERVERSETTINGS_H
#define QLN_SERVER_SERVERSETTINGS_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace qln {

class ServerSettings {
public:
    static constexpr uint32_t kDefaultTimeoutMs = 5000;
    static constexpr uint32_t kFirstDataTimeoutMs = 61000;
    static constexpr uint32_t kSweepIntervalMs = 3000;
    static constexpr uint32_t kDefaultMaxSessions = 10000;

    // The connect timeout of every wait (300-30000 ms).
    std::atomic<uint32_t> timeoutMs{kDefaultTimeoutMs};
    std::atomic<uint32_t> firstDataTimeoutMs{kFirstDataTimeoutMs};
    std::atomic<uint32_t> sweepIntervalMs{kSweepIntervalMs};
    std::atomic<bool> checkLinkAddress{true};
    std::atomic<uint32_t> maxSessions{kDefaultMaxSessions};

    // False for an unknown name or a value the name does not take.
    bool Set(const std::string &name, const std::string &value);

    bool DeviceAllowed(const std::string &deviceId) const;
    std::string ListenAddress() const;

private:
    mutable std::mutex m_lock;
    std::set<std::string> m_allowed; // guarded by m_lock; empty: every device
    std::string m_listenAddress;     // guarded by m_lock
};

} // namespace qln

#endif
