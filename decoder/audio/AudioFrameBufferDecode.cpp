// The decode-and-append entry points of AudioFrameBuffer.
#include "audio/AudioFrameBuffer.h"

#include "audio/CG726ADecoder.h"
#include "audio/ImaAdpcm.h"
#include "audio/MpegAudioDecoder.h"
#include "audio/VoiceBlock.h"
#include "audio/voice/VoiceCodec.h"
#include "ql/platform.h"

#include <cstring>
#include <new>

void AudioFrameBuffer::DecodeAdpcm(const uint8_t *frame, int length)
{
    // The enabled flag is checked under the ring lock alone, before the decode lock is taken.
    if (!IsEnabled()) return;
    // Together with the buffer below, the upper bound keeps the decoded output inside pcm.
    if (!frame || length < ql::kImaFrameHeader || length > kMaxAdpcmFrame) {
        ql_trace("AudioFrameBuffer: ADPCM frame of %d bytes skipped", length);
        return;
    }
    uint8_t pcm[ql::ImaDecodedBytes(kMaxAdpcmFrame)];
    std::lock_guard<std::mutex> decode(m_decodeLock);
    const int bytes = ql::DecodeImaFrame(frame, length, pcm);
    // Write's result is ignored, so a frame whose PCM does not fit in the ring is dropped whole.
    Write(pcm, bytes);
}

void AudioFrameBuffer::DecodeMpeg(const uint8_t *frame, int length)
{
    if (!IsEnabled() || !frame || length <= 0) return;
    std::lock_guard<std::mutex> decode(m_decodeLock);
    // A failed Prime leaves m_bMpegPrimed false, so the next frame retries priming with the same
    // decoder object.
    if (!m_bMpegPrimed) {
        if (!m_pMpeg) m_pMpeg.reset(new (std::nothrow) MpegAudioDecoder);
        if (!m_pMpeg || !m_pMpeg->Prime(frame, length)) return;
        m_bMpegPrimed = true;
    }
    uint8_t pcm[MpegAudioDecoder::kMaxOutputBytes];
    const int bytes = m_pMpeg->Decode(frame, length, pcm);
    // A non-positive decode result appends nothing.
    if (bytes > 0) Write(pcm, bytes);
}

bool AudioFrameBuffer::EnsureVoiceCodec()
{
    // Both are created on first use and kept. Decoding and encoding share the codec object and the
    // scratch buffer, under the decode lock.
    if (!m_pVoice) m_pVoice.reset(new (std::nothrow) CG726ADecoder);
    if (!m_pScratch) m_pScratch.reset(new (std::nothrow) uint8_t[kScratchSize]);
    return m_pVoice && m_pScratch;
}

template <typename Sink>
void AudioFrameBuffer::DecodeVoiceFrames(const uint8_t *frames, int length, Sink &&sink)
{
    if (!frames || length < ql::voice::kHeaderBytes || !EnsureVoiceCodec()) return;
    // The scratch bytes are reused as 16-bit sample space for the decoder.
    ql::DecodeVoiceBlock(*m_pVoice, reinterpret_cast<int16_t *>(m_pScratch.get()), frames, length, sink);
}

void AudioFrameBuffer::DecodeVoice(const uint8_t *frames, int length)
{
    // Unlike the ADPCM and MPEG paths, voice decoding does not check the enabled flag.
    std::lock_guard<std::mutex> decode(m_decodeLock);
    // The sink always returns true, so every frame is decoded; any frame Write refuses is lost.
    DecodeVoiceFrames(frames, length, [this](const uint8_t *pcm, int bytes) {
        Write(pcm, bytes);
        return true;
    });
}

int AudioFrameBuffer::DecodeVoice(const uint8_t *frames, int length, uint8_t *out, int capacity)
{
    if (!out || capacity <= 0) return 0;
    std::lock_guard<std::mutex> decode(m_decodeLock);
    int written = 0;
    DecodeVoiceFrames(frames, length, [&](const uint8_t *pcm, int bytes) {
        // Returning false stops before the frame that would overflow. With capacity 1000 and
        // 320-byte frames, three are copied and 960 is returned.
        if (bytes > capacity - written) return false;
        std::memcpy(out + written, pcm, static_cast<size_t>(bytes));
        written += bytes;
        return true;
    });
    return written;
}

int AudioFrameBuffer::EncodeVoice(const uint8_t *pcm, int length)
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    // An odd trailing byte of length is ignored.
    const int count = length / 2;
    bool ok = pcm && count >= 1 && count <= HI_VOICE_MAX_SAMPLES_PER_ENCODE && EnsureVoiceCodec();
    // The encoder is reset once, in kG726_16 mode, before its first frame.
    if (ok && !m_pVoice->IsEncoderReady()) ok = m_pVoice->ResetEncoder(ql::voice::kG726_16);
    int frameBytes = 0;
    if (ok) {
        int16_t samples[HI_VOICE_MAX_SAMPLES_PER_ENCODE];
        std::memcpy(samples, pcm, static_cast<size_t>(count) * 2);
        // The encoded frame is written into the scratch buffer and appended from there.
        frameBytes = m_pVoice->Encode(samples, count, m_pScratch.get());
    }
    if (frameBytes <= 0) {
        ql_trace("Not Encoder!!!!");
        return 0;
    }
    // This returns 0 when the ring lacks room for the frame.
    return Write(m_pScratch.get(), frameBytes);
}
