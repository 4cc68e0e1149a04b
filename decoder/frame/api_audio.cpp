// Microphone capture and voice codec exports. Capture and the voice codec arrive
// with the audio subsystem; until then no capture object is handed out, the codec
// accepts no mode, and every call fails.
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

int32_t HI_VOICE_EncReset(HI_VOICE_STATE *state, int16_t)
{
    return static_cast<int32_t>(state ? HI_VOICE_ERR_MODE : HI_VOICE_ERR_NULL_STATE);
}

int32_t HI_VOICE_EncodeFrame(HI_VOICE_STATE *state, const int16_t *samples, uint8_t *frame, int16_t)
{
    if (!state)
        return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (!samples)
        return static_cast<int32_t>(HI_VOICE_ERR_NULL_IN);
    if (!frame)
        return static_cast<int32_t>(HI_VOICE_ERR_NULL_OUT);
    return static_cast<int32_t>(HI_VOICE_ERR_MODE);
}

int32_t HI_VOICE_DecReset(HI_VOICE_STATE *state, int16_t)
{
    return static_cast<int32_t>(state ? HI_VOICE_ERR_MODE : HI_VOICE_ERR_NULL_STATE);
}

int32_t HI_VOICE_DecodeFrame(HI_VOICE_STATE *state, const uint8_t *frame, int16_t *samples, int16_t *sample_count)
{
    if (!state)
        return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (!frame)
        return static_cast<int32_t>(HI_VOICE_ERR_NULL_IN);
    if (!samples || !sample_count)
        return static_cast<int32_t>(HI_VOICE_ERR_NULL_OUT);
    return static_cast<int32_t>(HI_VOICE_ERR_MODE);
}
