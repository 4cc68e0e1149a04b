/*
 * Runs the TCP listener that devices connect to. Accepted sockets become RegConnection links,
 * served by an asio io_context on a pool of worker threads, and a timer periodically sweeps them.
 * StopListen tears down in order: stop accepting and sweeping, stop the sessions' reconnect
 * threads, close links, release the work guard so workers end, then force-close what is left. The
 * sweep closes silent or unregistered links and hands closed, unreferenced media or file links to
 * their session, which decides whether to reconnect. m_stateLock guards the listen state and
 * callback; m_linksLock guards the link set.
 */
#include "server/ConnectionServer.h"

#include <algorithm>
#include <thread>

#include "ql/platform.h"
#include "server/AlarmRouteSupervisor.h"
#include "server/CDvsRegClientEx.h"
#include "server/DeviceRegistry.h"
#include "server/RegConnection.h"
#include "server/ServerSettings.h"

namespace qln {

namespace {

constexpr int64_t kWorkerStopBoundMs = 3000;

int WorkerCount()
{
    // hardware_concurrency may return 0, so at least one core is assumed: 4 cores give 20 workers,
    // 0 gives 14.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(2 * cores + 12);
}

} // namespace

ConnectionServer::ConnectionServer(DeviceRegistry &registry, ServerSettings &settings)
    : m_registry(registry), m_settings(settings), m_supervisor(std::make_unique<AlarmRouteSupervisor>(*this))
{
}

ConnectionServer::~ConnectionServer() { StopListen(); }

bool ConnectionServer::Listening() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_listening;
}

uint16_t ConnectionServer::Port() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_port;
}

uint32_t ConnectionServer::StartListen(const char *address, uint16_t port)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_listening)
        return QLN_E_ALREADY_LISTENING;
    // A given address is cut to 31 characters; a null or empty one falls back to the settings, and
    // an empty result binds to any address.
    std::string text = address && *address ? std::string(address).substr(0, 31) : m_settings.ListenAddress();
    asio::error_code error;
    const asio::ip::address_v4 bindAddress =
        text.empty() ? asio::ip::address_v4::any() : asio::ip::make_address_v4(text, error);
    if (error)
        return QLN_E_LISTEN;

    auto io = std::make_shared<asio::io_context>();
    auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(asio::make_strand(*io));
    const asio::ip::tcp::endpoint endpoint(bindAddress, port);
    acceptor->open(endpoint.protocol(), error);
    if (!error)
        acceptor->set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor->bind(endpoint, error);
    if (!error)
        acceptor->listen(kBacklog, error);
    if (error) {
        ql_trace("WireLib: cannot listen on %s:%u: %s", text.c_str(), port, error.message().c_str());
        return QLN_E_LISTEN;
    }
    // Port 0 lets the system choose; the bound port is what Port() reports.
    const uint16_t boundPort = acceptor->local_endpoint(error).port();

    m_io = io;
    // The work guard keeps io->run from returning while no handlers are queued.
    m_work = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io->get_executor());
    m_acceptor = std::move(acceptor);
    m_sweepTimer = std::make_unique<asio::steady_timer>(*io);
    m_registry.SetCap(m_settings.maxSessions);
    // The first accepts are posted onto the acceptor's strand, keeping kPendingAccepts accepts
    // outstanding.
    asio::post(m_acceptor->get_executor(), [this] {
        for (int i = 0; i < kPendingAccepts; ++i)
            PostAccept();
    });
    const int workers = WorkerCount();
    for (int i = 0; i < workers; ++i) {
        auto worker = std::make_unique<ql::Thread>();
        // Each worker ends only when run returns, after the work guard is reset or io->stop is
        // called.
        if (!worker->start("qln-io", [io](const ql::Event &) { io->run(); })) {
            ql_trace("WireLib: worker thread %d could not be started", i);
            break;
        }
        m_workers.push_back(std::move(worker));
    }
    // Listening continues with however many workers started; with none, everything built here is
    // released.
    if (m_workers.empty()) {
        m_acceptor.reset();
        m_sweepTimer.reset();
        m_work.reset();
        m_io.reset();
        return QLN_E_LISTEN;
    }
    ScheduleSweep();
    m_supervisor->Start();
    m_port = boundPort;
    m_address = text;
    m_listening = true;
    return QLN_OK;
}

