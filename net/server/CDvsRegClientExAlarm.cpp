// Session: answering an alarm, with the stream routed through a CT2 to a DECODER.
#include "ql/platform.h"
#include "server/AlarmRouteSupervisor.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"
#include "server/DeviceRegistry.h"

namespace qln {

uint32_t CDvsRegClientEx::StartAlarm(int channel, QL_HWND window, int option)
{
    AlarmRouteSupervisor &routes = m_server.Supervisor();
    // With any route active, the alarm variant starts with kStreamParamAlarm; with none, a plain
    // live start uses the last alarm word the device reported as its stream parameter.
    const bool routing = routes.AnyRoute();
    uint32_t result = routing ? StartLive(channel, window, option, true, kStreamParamAlarm)
                              : StartLive(channel, window, option, false, m_alarmWord);
    ql_trace("T2 cmd is %x, chid is %d", result, channel);
    if (result != QLN_OK)
        return result;
    // The id is checked only after the stream has started, so a rejected id stops that stream
    // again before returning.
    if (m_id.size() < 2) {
        StopLive(channel, true);
        return QLN_E_NO_ID;
    }
    // The channel is marked user-started only once its stream has started.
    m_channels[channel].userStarted = true;
    auto ct2 = m_server.Registry().GetOrCreate(DeviceKind::Ct2, m_id);
    auto decoder = m_server.Registry().GetOrCreate(DeviceKind::Decoder, m_id);
    if (!ct2 || !decoder) {
        StopLive(channel, true);
        return QLN_E_NO_ALARM_PARTNER;
    }
    // The redirect goes only to a DECODER that registered, at its command link's address.
    if (!decoder->Address().empty() && ct2->HasCommandLink() && decoder->HasCommandLink()) {
        result = ct2->StreamToOther(decoder->Address(), decoder->DecoderListenPort(), channel, m_alarmWord);
        ql_trace("CT2 cmd is %x, chid is %d", result, channel);
        // A missing command link or QLN_DEV_FILE_GONE from the CT2 still records the route for the
        // supervisor; QLN_DEV_ROUTE_ENDED returns success without a route.
        if (result == QLN_OK || result == QLN_E_NO_COMMAND_LINK || result == QLN_DEV_FILE_GONE) {
            routes.SetRoute(channel, m_id);
            return QLN_OK;
        }
        if (result == QLN_DEV_ROUTE_ENDED)
            return QLN_OK;
        StopLive(channel, true);
        ct2->StopStreamToOther(channel);
        return result;
    }
    // When the DECODER or CT2 has not registered, the route is recorded without any redirect being
    // sent.
    routes.SetRoute(channel, m_id);
    return QLN_OK;
}

uint32_t CDvsRegClientEx::StopAlarm(int channel, bool wait)
{
    AlarmRouteSupervisor &routes = m_server.Supervisor();
    // The flag is read before the stream stops, and only a routed channel makes the CT2 stop its
    // redirect.
    const bool routed = routes.RouteFlag(channel);
    const uint32_t stopped = StopLive(channel, wait);
    if (!routed)
        return stopped;
    if (m_id.empty())
        return QLN_E_NO_ID;
    auto ct2 = m_server.Registry().Find(DeviceKind::Ct2, m_id);
    if (!ct2)
        return QLN_E_NO_ALARM_PARTNER;
    uint32_t closed = QLN_OK;
    if (ct2->HasCommandLink())
        closed = ct2->StopStreamToOther(channel);
    routes.ClearRoute(channel);
    // A failed stop is returned ahead of the CT2 close result.
    return stopped != QLN_OK ? stopped : closed;
}

} // namespace qln
