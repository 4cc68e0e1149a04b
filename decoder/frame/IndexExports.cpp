// Recording index exports: the multi-file engine's list, and the standalone builders.
#include "frame/Dispatch.h"

#include "playback/CCreateFileIndex.h"
#include "playback/CIndex.h"

#include <cstring>
#include <string>
#include <vector>

using namespace ql::engine;
using ql::Dispatch;

// A null callback returns 0 before the handle is looked up, so a bad handle paired with a null
// callback also gives 0.
int32_t QL_ShowIndexList(QL_HDECODER handle, void *user1, void *user2, IndexListCallback callback)
{
    if (!callback)
        return 0;
    // Only the multi-file engine serves this; the two user values pass through to it unchanged for
    // use with the callback.
    return Dispatch<M>(handle, [&](M &m) { return m.ShowIndexList(user1, user2, callback); });
}

int32_t QL_SetSelectIndexItem(QL_HDECODER handle, int64_t item, int32_t flag)
{
    return Dispatch<M>(handle, [&](M &m) { return m.SetSelectIndexItem(item, flag); });
}

// A null destination does nothing.
int32_t QL_CopySelectToDir(QL_HDECODER handle, const char *destination)
{
    if (!destination || !*destination)
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.CopySelectToDir(destination); });
}

int32_t QL_GetFilePathByTime(QL_HDECODER handle, int64_t time, int32_t channel, char *path)
{
    // The engine is told the buffer holds QL_PATH_BUFFER_SIZE bytes, so the caller's buffer must
    // be at least that large.
    if (!path)
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.GetFilePathByTime(time, channel, path, QL_PATH_BUFFER_SIZE); });
}

int32_t QL_CloseIndexFile(QL_HDECODER handle)
{
    return Dispatch<M>(handle, [&](M &m) { return m.CloseIndexFile(); });
}

int32_t QL_SetFileNameParam(QL_HDECODER handle, const FolderSearchParameters *params)
{
    if (!params)
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.SetFileNameParam(*params); });
}

int32_t QL_CreateIndexFileBySort(const char *folder, char *output_path)
{
    if (!folder || !output_path)
        return 0;
    // The output is emptied before the build, so a failed build leaves an empty string rather than
    // the caller's old contents.
    output_path[0] = '\0';
    return ql::Guarded(0, [&] {
        std::string written;
        if (!CIndex::BuildIndexFile(folder, ql::index::RecordingFilter(), &written))
            return 0;
        // The written path is copied in, cut to QL_PATH_BUFFER_SIZE bytes and terminated.
        ql::CopyTerminated(output_path, QL_PATH_BUFFER_SIZE, written);
        return 1;
    });
}

QL_HINDEXJOB QL_StartCreateFileIndex(const char *names, int32_t count, const char *output_path, QL_HWND window,
                                     uint32_t message)
{
    if (!names || !ql::InRange(count, 1, 10) || !output_path || !*output_path)
        return nullptr;
    return ql::Guarded<QL_HINDEXJOB>(nullptr, [&]() -> QL_HINDEXJOB {
        std::vector<std::string> list;
        // Names arrive as count fixed-width slots of QL_FILE_NAME_SIZE bytes; with count 3, the
        // slots start at 0, QL_FILE_NAME_SIZE and twice that. BoundedString reads at most one
        // slot, so an unterminated name cannot run into the next.
        for (int32_t i = 0; i < count; ++i)
            list.push_back(ql::BoundedString(names + static_cast<size_t>(i) * QL_FILE_NAME_SIZE, QL_FILE_NAME_SIZE));
        auto job = std::make_unique<CCreateFileIndex>();
        // When the job fails to start, the unique_ptr destroys it and no handle is issued.
        if (!job->Start(list, output_path, window, message))
            return nullptr;
        // The registry takes ownership, and the pointer it returns is the handle that
        // QL_StopCreateFileIndex expects.
        return ql::IndexJobHandles().Add(std::move(job));
    });
}

int32_t QL_StopCreateFileIndex(QL_HINDEXJOB job)
{
    return ql::Guarded(0, [&] {
        // The job is taken out of the set before it is stopped, so a second stop with the same
        // handle finds nothing and returns 0.
        std::shared_ptr<CCreateFileIndex> j = ql::IndexJobHandles().Remove(job);
        if (!j)
            return 0;
        // The job is destroyed once j and any other holder release it.
        j->Stop();
        return 1;
    });
}
