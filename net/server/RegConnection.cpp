/*
 * Drives one accepted socket through two phases on its strand. First it reads exactly one
 * registration record before a deadline and binds the link to a session through the server. After
 * that it runs a read loop that hands the growing receive buffer to the session and keeps whatever
 * the session does not consume. Sends from any thread are appended to m_pending under m_sendLock,
 * and one write chain on the strand drains them. CloseOnStrand ends both loops once, wakes waiters
 * and unbinds the session.
 */
#include "server/RegConnection.h"

#include <cstring>

#include "ql/platform.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"

namespace qln {

namespace {

constexpr size_t kSmallRead = 4096;  // command and heartbeat links
constexpr size_t kLargeRead = 65536; // media and file links

std::string AddressText(const asio::ip::tcp::endpoint &endpoint)
{
    return endpoint.address().to_string();
}

} // namespace

RegConnection::RegConnection(ConnectionServer &server, asio::ip::tcp::socket socket)
    : m_server(server),
      m_socket(std::move(socket)),
      m_strand(asio::make_strand(m_socket.get_executor())),
      m_deadline(m_strand),
      m_acceptedMs(ql_tick_ms64()),
      m_lastActivityMs(m_acceptedMs)
{
    // Option failures are ignored; the error is overwritten by each later call.
    asio::error_code error;
    // The accepted link's options: no lingering close, 128 KiB send and 256 KiB receive buffers.
    m_socket.set_option(asio::socket_base::linger(false, 0), error);
    m_socket.set_option(asio::socket_base::send_buffer_size(131072), error);
    m_socket.set_option(asio::socket_base::receive_buffer_size(262144), error);
    // Writes on the strand try the socket first and must never block it.
    m_socket.non_blocking(true, error);
    // Endpoint lookups can fail on a socket the peer already reset, and then the address text
    // stays empty.
    const auto peer = m_socket.remote_endpoint(error);
    if (!error)
        m_peerAddress = AddressText(peer).substr(0, 15);
    const auto local = m_socket.local_endpoint(error);
    if (!error)
        m_localAddress = AddressText(local).substr(0, 31);
}

RegConnection::~RegConnection() = default;

std::shared_ptr<CDvsRegClientEx> RegConnection::Session() const
{
    std::lock_guard<std::mutex> guard(m_sessionLock);
    return m_session;
}

void RegConnection::SetSession(std::shared_ptr<CDvsRegClientEx> session)
{
    std::lock_guard<std::mutex> guard(m_sessionLock);
    m_session = std::move(session);
}

void RegConnection::Stamp() { m_lastActivityMs = ql_tick_ms64(); }

void RegConnection::Start(uint32_t firstDataTimeoutMs)
{
    auto self = shared_from_this();
    asio::dispatch(m_strand, [this, self, firstDataTimeoutMs] {
        m_deadline.expires_after(std::chrono::milliseconds(firstDataTimeoutMs));
        // A cancelled wait reports an error, so only a real expiry closes the link; m_registered
        // also covers an expiry racing a completed registration.
        m_deadline.async_wait([this, self](const asio::error_code &error) {
            if (!error && !m_registered) {
                ql_trace("WireLib: no registration from %s within the first-data deadline, closed",
                         m_peerAddress.c_str());
                CloseOnStrand();
            }
        });
        // Exactly one registration record, however the peer splits it.
        m_recv.resize(kRegistrationSize);
        asio::async_read(m_socket, asio::buffer(m_recv.data(), kRegistrationSize),
                         asio::bind_executor(m_strand, [this, self](const asio::error_code &error, size_t bytes) {
                             OnRegistration(error, bytes);
                         }));
    });
}

void RegConnection::OnRegistration(const asio::error_code &error, size_t bytes)
{
    // The deadline may already have closed the link by the time the record arrives, so the timer
    // is cancelled before the m_closed check.
    m_deadline.cancel();
    if (m_closed)
        return;
    // async_read completes only with all kRegistrationSize bytes or with an error, so the size
    // check is a guard.
    if (error || bytes != kRegistrationSize) {
        CloseOnStrand();
        return;
    }
    Stamp();
    Registration reg;
    if (ParseRegistration(m_recv.data(), bytes, reg) != ParseResult::Good) {
        ql_trace("FirstRecvData 不识别此接连");
        CloseOnStrand();
        return;
    }
    // Stored before Bind, because Bind receives the link and may read Reg(), Kind() or DeviceId().
    m_registration = reg;
    std::shared_ptr<CDvsRegClientEx> session = m_server.Bind(shared_from_this());
    if (!session) {
        ql_trace("FirstRecvData 不识别此接连");
        CloseOnStrand();
        return;
    }
    ql_trace("FirstRecvData 添加到队列");
    m_registered = true;
    m_recvUsed = kRegistrationSize;
    // The registration bytes themselves are passed as the first delivery (flag true); whatever the
    // session leaves unconsumed stays in front of the next read.
    const size_t consumed = session->Deliver(*this, m_recv.data(), m_recvUsed, true);
    m_recvUsed -= std::min(consumed, m_recvUsed);
    ReadMore();
}

void RegConnection::ReadMore()
{
    if (m_closed)
        return;
    // A buffer the session never drains would leave no room to read, so at kRecvLimit (256000)
    // everything held is discarded and reading goes on.
    if (m_recvUsed >= kRecvLimit) {
        ql_trace("WireLib: link of %s: %zu bytes nobody takes, dropped", m_registration.deviceId.c_str(), m_recvUsed);
        m_recvUsed = 0;
    }
    const size_t want = IsMediaLink(Kind()) || IsFileLink(Kind()) ? kLargeRead : kSmallRead;
    // Reads append after the bytes kept; for example, with 250000 held on a media link, the room
    // is min(65536, 6000) = 6000.
    const size_t room = std::min(want, kRecvLimit - m_recvUsed);
    m_recv.resize(m_recvUsed + room);
    auto self = shared_from_this();
    m_socket.async_read_some(asio::buffer(m_recv.data() + m_recvUsed, room),
                             asio::bind_executor(m_strand, [this, self](const asio::error_code &error, size_t bytes) {
                                 OnRead(error, bytes);
                             }));
}

void RegConnection::OnRead(const asio::error_code &error, size_t bytes)
{
    if (m_closed)
        return;
    if (error || bytes == 0) {
        // The peer is gone or the link failed: no further receive is posted, and the
        // sweep closes the link once it has been silent for 3 x the timeout.
        m_recv.resize(m_recvUsed);
        return;
    }
    Stamp();
    m_recvUsed += bytes;
    std::shared_ptr<CDvsRegClientEx> session = Session();
    if (!session) {
        CloseOnStrand();
        return;
    }
    // Clamped so a session reporting more than it was given cannot underflow m_recvUsed.
    const size_t consumed = std::min(session->Deliver(*this, m_recv.data(), m_recvUsed, false), m_recvUsed);
    if (consumed) {
        // Unconsumed bytes move to the front so the session always sees its data starting at
        // offset zero.
        std::memmove(m_recv.data(), m_recv.data() + consumed, m_recvUsed - consumed);
        m_recvUsed -= consumed;
    }
    m_recv.resize(m_recvUsed);
    if (IsMediaLink(Kind()))
        session->MediaDataArrived(Channel());
    ReadMore();
}

bool RegConnection::Send(const uint8_t *data, size_t size)
{
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        // Written so the subtraction never wraps: with 500000 bytes pending, at most 12000 more
        // are taken. A message that does not fit is refused whole, never cut.
        if (m_closed || m_sendFailed || size > kSendLimit - std::min(kSendLimit, m_pending.size()))
            return false;
        m_pending.insert(m_pending.end(), data, data + size);
        // A write chain is already running and will pick these bytes up in its loop; m_writing
        // ensures only one chain runs at a time.
        if (m_writing)
            return true;
        m_writing = true;
    }
    // Replies sent from a receive handler start writing at once, on the strand
    // they already hold; from elsewhere the write is queued on it.
    auto self = shared_from_this();
    asio::dispatch(m_strand, [this, self] { WriteMore(); });
    return true;
}

