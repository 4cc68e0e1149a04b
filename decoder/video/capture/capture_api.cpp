// Exports of the one-shot still-image decoder: argument checks and dispatch.
#include <cstdint>
#include <mutex>
#include <new>
#include <set>

#include "QUOLAN_Decoder.h"
#include "video/capture/CaptureRgbImage.h"

namespace {
// Capture objects handed out and not yet used; anything else is not a capture object.
std::mutex g_captureLock;
std::set<void *> g_captures;  // guarded by g_captureLock

ql::CCaptureRBGImage *takeCapture(void *handle)
{
    std::lock_guard<std::mutex> lock(g_captureLock);
    if (g_captures.erase(handle) == 0)
        return nullptr;
    return static_cast<ql::CCaptureRBGImage *>(handle);
}
}  // namespace

void *QL_CreateCapture(int value1, int value2)
{
    auto *capture = new (std::nothrow) ql::CCaptureRBGImage(value1, value2);
    if (!capture)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_captures.insert(capture);
    return capture;
}

int QL_DecoderIFrameToRBG(void *capture, const unsigned char *frame, int length, unsigned char *buffer,
                          int bufferSize, int *width, int *height)
{
    ql::CCaptureRBGImage *object = takeCapture(capture);
    if (!object)
        return 0;
    int result = 0;
    if (frame && length > 0 && buffer && bufferSize > 0 && width && height)
        result = object->Decode(frame, static_cast<size_t>(length), buffer, static_cast<size_t>(bufferSize), width,
                                height);
    delete object;
    return result;
}
