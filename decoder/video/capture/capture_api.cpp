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
std::set<QL_HCAPTURE> g_captures;  // guarded by g_captureLock

CCaptureRBGImage *takeCapture(QL_HCAPTURE handle)
{
    std::lock_guard<std::mutex> lock(g_captureLock);
    if (g_captures.erase(handle) == 0)
        return nullptr;
    return reinterpret_cast<CCaptureRBGImage *>(handle);
}
}  // namespace

QL_HCAPTURE QL_CreateCapture(int32_t value1, int32_t value2)
{
    auto *capture = new (std::nothrow) CCaptureRBGImage(value1, value2);
    if (!capture)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_captures.insert(reinterpret_cast<QL_HCAPTURE>(capture));
    return reinterpret_cast<QL_HCAPTURE>(capture);
}

int32_t QL_DecoderIFrameToRBG(QL_HCAPTURE capture, const uint8_t *frame, uint32_t length, uint8_t *buffer,
                              uint32_t buffer_size, int32_t *width, int32_t *height)
{
    CCaptureRBGImage *object = takeCapture(capture);
    if (!object)
        return 0;
    int result = 0;
    if (frame && length > 0 && buffer && buffer_size > 0 && width && height) {
        int w = 0, h = 0;
        result = object->Decode(frame, length, buffer, buffer_size, &w, &h);
        if (result) {
            *width = w;
            *height = h;
        }
    }
    delete object;
    return result;
}
