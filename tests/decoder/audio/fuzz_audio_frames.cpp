// Fuzz target: audio frames from a stream or a file. The first byte picks the path:
// 0 voice block into a ring, 1 IMA ADPCM frame, 2 one frame through the voice codec
// kit (second byte: mode), 3 MPEG audio frames of up to 576 bytes.
#include "QUOLAN_Decoder.h"
#include "audio/AudioFrameBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t path = data[0] % 4;
    const uint8_t *body = data + 1;
    const int length = static_cast<int>(size - 1);
    AudioFrameBuffer ring;
    ring.Init(1600, 64);
    ring.SetEnabled(true);
    std::vector<uint8_t> out(8192);
    switch (path) {
    case 0:
        ring.DecodeVoice(body, length);
        ring.DecodeVoice(body, length, out.data(), static_cast<int>(out.size()));
        break;
    case 1:
        ring.DecodeAdpcm(body, length);
        break;
    case 2: {
        // The kit reads the frame its header describes; hand it only whole frames.
        if (length < 5 || length < 5 + 2 * body[3]) break;
        HI_VOICE_STATE state;
        if (HI_VOICE_DecReset(&state, static_cast<int16_t>(body[0])) != 0) break;
        int16_t samples[HI_VOICE_MAX_DECODED_SAMPLES];
        int16_t count = 0;
        HI_VOICE_DecodeFrame(&state, body + 1, samples, &count);
        break;
    }
    default:
        for (int at = 0; at < length; at += 576) ring.DecodeMpeg(body + at, std::min(576, length - at));
        break;
    }
    while (ring.Read(out.data(), 1600) == 1600) {
    }
    return 0;
}
