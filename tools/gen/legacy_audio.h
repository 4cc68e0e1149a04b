// Generated sound for the older recording types, in the formats their frames
// carry: G.711 µ-law (508 bytes a frame), IMA ADPCM (a 4-byte header, then codes)
// and MPEG-1 Layer II at 48 kHz stereo (576 bytes a frame). All carry the same
// tone that steps through a few pitches, one a second.
#ifndef ORX_GEN_LEGACY_AUDIO_H
#define ORX_GEN_LEGACY_AUDIO_H

#include <cstdint>
#include <memory>
#include <vector>

namespace recgen {

enum class LegacyAudioFormat { MuLaw, ImaAdpcm, MpegLayer2 };

class LegacyAudio {
public:
    static constexpr int kMuLawFrameBytes = 508;
    static constexpr int kImaFrameBytes = 256;  // 505 samples
    static constexpr int kMpegFrameBytes = 576; // 1152 samples at 48 kHz, 192 kbit/s

    // Throws std::runtime_error when the MPEG audio encoder cannot be opened.
    explicit LegacyAudio(LegacyAudioFormat format);
    ~LegacyAudio();
    LegacyAudio(const LegacyAudio &) = delete;
    LegacyAudio &operator=(const LegacyAudio &) = delete;

    // The next frame's payload.
    std::vector<uint8_t> NextFrame();
    // How long one frame plays, in microseconds.
    int64_t FrameUs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace recgen

#endif
