/*
 * Makes audio frames from a synthetic tone: each NextFrame call encodes five blocks of 160 samples
 * and joins the encoded frames, while the sample counter in Impl carries the tone on across calls.
 */
#include "gen/voice_audio.h"

#include "QUOLAN_Decoder.h"

#include <cmath>
#include <stdexcept>

namespace recgen {

namespace {
constexpr int16_t kModeG726At16k = 4;
}

struct VoiceAudio::Impl {
    HI_VOICE_STATE state{};
    uint64_t sample = 0;
};

VoiceAudio::VoiceAudio() : m_impl(std::make_unique<Impl>())
{
    if (HI_VOICE_EncReset(&m_impl->state, kModeG726At16k) != 0)
        throw std::runtime_error("the voice encoder refused G.726 at 16 kbit/s");
}

VoiceAudio::~VoiceAudio() = default;

std::vector<uint8_t> VoiceAudio::NextFrame()
{
    std::vector<uint8_t> out;
    int16_t pcm[kVoiceFrameSamples];
    uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
    for (int f = 0; f < kVoiceFramesPerAudioFrame; ++f) {
        for (int i = 0; i < kVoiceFrameSamples; ++i, ++m_impl->sample) {
            // a tone stepping through a few pitches, one a second
            const double seconds = static_cast<double>(m_impl->sample) / kVoiceSampleRate;
            // Pitch steps through 300, 400, 500, 600 and 700 Hz, one a second, then repeats;
            // sample 12000 is 1.5 s, so 400 Hz.
            const double pitch = 300.0 + 100.0 * static_cast<double>(static_cast<uint64_t>(seconds) % 5);
            pcm[i] = static_cast<int16_t>(6000.0 * std::sin(2 * 3.14159265358979 * pitch * seconds));
        }
        if (HI_VOICE_EncodeFrame(&m_impl->state, pcm, frame, kVoiceFrameSamples) != 0)
            throw std::runtime_error("the voice encoder failed");
        // Byte 2 of the encoded frame gives its length in pairs of bytes, plus 4 more; a value of
        // 20 gives 44 bytes.
        const size_t size = 2u * frame[2] + 4u;
        out.insert(out.end(), frame, frame + size);
    }
    return out;
}

} // namespace recgen
