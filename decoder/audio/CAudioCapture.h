// CAudioCapture: microphone capture for talk-back. From opening until closing it
// records the default input continuously, encodes every 10 ms (80 samples) into one
// 24-byte voice frame (G.726 at 16 kbit/s) and queues the frames in its own ring of
// 512000 bytes; a reader takes them 960 bytes (40 frames, 400 ms) at a time.
//
// Threading: Read may be called from any one thread while SDL's capture thread
// writes. The destructor closes the device first, so no capture callback runs
// afterwards.
#pragma once

#include "audio/AudioFrameBuffer.h"
#include "audio/WaveOutDevice.h"

#include <cstdint>
#include <memory>

struct CAudioCapture {
public:
    static constexpr int kReadSize = 960;

    // Opens the default input and starts recording; null when it cannot.
    static std::unique_ptr<CAudioCapture> Open();
    virtual ~CAudioCapture();
    CAudioCapture(const CAudioCapture &) = delete;
    CAudioCapture &operator=(const CAudioCapture &) = delete;

    // Copies exactly 960 encoded bytes when that many are queued and capacity
    // allows; otherwise returns false and copies nothing.
    bool Read(uint8_t *buffer, int capacity);
    int QueuedBytes() const { return m_ring.UsedBytes(); }
    WaveOutDevice &Device() { return m_device; }

private:
    CAudioCapture() = default;

    // Declared first so it is destroyed last: the device writes into it until closed.
    AudioFrameBuffer m_ring;
    WaveOutDevice m_device;
};
