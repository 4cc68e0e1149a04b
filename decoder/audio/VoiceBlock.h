// A block of voice-codec frames as recorders store them: frames back to back, all
// as long as the first. Shared by the audio rings and the AVI converter.
#pragma once

#include "audio/CG726ADecoder.h"
#include "audio/voice/VoiceCodec.h"
#include "ql/platform.h"

#include <cstdint>

namespace ql {

// Decodes each frame of a block with codec (primed from the first frame's length
// when it is not yet) and hands its PCM to sink(pcm, bytes); sink returns false to
// stop. samples has room for HI_VOICE_MAX_DECODED_SAMPLES. The block is refused
// whole unless its length is a multiple of the first frame's length F with
// 10 < F <= 202; a frame whose own header disagrees with F, or that the codec
// refuses, is skipped.
template <typename Sink>
void DecodeVoiceBlock(CG726ADecoder &codec, int16_t *samples, const uint8_t *frames, int length, Sink &&sink)
{
    if (!frames || length < voice::kHeaderBytes) return;
    const int frameLength = 2 * frames[2] + voice::kHeaderBytes;
    if (frameLength <= 10 || frameLength > 202 || length % frameLength != 0) {
        ql_trace("voice: block of %d bytes dropped (frame %d bytes)", length, frameLength);
        return;
    }
    if (!codec.IsPrimed() && !codec.Prime(CG726ADecoder::ModeForFrameLength(frameLength))) return;
    for (int at = 0; at < length; at += frameLength) {
        const uint8_t *frame = frames + at;
        if (2 * frame[2] + voice::kHeaderBytes != frameLength) {
            ql_trace("voice: frame at %d has a different length, skipped", at);
            continue;
        }
        const int count = codec.Decode(frame, samples);
        if (count <= 0) continue;
        if (!sink(reinterpret_cast<const uint8_t *>(samples), count * 2)) break;
    }
}

} // namespace ql
