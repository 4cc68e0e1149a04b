// Live view, sound, local saving and the binary-data flag.
#include <string>

#include "api/ApiSupport.h"

using qln::DeviceKind;
using qln::Session;
using qln::ValidChannel;
using qln::WireContext;

extern "C" {

QLN_API uint32_t QLN_StartRealAV(QLN_HDEVICE device, int32_t, int32_t channel, QL_HWND window, int32_t option,
                                 int32_t, int32_t, int32_t)
{
    // Session gives null for a handle the registry does not hold, and channels outside 0 to
    // kChannels - 1 are refused before the session is touched.
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // Live view always asks for kStreamParamLive, while the alarm path uses a separate session
    // method. The reserved arguments are ignored.
    return session->StartLive(channel, window, option, false, qln::kStreamParamLive);
}

QLN_API uint32_t QLN_StopRealAV(QLN_HDEVICE device, int32_t channel, int32_t wait)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // Only wait == 1 asks StopLive to wait; any other value, such as 2, is treated as 0.
    return session->StopLive(channel, wait == 1);
}

QLN_API uint32_t QLN_OpenStreamSound(QLN_HDEVICE device, int32_t channel)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->OpenSound(channel);
}

QLN_API uint32_t QLN_CloseStreamSound(QLN_HDEVICE device, int32_t channel)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->CloseSound(channel);
}

QLN_API uint32_t QLN_SetStreamVolume(QLN_HDEVICE device, int32_t channel, uint32_t volume)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // volume is passed through unchecked, so any range limits belong to SetVolume.
    return session->SetVolume(channel, volume);
}

QLN_API uint32_t QLN_SaveRealData(QLN_HDEVICE device, int32_t channel, const char *path, int32_t mode)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // A null path becomes an empty string, so SaveRealData decides how to answer it; mode is
    // passed as given.
    return session->SaveRealData(channel, path ? std::string(path) : std::string(), mode);
}

QLN_API uint32_t QLN_StopSaveRealData(QLN_HDEVICE device, int32_t channel)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->StopSaveRealData(channel);
}

QLN_API uint32_t QLN_SetBinaryCallBackFlag(QLN_HDEVICE device, int32_t flag)
{
    auto *session = Session(device);
    // The binary flag belongs to the whole session, so there is no channel argument to check.
    if (!session)
        return QLN_E_INVALID_ARGUMENT;
    // Only flag == 1 turns it on; 0, 2 or -1 turn it off.
    session->SetBinaryFlag(flag == 1);
    return QLN_OK;
}

} // extern "C"