uint32_t ConnectionServer::StopListen()
{
    std::shared_ptr<asio::io_context> io;
    std::vector<std::unique_ptr<ql::Thread>> workers;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        if (!m_listening)
            return QLN_E_NOT_LISTENING;
        m_listening = false;
        asio::error_code ignored;
        // The close runs on the acceptor's strand; pending accepts then complete with
        // operation_aborted.
        asio::post(m_acceptor->get_executor(), [acceptor = m_acceptor.get()] {
            asio::error_code e;
            acceptor->close(e);
        });
        // A cancelled wait makes the sweep handler return without rescheduling.
        asio::post(*m_io, [timer = m_sweepTimer.get()] { timer->cancel(); });
        io = m_io;
        workers.swap(m_workers);
    }
    // Reconnect threads first: they may wait on commands that need the workers.
    for (const auto &session : m_registry.All())
        session->StopReconnects();
    std::vector<std::shared_ptr<RegConnection>> links;
    {
        std::lock_guard<std::mutex> guard(m_linksLock);
        links.assign(m_links.begin(), m_links.end());
    }
    for (const auto &link : links)
        link->Close();
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_work.reset();
    }
    for (auto &worker : workers) {
        // A worker still running after the bound is forced out by io->stop.
        if (!worker->stop(kWorkerStopBoundMs)) {
            io->stop();
            worker->stop(kWorkerStopBoundMs);
        }
    }
    io->stop();
    m_supervisor->Stop();
    {
        // No worker runs now: links a forced stop left open are closed here, so
        // no session keeps a socket of this io_context.
        std::lock_guard<std::mutex> guard(m_linksLock);
        links.assign(m_links.begin(), m_links.end());
        m_links.clear();
    }
    for (const auto &link : links)
        link->CloseNow();
    links.clear();
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_sweepTimer.reset();
    m_acceptor.reset();
    m_io.reset();
    return QLN_OK;
}

void ConnectionServer::SetListenCallback(void *user, ListenCallback callback)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_listenUser = user;
    m_listenCallback = callback;
}

// The callback is copied under m_stateLock and called outside it, so a callback that re-enters the
// server does not deadlock on that mutex.
void ConnectionServer::CallListen(const std::string &deviceId, const std::string &address, int32_t event,
                                  const void *data)
{
    ListenCallback callback;
    void *user;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        callback = m_listenCallback;
        user = m_listenUser;
    }
    if (callback)
        callback(user, deviceId.c_str(), address.c_str(), event, data);
}

void ConnectionServer::PostAlarmStatus(CDvsRegClientEx *session, uint32_t status)
{
    m_supervisor->Post(session, status);
}

void ConnectionServer::PostAccept()
{
    // On the acceptor's strand; m_io and m_acceptor outlive every handler. The
    // link's socket takes the pool's plain executor: RegConnection serialises it
    // on a strand of its own, and a strand wrapped round another would cost every
    // completion a second queue and often a second worker's wake-up.
    m_acceptor->async_accept(m_io->get_executor(), [this](const asio::error_code &error, auto socket) {
        OnAccept(error, asio::ip::tcp::socket(std::move(socket)));
    });
}

void ConnectionServer::OnAccept(const asio::error_code &error, asio::ip::tcp::socket socket)
{
    // Aborted means the acceptor was closed, so no further accept is posted.
    if (error == asio::error::operation_aborted)
        return;
    if (!error) {
        ql_trace("Accept Client %d Time:%u", 0, ql_tick_ms());
        auto link = std::make_shared<RegConnection>(*this, std::move(socket));
        {
            std::lock_guard<std::mutex> guard(m_linksLock);
            m_links.insert(link);
        }
        // The link must deliver data within firstDataTimeoutMs, or a sweep closes it.
        link->Start(m_settings.firstDataTimeoutMs);
    } else {
        ql_trace("WireLib: accept failed: %s", error.message().c_str());
    }
    // Other errors are traced, and accepting continues.
    if (m_acceptor->is_open())
        PostAccept();
}

