// WaveOutDevice: one channel's sound output (and, for capture, its sound input) on
// an SDL audio device, in the block model of a wave-out device: two blocks of the
// format's size are queued; each time one has played (a block-done notification)
// it is refilled with exactly one block read from the ring and queued again.
//
// Output formats (index: contents, block size): 0 µ-law 8000 Hz mono, 508 bytes
// (expanded to 16-bit PCM at the device); 1 PCM 48000 Hz stereo, 9216; 2 PCM
// 8000 Hz mono, 4050; 3 PCM 8000 Hz mono, 1600. Input: PCM 8000 Hz mono in blocks
// of 160 bytes, each encoded into the ring as one voice frame.
//
// Underrun: a block whose read fails plays its previous contents again; after more
// than four failed reads in a row it is filled with the byte value 100, as is every
// block while muted.
//
// Threading: the control calls (open, close, pause, mute, volume) may come from any
// thread. Block-done and input notifications run on SDL's audio threads and take
// the device lock, then the ring's lock. Control calls never hold the device lock
// while calling into SDL, so closing can wait for the audio thread; once a close
// returns no notification of that side runs any more.
#pragma once

#include "ql/lock.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>

class AudioFrameBuffer;

class WaveOutDevice {
public:
    struct WaveFormat {
        int formatTag;  // 1 PCM, 7 µ-law
        int channels;
        int samplesPerSec;
        int avgBytesPerSec;
        int blockAlign;
        int bitsPerSample;
        int extraSize;
        int blockSize;  // bytes per queued block
    };
    enum State : uint8_t { kOpen = 0, kClosing = 1, kClosed = 2 };

    static constexpr int kFormatCount = 4;
    static constexpr int kInputBlockSize = 160;
    static constexpr uint8_t kFillByte = 100;
    static constexpr int kMaxRepeats = 4;
    static constexpr uint32_t kFullVolume = 0xFFFFFFFFu;

    // The format of an index, or null outside 0 to 3.
    static const WaveFormat *Format(int index);

    WaveOutDevice() = default;
    virtual ~WaveOutDevice();
    WaveOutDevice(const WaveOutDevice &) = delete;
    WaveOutDevice &operator=(const WaveOutDevice &) = delete;

    // The ring played from and recorded into; set before opening, outlives the device.
    void SetRing(AudioFrameBuffer *ring);

    // Opens the default output in a format; 0 when already open, for a bad index or
    // when no device opens. Playback starts with a block of silence in each buffer.
    int OpenOutput(int formatIndex);
    // Returns 1 when an open output was closed.
    int CloseOutput();
    // Low 16 bits left, high 16 bits right, 0 to 0xFFFF each (mono plays the left).
    int SetVolume(uint32_t value);
    uint32_t GetVolume() const;
    // 1 pauses, anything else restarts; 0 when the output is not open.
    int Pause(int flag);
    // Muted blocks are filled with the byte value 100; unmuting clears the ring.
    int Mute(int flag);

    // Opens the default input and starts recording into the ring at once.
    int OpenInput();
    int CloseInput();

    bool IsOutputOpen() const;
    bool IsInputOpen() const;
    // Block-done notifications handled on the output, and input blocks encoded.
    int64_t OutputBlocks() const;
    // Blocks whose read found too little sound in the ring (not counting muted
    // blocks): the device ran dry.
    int64_t Underruns() const;
    int64_t InputBlocks() const;

private:
    static void OutputCallback(void *self, Uint8 *stream, int len);
    static void InputCallback(void *self, Uint8 *stream, int len);
    void FillOutput(uint8_t *stream, int len);
    void OutputBlockDone(int buffer);
    void CopyOut(const uint8_t *block, int count, uint8_t *stream);
    void TakeInput(const uint8_t *data, int len);

    // Serialises the control calls; taken before m_lock, never by SDL's threads.
    std::mutex m_controlLock;

    mutable ql::RecursiveLock m_lock;
    // guarded by m_lock
    uint8_t m_outState = kClosed;
    uint8_t m_inState = kClosed;
    SDL_AudioDeviceID m_hWaveOut = 0;
    SDL_AudioDeviceID m_hWaveIn = 0;
    std::unique_ptr<uint8_t[]> m_outBuffers[2];
    uint8_t m_inBuffers[2][kInputBlockSize] = {};
    int m_nOutBlockSize = 0;
    int m_nInBlockSize = 0;
    AudioFrameBuffer *m_pRing = nullptr;
    int m_bMute = 0;
    int m_bPause = 0;
    uint32_t m_nVolume = kFullVolume;
    int m_bClosing = 0;
    const WaveFormat *m_pFormat = nullptr;
    int m_nPlaying = 0;       // buffer being played
    int m_nPlayPos = 0;       // bytes of it already handed to the device
    int m_nMisses = 0;        // failed reads in a row
    int m_nRecording = 0;     // input buffer being filled
    int m_nRecorded = 0;      // bytes in it
    int64_t m_nOutputBlocks = 0;
    int64_t m_nUnderruns = 0;
    int64_t m_nInputBlocks = 0;
};
