// AudioFrameBuffer: a fixed ring of audio bytes read out in whole blocks, with the
// decode-and-append entry points of the audio stream formats.
//
// A channel decoder's ring holds PCM (or µ-law bytes) for its wave-out device; an
// audio capture's ring holds encoded voice frames. A full ring refuses new data and
// keeps what is queued; a short ring refuses a read (no partial blocks).
//
// Threading: every member may be called from any thread. Ring operations take the
// ring's lock. The decode entry points are serialised by a second lock taken before
// the ring's lock (order: decode lock, ring lock, equaliser lock).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "ql/lock.h"

class CG726ADecoder;
class MpegAudioDecoder;

class AudioFrameBuffer {
public:
    // Block size and block count of a channel decoder's ring and of a capture ring.
    static constexpr int kChannelBlockSize = 2048;
    static constexpr int kChannelBlockCount = 1024;
    static constexpr int kCaptureBlockSize = 500;
    static constexpr int kCaptureBlockCount = 1024;
    static constexpr int kInitialReadSize = 1600;
    static constexpr int kScratchSize = 204800;
    static constexpr int kMaxAdpcmFrame = 2052;

    // Constructing a ring re-initialises the process-wide equaliser.
    AudioFrameBuffer();
    virtual ~AudioFrameBuffer();
    AudioFrameBuffer(const AudioFrameBuffer &) = delete;
    AudioFrameBuffer &operator=(const AudioFrameBuffer &) = delete;

    // Allocates blockSize x blockCount zeroed bytes (replacing the old storage).
    // Returns 0 for a non-positive or too large size, or when the allocation fails.
    int Init(int blockSize, int blockCount);
    // Appends len bytes whole, or refuses (0) when they do not fit.
    int Write(const uint8_t *data, int len);
    // Takes exactly len bytes into dst and returns len, or 0 when fewer are queued.
    // A filtering ring passes the block through the equaliser (16-bit mono, 8000 Hz).
    int Read(uint8_t *dst, int len);
    // Queued bytes in blocks of the last read size.
    int QueuedBlocks() const;
    int UsedBytes() const;
    int FreeBytes() const;
    int LastReadSize() const;
    bool HasData() const;
    void Clear();
    void Release();
    // Discards the oldest bytes so that at most n blocks of the last read size remain.
    void Trim(int n);

    // Whether Read runs the equaliser (16-bit PCM rings only; on by default).
    void SetEqualised(bool on);
    // The decode entry points below that depend on it do nothing while disabled.
    void SetEnabled(bool on);
    bool IsEnabled() const;

    // IMA ADPCM frame: 16-bit LE predictor, step index, one unused byte, then codes
    // low nibble first. Appends 2 + 4 x (length - 4) bytes. Only while enabled.
    void DecodeAdpcm(const uint8_t *frame, int length);
    // One MPEG-1 audio frame (576 bytes in the recorder streams) to 16-bit stereo PCM.
    // Only while enabled.
    void DecodeMpeg(const uint8_t *frame, int length);
    // A block of voice-codec frames (all as long as the first) to 8000 Hz PCM.
    void DecodeVoice(const uint8_t *frames, int length);
    // The same into out (capacity bytes) instead of the ring; stops before a frame
    // whose PCM would not fit. Returns the bytes written.
    int DecodeVoice(const uint8_t *frames, int length, uint8_t *out, int capacity);
    // Encodes length bytes of 16-bit 8000 Hz mono PCM (up to 481 samples) into one
    // voice frame (G.726 at 16 kbit/s) and appends it. Returns 1 when appended.
    int EncodeVoice(const uint8_t *pcm, int length);

private:
    template <typename Sink>
    void DecodeVoiceFrames(const uint8_t *frames, int length, Sink &&sink);
    bool EnsureVoiceCodec();

    mutable ql::RecursiveLock m_lock;
    // guarded by m_lock
    int m_nWritePos = 0;
    int m_nReadPos = 0;
    int m_nBlockSize = 0;
    int m_nBlockCount = 0;
    int m_nLastReadSize = kInitialReadSize;
    int m_nCapacity = 0;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    int m_nFreeSize = 0;
    bool m_bHasData = false;
    bool m_bEnabled = false;
    bool m_bEqualised = true;

    std::mutex m_decodeLock;
    // guarded by m_decodeLock
    bool m_bMpegPrimed = false;
    std::unique_ptr<MpegAudioDecoder> m_pMpeg;
    std::unique_ptr<CG726ADecoder> m_pVoice;
    std::unique_ptr<uint8_t[]> m_pScratch;
};
