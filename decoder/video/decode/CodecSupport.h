// What the H.264 and MPEG-4 decoders share of libavcodec: a context that gives one
// picture out for every access unit in, the zero-padded packet the codec reads,
// and the planar view of a decoded 4:2:0 picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/colour/Picture.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ql {

// An opened context on one thread with no reordering delay, or null. The first
// call also sends libavcodec's messages to the library's trace.
AVCodecContext *OpenLowDelayContext(const AVCodec *codec);

// Copies the access unit into input, followed by the zeroed padding the codec
// may read past the end, and sends it as the packet. False when refused.
bool SendPadded(AVCodecContext *context, AVPacket *packet, std::vector<uint8_t> &input, const uint8_t *data,
                size_t length);

// The planes and strides of a decoded 4:2:0 frame (no copy).
PlanarPicture PlanarOf(const AVFrame &frame);

}  // namespace ql
