/*
 * Keeps alarm routes alive: on each routed channel a CT2 streams to a DECODER, and the route is
 * rebuilt when a side stops reporting. Post turns a session's status into a thread message for the
 * worker that Start runs. Loop drains these every 200 ms into HandleStatus, which updates
 * per-channel Route state. Loop then checks timeouts and calls Redirect for each channel marked
 * for reconnect. SetRoute and ClearRoute change the flags and the routed ID under m_alarmLock,
 * which also guards every Route. Loop copies flags and ID once per pass.
 */
#include "server/AlarmRouteSupervisor.h"

#include <cstring>

#include "WireLib.h"
#include "ql/platform.h"
#include "ql/thread_message.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"
#include "server/DeviceRegistry.h"
#include "server/ServerSettings.h"

namespace qln {

namespace {
constexpr int64_t kWakeMs = 200;
constexpr int64_t kFailurePauseMs = 3000;
} // namespace

AlarmRouteSupervisor::AlarmRouteSupervisor(ConnectionServer &server) : m_server(server) {}

AlarmRouteSupervisor::~AlarmRouteSupervisor() { Stop(); }

void AlarmRouteSupervisor::Start()
{
    if (m_thread.running())
        return;
    // A second Start while the thread runs does nothing.
    m_thread.start("qln-alarmroute", [this](const ql::Event &stop) { Loop(stop); });
}

// Stop waits without a limit, and the destructor calls it, so Loop never runs after the object is
// gone.
void AlarmRouteSupervisor::Stop() { m_thread.stop(ql::Event::infinite); }

bool AlarmRouteSupervisor::IsPartner(const std::string &id, const std::string &routed)
{
    // An ID starting with 'C' always matches. Any other ID must equal routed from the second
    // character on, for up to 30 characters, e.g. "D123" against "C123".
    return !id.empty() && !routed.empty() &&
           (id[0] == 'C' || std::strncmp(id.c_str() + 1, routed.c_str() + 1, 30) == 0);
}

void AlarmRouteSupervisor::Post(CDvsRegClientEx *session, uint32_t status)
{
    const std::string routed = RoutedDevice();
    const std::string &id = session->Id();
    if (id.empty() || routed.empty())
        return;
    // This filter is narrower than IsPartner: a non-'C' ID must also start with 'D'.
    if (!(id[0] == 'C' || (id[0] == 'D' && std::strncmp(id.c_str() + 1, routed.c_str() + 1, 30) == 0)))
        return;
    // The session pointer travels in wparam, so the session must still exist when the worker reads
    // the message.
    ql::post_thread_message(m_thread.id(), kStatusMessage, reinterpret_cast<intptr_t>(session),
                            static_cast<intptr_t>(status));
}

bool AlarmRouteSupervisor::RouteFlag(int channel) const
{
    std::lock_guard<std::mutex> guard(m_alarmLock);
    // A channel out of range gives false.
    return channel >= 0 && channel < kChannels && m_flags[channel];
}

bool AlarmRouteSupervisor::AnyRoute() const
{
    std::lock_guard<std::mutex> guard(m_alarmLock);
    for (bool f : m_flags)
        if (f)
            return true;
    return false;
}

void AlarmRouteSupervisor::SetRoute(int channel, const std::string &deviceId)
{
    std::lock_guard<std::mutex> guard(m_alarmLock);
    m_flags[channel] = true;
    m_routes[channel] = Route{};
    const int64_t now = ql_tick_ms64();
    // Both sides start their timeout from now. One routed ID is shared by every channel.
    m_routes[channel].lastCt2Ms = m_routes[channel].lastDecoderMs = now;
    m_routedDevice = deviceId;
}

void AlarmRouteSupervisor::ClearRoute(int channel)
{
    std::lock_guard<std::mutex> guard(m_alarmLock);
    m_flags[channel] = false;
    m_routes[channel] = Route{};
    // The routed ID is cleared only when no channel stays flagged.
    for (bool f : m_flags)
        if (f)
            return;
    m_routedDevice.clear();
}

std::string AlarmRouteSupervisor::RoutedDevice() const
{
    std::lock_guard<std::mutex> guard(m_alarmLock);
    return m_routedDevice;
}

void AlarmRouteSupervisor::HandleStatus(CDvsRegClientEx *session, uint32_t status,
                                        const std::array<bool, kChannels> &flags, const std::string &routed)
{
    const std::string &id = session->Id();
    const bool ct2Side = !id.empty() && id[0] == 'C';
    const bool partner = IsPartner(id, routed);
    const int64_t now = ql_tick_ms64();
    const int64_t timeoutMs = m_server.Settings().timeoutMs;
    uint8_t letters[4];
    // Byte c of status, in memory order, is channel c's letter.
    std::memcpy(letters, &status, 4);
    std::lock_guard<std::mutex> guard(m_alarmLock);
    for (int c = 0; c < kChannels; ++c) {
        if (!flags[c])
            continue;
        Route &r = m_routes[c];
        // Only partner sessions refresh the times that Loop's timeout uses.
        if (partner)
            (ct2Side ? r.lastCt2Ms : r.lastDecoderMs) = now;
        bool &seen = ct2Side ? r.ct2Seen : r.decoderSeen;
        switch (letters[c]) {
        case 'P':
        case 'S':
            seen = false;
            if (r.ct2Seen && r.decoderSeen)
                break;
            // The first P or S starts the timer. A later one past timeoutMs marks reconnect; e.g.
            // with 5000 ms, P at 0 and P at 5001.
            if (!r.timerRunning) {
                r.timerRunning = true;
                r.timerStartMs = now;
            } else if (now - r.timerStartMs > timeoutMs) {
                r.timerRunning = false;
                r.state = kReconnect;
                ql_trace("※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ 发生超时2, 通道：%d", c);
                ql_trace("1234567890 State[%d] is seted e_Alarm_Recnnect", c);
            }
            break;
        case 'Q':
            seen = false;
            // Q from a partner forces reconnect at once.
            if (partner) {
                ql_trace("※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ 发生超时3, 通道：%d", c);
                r.state = kReconnect;
            }
            break;
        case 'R':
            if (partner)
                r.state = kNormal;
            break;
        case 'T':
        case 'U':
        case 'V':
            seen = true;
            // Once both sides are seen, the timer restarts, so a later P or S measures from here.
            if (r.ct2Seen && r.decoderSeen) {
                r.timerRunning = true;
                r.timerStartMs = now;
            }
            break;
        default:
            break;
        }
    }
}

bool AlarmRouteSupervisor::Redirect(int channel, const std::string &routed, const ql::Event &stop)
{
    DeviceRegistry &registry = m_server.Registry();
    auto recorder = registry.Find(DeviceKind::Recorder, routed);
    auto ct2 = registry.Find(DeviceKind::Ct2, routed);
    auto decoder = registry.Find(DeviceKind::Decoder, routed);
    uint32_t result = QLN_E_NO_ALARM_PARTNER;
    // Only to a DECODER that registered its command link, at that link's address.
    if (ct2 && decoder && ct2->HasCommandLink() && decoder->HasCommandLink() && !decoder->Address().empty()) {
        ct2->StopStreamToOther(channel);
        // A recorder's alarm word is used when one with this ID is registered, otherwise the
        // channel number.
        const uint16_t parameter = recorder ? recorder->AlarmWord() : static_cast<uint16_t>(channel);
        result = ct2->StreamToOther(decoder->Address(), decoder->DecoderListenPort(), channel, parameter);
    }
    // An ended route is cleared and counts as handled, so the pass goes on.
    if (result == QLN_DEV_ROUTE_ENDED) {
        ClearRoute(channel);
        return true;
    }
    // After a failure the thread waits timeoutMs and then 3 s, both cut short by stop. The state
    // stays reconnect, so the next pass retries.
    if (result != QLN_OK) {
        stop.wait(m_server.Settings().timeoutMs);
        ql_trace("※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ 重连失败, 通道：%d Sleep 3秒", channel);
        stop.wait(kFailurePauseMs);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_alarmLock);
        Route &r = m_routes[channel];
        // Success resets the route to its defaults with fresh times, so timeouts count from now.
        r = Route{};
        r.lastCt2Ms = r.lastDecoderMs = ql_tick_ms64();
    }
    ql_trace("※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ 重连成功, 通道：%d", channel);
    return true;
}

