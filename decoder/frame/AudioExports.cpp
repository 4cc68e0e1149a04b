// Microphone capture exports: argument checks and dispatch to CAudioCapture.
#include "audio/CAudioCapture.h"
#include "frame/ApiGuard.h"
#include "frame/Library.h"

QL_HAUDIOCAPTURE QL_OpenAudioCapture(void)
{
    // An exception while opening or registering gives a null handle.
    return ql::Guarded<QL_HAUDIOCAPTURE>(nullptr,
                                         [] { return ql::AudioCaptureHandles().Add(CAudioCapture::Open()); });
}

int32_t QL_ReadAudioBuffer(QL_HAUDIOCAPTURE capture, uint8_t *buffer, int32_t *length)
{
    // Null pointers fail before the handle is looked up; an unknown handle gives 0 too.
    if (!buffer || !length)
        return 0;
    return ql::Guarded(0, [&] {
        std::shared_ptr<CAudioCapture> live = ql::AudioCaptureHandles().Find(capture);
        if (!live || !live->Read(buffer, *length))
            return 0;
        *length = CAudioCapture::kReadSize;
        return 1;
    });
}

int32_t QL_CloseAudioCapture(QL_HAUDIOCAPTURE capture)
{
    return ql::Guarded(0, [&] { return ql::AudioCaptureHandles().Remove(capture) ? 1 : 0; });
}
