// The voice codec kit's exported entry points.
#include "QUOLAN_Decoder.h"

#include "audio/voice/VoiceCodec.h"

// Forwards to ql::voice::EncReset with its arguments unchanged and returns that result; the other
// three entry points forward the same way.
int32_t HI_VOICE_EncReset(HI_VOICE_STATE *state, int16_t mode)
{
    return ql::voice::EncReset(state, mode);
}

int32_t HI_VOICE_EncodeFrame(HI_VOICE_STATE *state, const int16_t *samples, uint8_t *frame, int16_t sample_count)
{
    return ql::voice::EncodeFrame(state, samples, frame, sample_count);
}

int32_t HI_VOICE_DecReset(HI_VOICE_STATE *state, int16_t mode)
{
    return ql::voice::DecReset(state, mode);
}

// Unlike in HI_VOICE_EncodeFrame, sample_count is a pointer here, and it is passed on as given.
int32_t HI_VOICE_DecodeFrame(HI_VOICE_STATE *state, const uint8_t *frame, int16_t *samples, int16_t *sample_count)
{
    return ql::voice::DecodeFrame(state, frame, samples, sample_count);
}
