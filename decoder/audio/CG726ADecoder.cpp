/*
 * Wraps the voice kit's decoder and encoder states, records whether each has been reset, and
 * derives a decoder mode from a frame's length.
 */
#include "audio/CG726ADecoder.h"

#include "audio/voice/VoiceCodec.h"

int CG726ADecoder::ModeForFrameLength(int frameLength)
{
    // Integer division of the payload length (frame length minus kHeaderBytes) chooses the mode. A
    // payload of 40 to 59 bytes gives 2 (kG726_16), 60 to 79 gives 3. Shorter, negative or longer
    // payloads fall to kG726_40.
    switch ((frameLength - ql::voice::kHeaderBytes) / 20) {
    case 2: return ql::voice::kG726_16;
    case 3: return ql::voice::kG726_24;
    case 4: return ql::voice::kG726_32;
    default: return ql::voice::kG726_40;
    }
}

bool CG726ADecoder::Prime(int mode)
{
    if (ql::voice::DecReset(&m_decoder, static_cast<int16_t>(mode)) != 0) return false;
    m_bPrimed = true;
    m_nDecoderMode = mode;
    return true;
}

int CG726ADecoder::Decode(const uint8_t *frame, int16_t *samples)
{
    int16_t count = 0;
    // Before Prime, or when the kit rejects the frame, the result is -1.
    if (!m_bPrimed || ql::voice::DecodeFrame(&m_decoder, frame, samples, &count) != 0) return -1;
    return count;
}

bool CG726ADecoder::ResetEncoder(int mode)
{
    // The ready flag follows the kit's result, so a failed reset makes later Encode calls return
    // 0.
    m_bEncoderReady = ql::voice::EncReset(&m_encoder, static_cast<int16_t>(mode)) == 0;
    return m_bEncoderReady;
}

int CG726ADecoder::Encode(const int16_t *samples, int count, uint8_t *frame)
{
    if (!m_bEncoderReady || count < 1 || count > HI_VOICE_MAX_SAMPLES_PER_ENCODE) return 0;
    if (ql::voice::EncodeFrame(&m_encoder, samples, frame, static_cast<int16_t>(count)) != 0) return 0;
    // The frame length is read back from the encoded output: twice byte 2 plus the header size.
    return 2 * frame[2] + ql::voice::kHeaderBytes;
}
