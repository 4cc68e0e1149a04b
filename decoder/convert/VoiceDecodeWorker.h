// VoiceDecodeWorker: decodes the sound blocks of a conversion on a thread of its
// own, so decoding the voice codec, by far the costliest step of converting a
// recording, runs beside the reading and writing of the pictures. Blocks come
// back decoded (16-bit PCM) in the order they went in. At most kDepth blocks are
// in flight, so in the output the sound lags the pictures by a few blocks at most.
//
// Threading: Push and Take are called by one thread (the conversion's). The
// worker thread is started by Start and stopped and joined by the destructor.
#pragma once

#include "ql/thread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace ql {

class VoiceDecodeWorker {
public:
    static constexpr size_t kDepth = 8;

    // maxPcmBytes: the most PCM one block may decode to; the rest is dropped.
    explicit VoiceDecodeWorker(size_t maxPcmBytes);
    ~VoiceDecodeWorker();
    VoiceDecodeWorker(const VoiceDecodeWorker &) = delete;
    VoiceDecodeWorker &operator=(const VoiceDecodeWorker &) = delete;

    // False when no thread could be started.
    bool Start();
    // Queues a copy of one block. Its result must be taken before kDepth more are
    // pushed: while Full, Take(wait) first.
    void Push(const uint8_t *block, size_t size);
    // kDepth blocks are in flight.
    bool Full();
    // The next block's PCM (empty when it did not decode). wait: waits for it while
    // blocks are in flight. False when none is ready (or, waiting, none is left).
    bool Take(std::vector<uint8_t> &pcm, bool wait);

private:
    void run();

    const size_t m_nMaxPcm;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // guarded by m_lock
    std::deque<std::vector<uint8_t>> m_in;  // blocks to decode
    std::deque<std::vector<uint8_t>> m_out; // decoded, not yet taken
    size_t m_nInFlight = 0;                 // pushed and not yet taken
    bool m_bQuit = false;

    Thread m_thread;
};

} // namespace ql
