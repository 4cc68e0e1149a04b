// MpegAudioDecoder: MPEG-1 audio frames (layers I to III) to interleaved 16-bit
// stereo PCM through libavcodec. The codec is chosen from the first frame's header.
//
// Threading: used by one thread at a time (its ring's decode lock).
#pragma once

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class MpegAudioDecoder {
public:
    // PCM of one 1152-sample stereo frame.
    static constexpr int kFrameSamples = 1152;
    static constexpr int kMaxOutputBytes = kFrameSamples * 2 * 2;

    MpegAudioDecoder() = default;
    ~MpegAudioDecoder();
    MpegAudioDecoder(const MpegAudioDecoder &) = delete;
    MpegAudioDecoder &operator=(const MpegAudioDecoder &) = delete;

    // Opens the decoder for the layer named in frame's header. False when the bytes
    // do not start with an MPEG-1 audio header or no decoder is available.
    bool Prime(const uint8_t *frame, int length);
    // Decodes one frame into out (kMaxOutputBytes); returns the bytes written, 0 when
    // the frame yields nothing.
    int Decode(const uint8_t *frame, int length, uint8_t *out);

private:
    int Convert(const AVFrame *frame, uint8_t *out) const;

    AVCodecContext *m_pContext = nullptr;
    AVFrame *m_pFrame = nullptr;
    AVPacket *m_pPacket = nullptr;
};
