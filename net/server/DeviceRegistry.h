// The sessions of every device that registered or was opened, by normalised
// key: a recorder and a decoder session per key, and the one CT2 session held
// apart. Sessions are never destroyed while the registry lives, so a handle
// stays valid after its device goes offline.
//
// Threading: every member may be called from any thread (one lock).
#ifndef QLN_SERVER_DEVICEREGISTRY_H
#define QLN_SERVER_DEVICEREGISTRY_H

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "protocol/RegistrationRecord.h"

namespace qln {

class CDvsRegClientEx;
class ConnectionServer;

class DeviceRegistry {
public:
    DeviceRegistry();
    ~DeviceRegistry();
    DeviceRegistry(const DeviceRegistry &) = delete;
    DeviceRegistry &operator=(const DeviceRegistry &) = delete;

    void SetServer(ConnectionServer *server) { m_server = server; }
    // Most sessions created in all; get-or-create beyond it gives null.
    void SetCap(uint32_t maxSessions) { m_cap = maxSessions; }

    // The key of a device ID: its first character replaced by prefix when it is
    // 'C', 'D' or 'E', else prefix followed by the first 31 characters.
    static std::string Key(const std::string &deviceId, char prefix = 'E');

    std::shared_ptr<CDvsRegClientEx> GetOrCreate(DeviceKind kind, const std::string &deviceId);
    std::shared_ptr<CDvsRegClientEx> Find(DeviceKind kind, const std::string &deviceId) const;

    // True for a session this registry handed out (a valid device handle).
    bool Contains(const CDvsRegClientEx *session) const;
    std::vector<std::shared_ptr<CDvsRegClientEx>> All() const;
    size_t Count() const;

private:
    struct Pair {
        std::shared_ptr<CDvsRegClientEx> recorder, decoder;
    };

    std::shared_ptr<CDvsRegClientEx> CreateLocked(DeviceKind kind, const std::string &deviceId);

    ConnectionServer *m_server = nullptr;
    std::atomic<uint32_t> m_cap{10000};
    mutable std::mutex m_lock;
    std::map<std::string, Pair> m_sessions;               // guarded by m_lock
    std::shared_ptr<CDvsRegClientEx> m_ct2;                // guarded by m_lock
    std::vector<std::shared_ptr<CDvsRegClientEx>> m_all;   // guarded by m_lock; every session made
    std::set<const CDvsRegClientEx *> m_handles;           // guarded by m_lock
};

} // namespace qln

#endif
