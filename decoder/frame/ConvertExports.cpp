// AVI conversion exports: argument checks and dispatch to CAvi.
#include "convert/CAvi.h"
#include "frame/ApiGuard.h"
#include "frame/Library.h"

namespace {

// Shared by both start exports; a null source or output gives 0 before the handle is even looked
// up.
int32_t StartConversion(QL_HAVI avi, const CAvi::Request &request, int32_t *channels)
{
    if (!request.source || !request.output)
        return 0;
    return ql::Guarded(0, [&] {
        // The shared pointer keeps the job alive through Start even if another thread closes the
        // handle meanwhile.
        std::shared_ptr<CAvi> job = ql::AviHandles().Find(avi);
        return job ? job->Start(request, channels) : 0;
    });
}

} // namespace

QL_HAVI QL_OpenAviHandle(void)
{
    return ql::Guarded<QL_HAVI>(nullptr, [] { return ql::AviHandles().Add(std::make_unique<CAvi>()); });
}

// Stops a running conversion and waits for it before the job is destroyed.
int32_t QL_CloseAviHandle(QL_HAVI avi)
{
    return ql::Guarded(0, [&] {
        // Removing first means no later Find reaches the job; it is destroyed once the last
        // reference goes.
        std::shared_ptr<CAvi> job = ql::AviHandles().Remove(avi);
        if (!job)
            return 0;
        job->Stop();
        return 1;
    });
}

int32_t QL_StartChangeAvi(QL_HAVI avi, const char *source, int32_t *channels, const char *destination,
                          QL_HWND window, uint32_t message, int32_t mode, int32_t include_audio,
                          int32_t synchronous)
{
    // The plain export is the extended one with option 0.
    return QL_StartChangeAviEx(avi, source, channels, destination, window, message, 0, mode, include_audio,
                               synchronous);
}

int32_t QL_StartChangeAviEx(QL_HAVI avi, const char *source, int32_t *channels, const char *destination,
                            QL_HWND window, uint32_t message, int32_t option, int32_t mode,
                            int32_t include_audio, int32_t synchronous)
{
    CAvi::Request request;
    request.source = source;
    request.output = destination;
    request.window = window;
    request.message = message;
    request.option = option;
    request.mode = mode;
    // Any nonzero flag counts as set, so include_audio 2 turns audio on.
    request.includeAudio = include_audio != 0;
    request.synchronous = synchronous != 0;
    return StartConversion(avi, request, channels);
}

int32_t QL_StopChangeAvi(QL_HAVI avi)
{
    return ql::Guarded(0, [&] {
        std::shared_ptr<CAvi> job = ql::AviHandles().Find(avi);
        // Stop's own result is returned; an unknown handle gives 0.
        return job ? job->Stop() : 0;
    });
}