void AlarmRouteSupervisor::Loop(const ql::Event &stop)
{
    ql::ensure_message_queue();
    // Each pass runs every 200 ms until stop is set.
    while (!stop.wait(kWakeMs)) {
        std::array<bool, kChannels> flags;
        std::string routed;
        {
            std::lock_guard<std::mutex> guard(m_alarmLock);
            flags = m_flags;
            routed = m_routedDevice;
        }
        ql::ThreadMessage message;
        // Every pending message is drained each pass; messages with other IDs are dropped.
        while (ql::peek_message(message))
            if (message.msg == kStatusMessage)
                HandleStatus(reinterpret_cast<CDvsRegClientEx *>(message.wparam),
                             static_cast<uint32_t>(message.lparam), flags, routed);
        const int64_t now = ql_tick_ms64();
        const int64_t timeoutMs = m_server.Settings().timeoutMs;
        std::array<bool, kChannels> reconnect{};
        {
            std::lock_guard<std::mutex> guard(m_alarmLock);
            for (int c = 0; c < kChannels; ++c) {
                Route &r = m_routes[c];
                if (!m_flags[c])
                    continue;
                // Only a normal route can time out here. Either side silent past timeoutMs is
                // enough.
                if (r.state == kNormal && (now - r.lastCt2Ms > timeoutMs || now - r.lastDecoderMs > timeoutMs)) {
                    ql_trace("※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ ※ 发生超时4, 通道：%d", c);
                    r.state = kReconnect;
                }
                // Redirect runs after the lock is released because it takes m_alarmLock itself,
                // and std::mutex does not allow locking twice.
                reconnect[c] = r.state == kReconnect;
            }
        }
        // The first failed Redirect ends the pass; stop is checked between channels.
        for (int c = 0; c < kChannels && !stop.is_set(); ++c)
            if (reconnect[c] && !routed.empty() && !Redirect(c, routed, stop))
                break;
    }
}

} // namespace qln
