// VoiceCodec: the voice codec kit behind HI_VOICE_* (G.711, IMA ADPCM in DVI4
// framing, G.726 at 16 to 40 kbit/s with two bit packings), living inside the
// caller's HI_VOICE_STATE block.
//
// Frame: bytes 00 01, payload length in 16-bit words, 00, then the payload (padded
// with a zero byte to a whole word). Each frame is self-contained in its bit packing;
// the codec's prediction state carries over from frame to frame.
//
// Threading: a state block is used by one thread at a time; distinct blocks are
// independent.
#pragma once

#include "QUOLAN_Decoder.h"

#include <cstdint>

namespace ql::voice {

enum Mode : int16_t {
    kG711A = 1,
    kG711U = 2,
    kAdpcm = 3,
    kG726_16 = 4,
    kG726_24 = 5,
    kG726_32 = 6,
    kG726_40 = 7,
    kAlternative = 32,  // added to 3 to 7: the alternative bit order
};

constexpr int kHeaderBytes = 4;

// Bits a sample of a G.726 mode (4-7, 36-39), or 0 for other modes.
int G726Bits(int mode);
bool IsSupportedMode(int mode);

int32_t EncReset(HI_VOICE_STATE *state, int16_t mode);
int32_t EncodeFrame(HI_VOICE_STATE *state, const int16_t *samples, uint8_t *frame, int16_t count);
int32_t DecReset(HI_VOICE_STATE *state, int16_t mode);
int32_t DecodeFrame(HI_VOICE_STATE *state, const uint8_t *frame, int16_t *samples, int16_t *count);

} // namespace ql::voice
