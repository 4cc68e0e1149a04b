// MPEG-4 Part 2 encoding of generated pictures through libavcodec, for the older
// recording types: fixed frame rate, a key frame every second with its stream
// headers in front, no B-frames, so every picture gives one frame at once.
#ifndef ORX_GEN_MPEG4_ENCODER_H
#define ORX_GEN_MPEG4_ENCODER_H

#include "gen/video_encoder.h"

#include <cstdint>
#include <memory>

namespace recgen {

class Mpeg4Encoder {
public:
    // Throws std::runtime_error when the encoder cannot be opened.
    Mpeg4Encoder(int width, int height, int fps);
    ~Mpeg4Encoder();
    Mpeg4Encoder(const Mpeg4Encoder &) = delete;
    Mpeg4Encoder &operator=(const Mpeg4Encoder &) = delete;

    // Draws picture number `frame` of `channel` (as the H.264 recordings do) and encodes it.
    EncodedPicture Encode(int channel, uint32_t frame, const PictureMoment &moment);
    EncodedPicture Encode(int channel, uint32_t frame) { return Encode(channel, frame, DefaultMoment(frame)); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace recgen

#endif
