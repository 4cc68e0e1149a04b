// Library-wide and standalone exports.
#include "frame/ApiGuard.h"
#include "frame/Library.h"
#include "support/StreamCallbacks.h"
#include "frame/SystemSupport.h"
#include "recording/CQLAsfFile.h"
#include "video/capture/CCaptureRBGImage.h"
#include "video/still/BmpWriter.h"

#include <memory>

int32_t QL_IsSystemSupport(void)
{
    // Runs the conversion self-test on every call and maps its result to 1 or 0.
    return ql::Guarded(0, [] { return ql::YuvPathAvailable() ? 1 : 0; });
}

int32_t QL_SetAlarmTranportInfo(AlarmTransportCallback callback, void *user)
{
    // Whatever the callback, the result is 0.
    ql::SetAlarmCallback(callback, user);
    return 0;
}

int32_t QL_SetAVAnalyCallBack(void *user, AvAnalysisCallback callback)
{
    ql::SetAnalysisCallback(callback, user);
    // The result is 1 whatever was passed, including a null callback.
    return 1;
}

int32_t QL_Save2BMPFile(const char *path, const uint8_t *pixels, int32_t /*reserved*/, int32_t width, int32_t height)
{
    // The fourth argument is not used.
    return ql::Guarded(0, [&] { return ql::WriteBmp24(path, pixels, width, height) ? 1 : 0; });
}

int32_t QL_AnalyFileRate(const char *file_name, PlayTime *start, PlayTime *end, int32_t *interval_ms)
{
    if (!file_name || !start || !end)
        return 0;
    return ql::Guarded(0, [&] {
        int interval = 0;
        const int ok = CQLAsfFile::AnalyFileRate(file_name, start, end, &interval);
        // interval_ms is optional, and it is written only when the analysis succeeded and reported
        // a nonzero interval; otherwise it keeps its old value.
        if (ok && interval_ms && interval)
            *interval_ms = interval;
        return ok;
    });
}

QL_HCAPTURE QL_CreateCapture(int32_t value1, int32_t value2)
{
    return ql::Guarded<QL_HCAPTURE>(nullptr, [&] {
        // The capture object stays registered until QL_DecoderIFrameToRBG consumes it.
        return ql::CaptureHandles().Add(std::make_unique<CCaptureRBGImage>(value1, value2));
    });
}

int32_t QL_DecoderIFrameToRBG(QL_HCAPTURE capture, const uint8_t *frame, uint32_t length, uint8_t *buffer,
                              uint32_t buffer_size, int32_t *width, int32_t *height)
{
    // The object is consumed whatever the outcome.
    return ql::Guarded(0, [&] {
        // The handle is removed before the arguments are checked, so even a rejected call consumes
        // it. The object is freed when object goes out of scope, unless something else still holds
        // it.
        const std::shared_ptr<CCaptureRBGImage> object = ql::CaptureHandles().Remove(capture);
        if (!object || !frame || length == 0 || !buffer || buffer_size == 0 || !width || !height)
            return 0;
        return object->Decode(frame, length, buffer, buffer_size, width, height);
    });
}
