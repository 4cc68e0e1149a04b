// Alarms, streams sent to another address, control commands.
#include <string>

#include "api/ApiSupport.h"
#include "server/AlarmRouteSupervisor.h"

using qln::DeviceKind;
using qln::Session;
using qln::ValidChannel;
using qln::WireContext;

extern "C" {

QLN_API uint32_t QLN_StartAVAlarm(QLN_HDEVICE device, int32_t, int32_t channel, QL_HWND window, int32_t option,
                                  int32_t, int32_t, int32_t)
{
    // Session accepts the handle only if the registry holds it. The unnamed reserved arguments are
    // ignored, and window and option pass to StartAlarm unchanged.
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->StartAlarm(channel, window, option);
}

QLN_API uint32_t QLN_StopAVAlarm(QLN_HDEVICE device, int32_t channel, int32_t wait)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // Only wait == 1 means waiting; 0 or 2 give false.
    return session->StopAlarm(channel, wait == 1);
}

QLN_API uint32_t QLN_GetbStopAlarm(int32_t, int32_t *stopped)
{
    if (!stopped)
        return QLN_E_INVALID_ARGUMENT;
    *stopped = WireContext::Get().server.Supervisor().AnyRoute() ? 0 : 1;
    return QLN_OK;
}

QLN_API uint32_t QLN_StartAVOther(QLN_HDEVICE device, const char *address, uint16_t port, int32_t channel,
                                  uint16_t stream_parameter)
{
    auto *session = Session(device);
    // address is only checked for null here; its text is passed to StreamToOther as given.
    if (!session || !address || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->StreamToOther(address, port, channel, stream_parameter);
}

QLN_API uint32_t QLN_StopAVOther(QLN_HDEVICE device, int32_t channel)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->StopStreamToOther(channel);
}

QLN_API uint32_t QLN_SendCtrlCommond(QLN_HDEVICE device, int32_t type, const ControlParams *params)
{
    auto *session = Session(device);
    // Only the low byte counts: type 0x10E gives 14 and is accepted, while 0x100 gives 0 and is
    // refused.
    const int low = type & 0xFF;
    if (!session || !params || low < 1 || low > 14)
        return QLN_E_INVALID_ARGUMENT;
    return session->Control(low, *params);
}

} // extern "C"