// Rejects devices outside the allowed list, then finds or creates the session. The session is set
// on the link before the session binds it, and cleared again if the session refuses, so a sweep
// can later remove the link.
std::shared_ptr<CDvsRegClientEx> ConnectionServer::Bind(const std::shared_ptr<RegConnection> &link)
{
    const Registration &reg = link->Reg();
    if (!m_settings.DeviceAllowed(reg.deviceId)) {
        ql_trace("WireLib: device %s is not in the allowed list", reg.deviceId.c_str());
        return nullptr;
    }
    std::shared_ptr<CDvsRegClientEx> session = m_registry.GetOrCreate(reg.kind, reg.deviceId);
    if (!session)
        return nullptr;
    link->SetSession(session);
    if (!session->Bind(link)) {
        link->SetSession(nullptr);
        return nullptr;
    }
    return session;
}

size_t ConnectionServer::LinkCount() const
{
    std::lock_guard<std::mutex> guard(m_linksLock);
    return m_links.size();
}

void ConnectionServer::ScheduleSweep()
{
    // The interval is reread each time, so a changed setting applies from the next sweep.
    m_sweepTimer->expires_after(std::chrono::milliseconds(m_settings.sweepIntervalMs.load()));
    m_sweepTimer->async_wait([this](const asio::error_code &error) {
        if (error)
            return;
        Sweep();
        std::lock_guard<std::mutex> guard(m_stateLock);
        if (m_listening && m_sweepTimer)
            ScheduleSweep();
    });
}

void ConnectionServer::SweepNow() { Sweep(); }

// Closed links leave the set only when the set holds their last reference and no session remains.
// Unregistered links older than firstDataMs are closed. Registered heartbeat, media and file links
// silent longer than three timeouts are closed; with timeoutMs 5000, that is 15000 ms.
void ConnectionServer::Sweep()
{
    const int64_t now = ql_tick_ms64();
    const int64_t silenceLimitMs = 3 * static_cast<int64_t>(m_settings.timeoutMs);
    const int64_t firstDataMs = m_settings.firstDataTimeoutMs;
    std::vector<std::shared_ptr<RegConnection>> removed, silent;
    {
        std::lock_guard<std::mutex> guard(m_linksLock);
        ql_trace("m_mapClient.size() = %zu", m_links.size());
        for (auto it = m_links.begin(); it != m_links.end();) {
            const std::shared_ptr<RegConnection> &link = *it;
            if (link->Closed()) {
                if (link.use_count() == 1 && !link->Session()) {
                    removed.push_back(link);
                    it = m_links.erase(it);
                    continue;
                }
            } else if (!link->Registered()) {
                if (now - link->AcceptedMs() >= firstDataMs)
                    silent.push_back(link);
            } else {
                const uint8_t kind = link->Kind();
                const bool watched = kind == kLinkHeartbeat || IsMediaLink(kind) || IsFileLink(kind);
                if (watched && now - link->LastActivityMs() > silenceLimitMs)
                    silent.push_back(link);
            }
            ++it;
        }
    }
    // Links are acted on outside m_linksLock.
    for (const auto &link : silent) {
        if (!link->Registered()) {
            link->Close();
            continue;
        }
        std::shared_ptr<CDvsRegClientEx> session = link->Session();
        // The session learns of a file link's timeout before the link is closed.
        if (session && IsFileLink(link->Kind()))
            session->FileLinkTimedOut();
        link->Close();
        // A silent heartbeat also closes the session's command link.
        if (session && link->Kind() == kLinkHeartbeat)
            session->CloseCommandLink();
    }
    // Only removed, registered media and file links go to their session for a possible reconnect.
    for (const auto &link : removed)
        if (link->Registered() && (IsMediaLink(link->Kind()) || link->Kind() == kLinkFile))
            SweepClosedLink(*link);
}

void ConnectionServer::SweepClosedLink(const RegConnection &link)
{
    std::shared_ptr<CDvsRegClientEx> session = m_registry.Find(link.Reg().kind, link.DeviceId());
    // The silence passed on is measured from the link's last activity to now.
    if (session)
        session->LinkSwept(link.Kind(), link.Channel(), ql_tick_ms64() - link.LastActivityMs());
}

} // namespace qln
