// CG726ADecoder: one ring's voice-codec decoder and encoder (8000 Hz, mono, 16-bit).
// The first decoded frame fixes the decoder's mode; the encoder is reset once in
// its mode before its first frame.
//
// Threading: used by one thread at a time (its ring's decode lock).
#pragma once

#include "QUOLAN_Decoder.h"

#include <cstdint>

class CG726ADecoder {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kChannels = 1;
    static constexpr int kBitsPerSample = 16;

    CG726ADecoder() = default;
    virtual ~CG726ADecoder() = default;
    CG726ADecoder(const CG726ADecoder &) = delete;
    CG726ADecoder &operator=(const CG726ADecoder &) = delete;

    // Mode of a stream from its frame length F (header included): (F - 4) / 20 of
    // 2, 3, 4 gives modes 4, 5, 6; anything else mode 7.
    static int ModeForFrameLength(int frameLength);

    bool IsPrimed() const { return m_bPrimed; }
    int DecoderMode() const { return m_nDecoderMode; }
    // Resets the decoder in mode and fixes it. Returns false for a mode the kit refuses.
    bool Prime(int mode);
    // Decodes one frame into samples (room for HI_VOICE_MAX_DECODED_SAMPLES).
    // Returns the sample count, or -1 when the kit refuses the frame.
    int Decode(const uint8_t *frame, int16_t *samples);

    bool IsEncoderReady() const { return m_bEncoderReady; }
    bool ResetEncoder(int mode);
    // Encodes count samples into frame (room for HI_VOICE_MAX_FRAME_BYTES). Returns
    // the frame's length in bytes, or 0 on failure.
    int Encode(const int16_t *samples, int count, uint8_t *frame);

private:
    HI_VOICE_STATE m_decoder{};
    HI_VOICE_STATE m_encoder{};
    bool m_bPrimed = false;
    bool m_bEncoderReady = false;
    int m_nDecoderMode = 0;
};
