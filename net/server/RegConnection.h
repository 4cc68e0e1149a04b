// One accepted link: reads the registration record within the first-data
// deadline, then delivers every receive to the session it is bound to, and
// sends what the session queues. Buffers grow with the traffic up to the
// link's limits. The socket and every handler of a link run on its strand.
//
// Lifetime: held by the server's link set and by the session that binds it;
// the next sweep after it is closed and no longer bound removes it.
#ifndef QLN_SERVER_REGCONNECTION_H
#define QLN_SERVER_REGCONNECTION_H

#include <asio.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/RegistrationRecord.h"
#include "ql/event.h"

namespace qln {

class ConnectionServer;
class CDvsRegClientEx;

class RegConnection : public std::enable_shared_from_this<RegConnection> {
public:
    static constexpr size_t kRecvLimit = 256000;
    static constexpr size_t kSendLimit = 512000;

    RegConnection(ConnectionServer &server, asio::ip::tcp::socket socket);
    ~RegConnection();
    RegConnection(const RegConnection &) = delete;
    RegConnection &operator=(const RegConnection &) = delete;

    // Starts the first-data read; the link closes itself when no registration
    // record arrives within the deadline.
    void Start(uint32_t firstDataTimeoutMs);
    // Queues bytes to send; false when the link is closed, a write on it failed
    // or the send buffer is full.
    bool Send(const uint8_t *data, size_t size);
    // True once everything queued was sent; false on time-out, when the link
    // closed or when a write failed.
    bool WaitSent(int64_t timeoutMs);
    // Closes the socket and unbinds the link from its session (once); any thread.
    void Close();
    // The same, on the calling thread: only once no worker runs the io_context.
    void CloseNow() { CloseOnStrand(); }

    bool Closed() const { return m_closed.load(); }
    bool Registered() const { return m_registered.load(); }
    ql::Event &ClosedEvent() { return m_closedEvent; }
    int64_t LastActivityMs() const { return m_lastActivityMs.load(); }
    int64_t AcceptedMs() const { return m_acceptedMs; }

    // Set once at registration, read-only afterwards.
    const Registration &Reg() const { return m_registration; }
    uint8_t Kind() const { return m_registration.linkKind; }
    int Channel() const { return m_registration.channel; }
    const std::string &DeviceId() const { return m_registration.deviceId; }
    const std::string &PeerAddress() const { return m_peerAddress; }
    const std::string &LocalAddress() const { return m_localAddress; }
    std::shared_ptr<CDvsRegClientEx> Session() const;
    void SetSession(std::shared_ptr<CDvsRegClientEx> session);

private:
    void OnRegistration(const asio::error_code &error, size_t bytes);
    void ReadMore();
    void OnRead(const asio::error_code &error, size_t bytes);
    void WriteMore();
    void OnWritten(const asio::error_code &error, size_t bytes);
    void CloseOnStrand();
    void Stamp();

    ConnectionServer &m_server;
    asio::ip::tcp::socket m_socket;
    asio::strand<asio::any_io_executor> m_strand;
    asio::steady_timer m_deadline;
    std::string m_peerAddress, m_localAddress;
    const int64_t m_acceptedMs;
    std::atomic<int64_t> m_lastActivityMs;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_registered{false};
    ql::Event m_closedEvent{ql::Event::Reset::manual};

    // used on the strand only
    Registration m_registration;
    std::vector<uint8_t> m_recv;
    size_t m_recvUsed = 0;
    std::vector<uint8_t> m_inFlight;

    mutable std::mutex m_sessionLock;
    std::shared_ptr<CDvsRegClientEx> m_session; // guarded by m_sessionLock

    std::mutex m_sendLock;
    std::condition_variable m_sendChanged;
    std::vector<uint8_t> m_pending; // guarded by m_sendLock
    bool m_writing = false;         // guarded by m_sendLock
    bool m_sendFailed = false;      // guarded by m_sendLock: a write failed, nothing more goes out
};

} // namespace qln

#endif
