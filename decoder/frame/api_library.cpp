// Library-wide and standalone exports.
#include "frame/ApiGuard.h"
#include "frame/Library.h"
#include "frame/SystemSupport.h"
#include "video/still/BmpWriter.h"

int32_t QL_IsSystemSupport(void)
{
    return ql::Guarded(0, [] { return ql::YuvPathAvailable() ? 1 : 0; });
}

int32_t QL_SetAlarmTranportInfo(AlarmTransportCallback callback, void *user)
{
    ql::SetAlarmCallback(callback, user);
    return 0;
}

int32_t QL_SetAVAnalyCallBack(void *user, AvAnalysisCallback callback)
{
    ql::SetAnalysisCallback(callback, user);
    return 1;
}

int32_t QL_Save2BMPFile(const char *path, const uint8_t *pixels, int32_t /*reserved*/, int32_t width, int32_t height)
{
    return ql::Guarded(0, [&] { return ql::WriteBmp24(path, pixels, width, height) ? 1 : 0; });
}

// Older recordings' times from their names arrive with the recording file types.
int32_t QL_AnalyFileRate(const char *, PlayTime *, PlayTime *, int32_t *)
{
    return 0;
}

// The still-image decoder arrives with MPEG-4 decoding; no capture object is
// handed out yet.
QL_HCAPTURE QL_CreateCapture(int32_t, int32_t)
{
    return nullptr;
}

int32_t QL_DecoderIFrameToRBG(QL_HCAPTURE capture, const uint8_t *, uint32_t, uint8_t *, uint32_t, int32_t *,
                              int32_t *)
{
    // The object is consumed whatever the outcome.
    return ql::Guarded(0, [&] {
        ql::CaptureHandles().Remove(capture);
        return 0;
    });
}
