// Process, listener and device handles.
#include <cstring>
#include <string>

#include "api/ApiSupport.h"

using qln::DeviceKind;
using qln::Session;
using qln::ValidChannel;
using qln::WireContext;

extern "C" {

QLN_API uint32_t QLN_StartUp(void) { return WireContext::Get().StartUp(); }

QLN_API uint32_t QLN_CleanUp(void) { return WireContext::Get().CleanUp(); }

QLN_API uint32_t QLN_SetConnectTimeOut(uint32_t timeout_ms)
{
    // Both bounds are inclusive, so 300 and 30000 are accepted and 299 is refused.
    if (timeout_ms < 300 || timeout_ms > 30000)
        return QLN_E_INVALID_ARGUMENT;
    WireContext::Get().settings.timeoutMs = timeout_ms;
    return QLN_OK;
}

QLN_API uint32_t QLN_SetPortRange(uint16_t first_port, uint16_t last_port)
{
    return WireContext::Get().SetPortRange(first_port, last_port);
}

QLN_API uint32_t QLN_RegisterListenCallBack(void *user, ListenCallback callback)
{
    WireContext::Get().server.SetListenCallback(user, callback);
    return QLN_OK;
}

QLN_API uint32_t QLN_StartListen(const char *address, uint16_t port)
{
    return WireContext::Get().server.StartListen(address, port);
}

QLN_API uint32_t QLN_StopListen(void) { return WireContext::Get().server.StopListen(); }

QLN_API uint32_t QLN_SetOption(const char *name, const char *value)
{
    if (!name || !value)
        return QLN_E_INVALID_ARGUMENT;
    WireContext &context = WireContext::Get();
    // Options are refused once the server listens, so QLN_SetOption must come before
    // QLN_StartListen.
    if (context.server.Listening())
        return QLN_E_ALREADY_LISTENING;
    // Set returns false for an unknown name or a value it rejects.
    return context.settings.Set(name, value) ? QLN_OK : QLN_E_UNKNOWN_OPTION;
}

QLN_API QLN_HDEVICE QLN_Open_DeviceEx(const char *device_id, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    if (!device_id || !*device_id)
        return nullptr;
    // strnlen reads at most 31 bytes, so two IDs that share their first 31 characters give the
    // same key.
    auto session = WireContext::Get().registry.GetOrCreate(DeviceKind::Recorder, std::string(device_id, strnlen(device_id, 31)));
    if (!session)
        return nullptr;
    // This reference is the one QLN_Close_DeviceEx releases. The handle is the raw session
    // pointer, which Session checks against the registry on every later call.
    session->AddRef();
    return reinterpret_cast<QLN_HDEVICE>(session.get());
}

QLN_API uint32_t QLN_Close_DeviceEx(QLN_HDEVICE device)
{
    auto *session = Session(device);
    if (!session)
        return QLN_E_INVALID_ARGUMENT;
    session->Release();
    return QLN_OK;
}

QLN_API BinaryFrameCallback QLN_SetBFrameCallBack(void *user, BinaryFrameCallback callback)
{
    WireContext::Get().SetBinaryCallback(user, callback);
    // The callback just passed in is returned, not the one it replaces.
    return callback;
}

} // extern "C"
