// Microphone capture exports. Capture arrives with the audio capture device; until
// then no capture object is handed out and every call fails.
#include "frame/ApiGuard.h"
#include "frame/Library.h"

QL_HAUDIOCAPTURE QL_OpenAudioCapture(void)
{
    return nullptr;
}

int32_t QL_ReadAudioBuffer(QL_HAUDIOCAPTURE, uint8_t *, int32_t *)
{
    return 0;
}

int32_t QL_CloseAudioCapture(QL_HAUDIOCAPTURE capture)
{
    return ql::Guarded(0, [&] { return ql::AudioCaptureHandles().Remove(capture) ? 1 : 0; });
}
