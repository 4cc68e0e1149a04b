/*
 * Runs one codec on a worker thread fed from a queue. Push copies a block into m_in and counts it
 * in flight, run decodes blocks one at a time into m_out, and Take hands back the front of m_out.
 * One mutex guards the queues, the count and the quit flag, and one condition variable wakes both
 * sides on every change. A single thread decodes in queue order, so results come out in push
 * order.
 */
#include "convert/VoiceDecodeWorker.h"

#include "audio/CG726ADecoder.h"
#include "audio/VoiceBlock.h"

namespace ql {

VoiceDecodeWorker::VoiceDecodeWorker(size_t maxPcmBytes) : m_nMaxPcm(maxPcmBytes) {}

VoiceDecodeWorker::~VoiceDecodeWorker()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The flag is set under the lock, so run cannot miss it between its check and its wait;
        // blocks still in m_in are dropped unread.
        m_bQuit = true;
    }
    m_changed.notify_all();
    m_thread.stop(Event::infinite);
}

bool VoiceDecodeWorker::Start()
{
    return m_thread.start("avi-voice", [this](const Event &) { run(); });
}

void VoiceDecodeWorker::Push(const uint8_t *block, size_t size)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_in.emplace_back(block, block + size);
    ++m_nInFlight;
    lock.unlock();
    m_changed.notify_all();
}

bool VoiceDecodeWorker::Full()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nInFlight >= kDepth;
}

bool VoiceDecodeWorker::Take(std::vector<uint8_t> &pcm, bool wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (wait)
        m_changed.wait(lock, [this] { return !m_out.empty() || m_nInFlight == 0 || m_bQuit; });
    if (m_out.empty())
        return false;
    pcm.swap(m_out.front());
    m_out.pop_front();
    // The count drops only here, so decoded but untaken blocks still count: 8 pushed, 3 decoded,
    // none taken is still Full.
    --m_nInFlight;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void VoiceDecodeWorker::run()
{
    CG726ADecoder codec;
    std::vector<int16_t> samples(HI_VOICE_MAX_DECODED_SAMPLES);
    for (;;) {
        std::vector<uint8_t> block;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return !m_in.empty() || m_bQuit; });
            if (m_bQuit)
                return;
            block.swap(m_in.front());
            m_in.pop_front();
        }
        std::vector<uint8_t> pcm;
        DecodeVoiceBlock(codec, samples.data(), block.data(), static_cast<int>(block.size()),
                         [&](const uint8_t *p, int bytes) {
                             // A piece that would pass the limit is refused: with limit 1000 and
                             // 960 held, an 80-byte piece is not added.
                             if (pcm.size() + static_cast<size_t>(bytes) > m_nMaxPcm)
                                 return false;
                             pcm.insert(pcm.end(), p, p + bytes);
                             return true;
                         });
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Pushed even when empty, so each block gives exactly one entry and Take stays in step
            // with Push.
            m_out.push_back(std::move(pcm));
        }
        m_changed.notify_all();
    }
}

} // namespace ql
