// Generated sound for the audio stream: a tone that changes with time, encoded as
// G.726 at 16 kbit/s in the voice-codec framing (160 samples a frame).
#ifndef ORX_GEN_VOICE_AUDIO_H
#define ORX_GEN_VOICE_AUDIO_H

#include <cstdint>
#include <memory>
#include <vector>

namespace recgen {

constexpr int kVoiceSampleRate = 8000;
constexpr int kVoiceFrameSamples = 160;
constexpr int kVoiceFramesPerAudioFrame = 5; // one audio frame holds 100 ms
constexpr int kAudioFrameMs = kVoiceFrameSamples * kVoiceFramesPerAudioFrame * 1000 / kVoiceSampleRate;

class VoiceAudio {
public:
    VoiceAudio();
    ~VoiceAudio();
    VoiceAudio(const VoiceAudio &) = delete;
    VoiceAudio &operator=(const VoiceAudio &) = delete;

    // The next audio frame (kVoiceFramesPerAudioFrame voice frames back to back).
    std::vector<uint8_t> NextFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace recgen

#endif