void RegConnection::WriteMore()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_sendLock);
            if (m_closed || m_pending.empty()) {
                m_writing = false;
                m_sendChanged.notify_all();
                return;
            }
            // The batch moves to m_inFlight so the lock is released during the socket write and
            // Send can keep appending meanwhile.
            m_inFlight.swap(m_pending);
            m_pending.clear();
        }
        // Nearly every send (a heartbeat reply, a command) is a few dozen bytes
        // the socket takes at once: written here, it needs no completion handler
        // and no worker woken to run one. What the socket does not take goes on
        // asynchronously.
        asio::error_code error;
        const size_t written = m_socket.write_some(asio::buffer(m_inFlight), error);
        if (!error && written == m_inFlight.size()) {
            m_inFlight.clear();
            Stamp();
            continue;
        }
        // would_block and try_again only mean the socket buffer is full; those bytes go out
        // asynchronously below.
        if (error && error != asio::error::would_block && error != asio::error::try_again) {
            OnWritten(error, 0);
            return;
        }
        // Only the unwritten tail remains, for example 300 of 1000 bytes if write_some took 700.
        m_inFlight.erase(m_inFlight.begin(), m_inFlight.begin() + static_cast<std::ptrdiff_t>(written));
        auto self = shared_from_this();
        asio::async_write(m_socket, asio::buffer(m_inFlight),
                          asio::bind_executor(m_strand, [this, self](const asio::error_code &e, size_t bytes) {
                              OnWritten(e, bytes);
                          }));
        return;
    }
}

void RegConnection::OnWritten(const asio::error_code &error, size_t)
{
    m_inFlight.clear();
    // A failed write drops everything queued and marks the link so Send refuses further data and
    // WaitSent returns false; the socket itself is left open.
    if (error) {
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_pending.clear();
        m_writing = false;
        m_sendFailed = true;
        m_sendChanged.notify_all();
        return;
    }
    Stamp();
    WriteMore();
}

bool RegConnection::WaitSent(int64_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_sendLock);
    m_sendChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_closed || m_sendFailed || (!m_writing && m_pending.empty()); });
    // Re-evaluated because wait_for also returns on time-out with the predicate still false.
    return !m_closed && !m_sendFailed && !m_writing && m_pending.empty();
}

void RegConnection::Close()
{
    auto self = shared_from_this();
    // dispatch runs the close at once when called from the strand, otherwise it is queued there.
    asio::dispatch(m_strand, [this, self] { CloseOnStrand(); });
}

void RegConnection::CloseOnStrand()
{
    // exchange makes the close run only once, whichever of the deadline, the receive path or Close
    // reaches it first.
    if (m_closed.exchange(true))
        return;
    m_deadline.cancel();
    asio::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_pending.clear();
        m_writing = false;
        m_sendChanged.notify_all();
    }
    // Swapping with an empty vector frees the receive buffer's memory, which clear would keep
    // allocated.
    std::vector<uint8_t>().swap(m_recv);
    m_recvUsed = 0;
    m_closedEvent.set();
    std::shared_ptr<CDvsRegClientEx> session;
    {
        std::lock_guard<std::mutex> guard(m_sessionLock);
        // The session is taken out under the lock so Unbind runs without it and only once. Links
        // that never registered were never bound, so they skip it.
        session.swap(m_session);
    }
    if (session && m_registered)
        session->Unbind(*this);
}

} // namespace qln
