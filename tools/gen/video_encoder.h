// H.264 encoding of generated pictures through libavcodec (libx264): fixed frame
// rate, a key frame every second with its parameter sets, no B-frames, so every
// picture gives one access unit at once.
#ifndef ORX_GEN_VIDEO_ENCODER_H
#define ORX_GEN_VIDEO_ENCODER_H

#include "gen/camera_scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recgen {

struct EncodedPicture {
    std::vector<uint8_t> data; // Annex-B access unit
    bool key = false;
};

class VideoEncoder {
public:
    // Throws std::runtime_error when the encoder cannot be opened.
    VideoEncoder(int width, int height, int fps);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // Draws picture number `frame` of `channel` (taken at `moment`) and encodes it.
    EncodedPicture Encode(int channel, uint32_t frame, const PictureMoment &moment);
    // The same at DefaultMoment(frame).
    EncodedPicture Encode(int channel, uint32_t frame) { return Encode(channel, frame, DefaultMoment(frame)); }
    // SPS and PPS with start codes, from the first key frame (empty before it).
    const std::vector<uint8_t> &ParameterSets() const { return m_parameterSets; }
    // Draws the picture that Encode would encode (I420 planes into the given buffers).
    static void DrawPicture(int channel, uint32_t frame, const PictureMoment &moment, int width, int height, uint8_t *y,
                            int strideY, uint8_t *u, uint8_t *v, int strideUV);
    static void DrawPicture(int channel, uint32_t frame, int width, int height, uint8_t *y, int strideY, uint8_t *u,
                            uint8_t *v, int strideUV)
    {
        DrawPicture(channel, frame, DefaultMoment(frame), width, height, y, strideY, u, v, strideUV);
    }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<uint8_t> m_parameterSets;
};

// The parameter sets (NAL types 7 and 8) of an Annex-B access unit, with start codes.
std::vector<uint8_t> ExtractParameterSets(const uint8_t *data, size_t size);

} // namespace recgen

#endif
