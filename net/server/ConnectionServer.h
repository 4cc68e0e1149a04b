// The listening side: one io_context run by a pool of worker threads, a pool
// of pending accepts, the links it accepted, and the sweep that closes silent
// links and starts reconnects. Process-wide (see WireContext).
//
// Locks, in the order taken: m_stateLock, then m_linksLock. Neither is held
// while a link is closed or a callback runs.
#ifndef QLN_SERVER_CONNECTIONSERVER_H
#define QLN_SERVER_CONNECTIONSERVER_H

#include <asio.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "WireLib.h"
#include "ql/thread.h"

namespace qln {

class RegConnection;
class CDvsRegClientEx;
class DeviceRegistry;
class ServerSettings;
class AlarmRouteSupervisor;

class ConnectionServer {
public:
    static constexpr int kPendingAccepts = 20;
    static constexpr int kBacklog = 500;

    ConnectionServer(DeviceRegistry &registry, ServerSettings &settings);
    ~ConnectionServer();
    ConnectionServer(const ConnectionServer &) = delete;
    ConnectionServer &operator=(const ConnectionServer &) = delete;

    uint32_t StartListen(const char *address, uint16_t port);
    uint32_t StopListen();
    bool Listening() const;
    // The port put into stream requests (the one listened on).
    uint16_t Port() const;

    void SetListenCallback(void *user, ListenCallback callback);
    void CallListen(const std::string &deviceId, const std::string &address, int32_t event, const void *data);

    // Registration of a link: the session that accepted it, or null.
    std::shared_ptr<CDvsRegClientEx> Bind(const std::shared_ptr<RegConnection> &link);

    // Posts a heartbeat status to the alarm-route supervisor.
    void PostAlarmStatus(CDvsRegClientEx *session, uint32_t status);
    AlarmRouteSupervisor &Supervisor() { return *m_supervisor; }
    DeviceRegistry &Registry() { return m_registry; }
    ServerSettings &Settings() { return m_settings; }

    // Links the server holds (accepted, registered or closed and not yet swept).
    size_t LinkCount() const;
    // Runs one sweep now (tests).
    void SweepNow();

private:
    void PostAccept();
    void OnAccept(const asio::error_code &error, asio::ip::tcp::socket socket);
    void ScheduleSweep();
    void Sweep();
    void SweepClosedLink(const RegConnection &link);

    DeviceRegistry &m_registry;
    ServerSettings &m_settings;
    std::unique_ptr<AlarmRouteSupervisor> m_supervisor;

    mutable std::mutex m_stateLock;
    // guarded by m_stateLock
    std::shared_ptr<asio::io_context> m_io;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> m_work;
    std::unique_ptr<asio::ip::tcp::acceptor> m_acceptor;
    std::unique_ptr<asio::steady_timer> m_sweepTimer;
    std::vector<std::unique_ptr<ql::Thread>> m_workers;
    bool m_listening = false;
    uint16_t m_port = 0;
    std::string m_address;
    void *m_listenUser = nullptr;
    ListenCallback m_listenCallback = nullptr;

    mutable std::mutex m_linksLock;
    std::set<std::shared_ptr<RegConnection>> m_links; // guarded by m_linksLock
};

} // namespace qln

#endif
