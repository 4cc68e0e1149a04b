// Recordings on the device: search, remote playback and download.
#include <cstdlib>
#include <string>

#include "api/ApiSupport.h"

using qln::DeviceKind;
using qln::Session;
using qln::ValidChannel;
using qln::WireContext;

extern "C" {

QLN_API uint32_t QLN_SearchDVSRecFile(QLN_HDEVICE device, const SearchCriteria *criteria)
{
    auto *session = Session(device);
    // A null criteria is refused. The struct is passed by reference to Search, which holds the
    // years in host order.
    if (!session || !criteria)
        return QLN_E_INVALID_ARGUMENT;
    return session->Search(*criteria);
}

QLN_API uint32_t QLN_FindNextFile(QLN_HDEVICE device, int32_t reserved, int32_t count, RecordFileList *list)
{
    auto *session = Session(device);
    // count must lie in 1 to 50, and a negative reserved value is refused even though it is not
    // otherwise used.
    if (!session || reserved < 0 || count < 1 || count > 50 || !list)
        return QLN_E_INVALID_ARGUMENT;
    return session->FindNext(count, *list);
}

// FreeFileList frees each entry pointer and then the pointer array with std::free, so they must
// come from the malloc family, as FindNext provides.
QLN_API uint32_t QLN_FreeFileList(RecordFileList *list)
{
    if (!list)
        return QLN_E_INVALID_ARGUMENT;
    // A count of 0 returns at once without touching entries.
    if (list->count == 0)
        return QLN_OK;
    if (list->entries) {
        for (uint32_t i = 0; i < list->count; ++i)
            std::free(list->entries[i]);
        std::free(list->entries);
    }
    // Resetting both fields means a second call on the same list hits the count-0 return and frees
    // nothing twice.
    list->entries = nullptr;
    list->count = 0;
    return QLN_OK;
}

QLN_API uint32_t QLN_StartRemotePlayBack(QLN_HDEVICE device, const RecordFileEntry *entry, uint32_t offset,
                                         int32_t channel, QL_HWND window, int32_t option, int32_t, int32_t, int32_t)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // entry and offset go to StartPlayback as given; only the handle and channel are checked here.
    return session->StartPlayback(entry, offset, channel, window, option);
}

QLN_API uint32_t QLN_StopRemotePlayBack(QLN_HDEVICE device, const RecordFileEntry *entry, int32_t channel,
                                        int32_t wait)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    return session->StopPlayback(entry, channel, wait == 1);
}

QLN_API uint32_t QLN_RegisterDownLoadFileMessage(QLN_HDEVICE device, QL_HWND window, uint32_t message)
{
    auto *session = Session(device);
    if (!session)
        return QLN_E_INVALID_ARGUMENT;
    session->SetDownloadMessage(window, message);
    return QLN_OK;
}

QLN_API uint32_t QLN_RegisterDownLoadFileCallBack(QLN_HDEVICE device, void *user, DownloadProgressCallback callback)
{
    auto *session = Session(device);
    if (!session)
        return QLN_E_INVALID_ARGUMENT;
    session->SetDownloadCallback(user, callback);
    return QLN_OK;
}

QLN_API uint32_t QLN_StartRemoteDownLoad(QLN_HDEVICE device, const RecordFileEntry *entry, int32_t, int32_t channel,
                                         const char *path, int32_t, int32_t)
{
    auto *session = Session(device);
    // !*path refuses an empty path as well as a null one.
    if (!session || !ValidChannel(channel) || !entry || !path || !*path)
        return QLN_E_INVALID_ARGUMENT;
    return session->StartDownload(entry, channel, path);
}

// The entry argument is ignored, so the download is stopped by channel alone.
QLN_API uint32_t QLN_StopRemoteDownLoad(QLN_HDEVICE device, const RecordFileEntry *, int32_t channel, int32_t wait)
{
    auto *session = Session(device);
    if (!session || !ValidChannel(channel))
        return QLN_E_INVALID_ARGUMENT;
    // Only wait == 1 gives true to StopDownload.
    return session->StopDownload(channel, wait == 1);
}

} // extern "C"
