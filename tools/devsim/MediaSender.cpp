/*
 * Feeds a socket with media chunks, either from a recording file or from synthetic video, and
 * returns a SendResult with the bytes and chunks sent. Reader owns the ASF reader handle for one
 * file and frees it when it goes out of scope. SendRecording maps each frame's stream to a chunk
 * tag, encodes it with a microsecond timestamp, and can pace output to the recording's own clock
 * or cut the link after a set number of bytes. SendSynthetic sends a fixed payload paced to a bit
 * rate. Both stop when the shared stop flag is set or a send fails.
 */
#include "MediaSender.h"

#include <chrono>
#include <thread>
#include <vector>

#include "QUOLAN_Decoder.h"
#include "asf/asf.h"
#include "protocol/MediaSplitter.h"

namespace devsim {

namespace {

// get() returns null when creating the reader or reading the file info failed. Copying is deleted,
// so the handle is destroyed only once.
class Reader {
public:
    explicit Reader(const std::string &path)
    {
        ASF_LibInit();
        if (ASF_CreateReader(&m_reader, path.c_str()) != ASF_OK || ASF_ReadFileInfo(m_reader, &m_info) != ASF_OK) {
            if (m_reader)
                ASF_DestroyReader(m_reader);
            m_reader = nullptr;
        }
    }
    ~Reader()
    {
        if (m_reader)
            ASF_DestroyReader(m_reader);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    ASF_READER get() const { return m_reader; }
    const ASF_FILE_INFO &info() const { return m_info; }

private:
    ASF_READER m_reader = nullptr;
    ASF_FILE_INFO m_info{};
};

} // namespace

SendResult SendRecording(const Socket &link, const std::string &path, int64_t startSecond, bool realtime,
                         const std::atomic<bool> &stop, uint64_t dropAfterBytes,
                         const std::function<void()> &opened)
{
    SendResult result;
    Reader reader(path);
    // When the file cannot be opened, opened stays false and the callback is never called.
    if (!reader.get())
        return result;
    result.opened = true;
    if (opened)
        opened();
    // The seek takes milliseconds; if it fails, sending starts from the beginning of the file.
    if (startSecond > 0 && ASF_SeekFrame(reader.get(), startSecond * 1000) != ASF_OK)
        ASF_SeekFrame(reader.get(), 0);
    const ASF_FILE_INFO &info = reader.info();
    const auto wallStart = std::chrono::steady_clock::now();
    int64_t firstMs = -1;
    ASF_FRAME frame{};
    // The loop ends on stop, at the end of the file (the only exit that sets completed), on a read
    // error, on a failed send, or on reaching the drop limit.
    while (!stop) {
        const int r = ASF_ReadFrame(reader.get(), &frame);
        if (r == ASF_END) {
            result.completed = true;
            break;
        }
        if (r != ASF_OK)
            break;
        uint32_t tag = 0;
        // Frames from any other stream get tag 0; they are freed and skipped.
        if (frame.stream_number == info.video_stream)
            tag = frame.key_frame ? QL_TAG_VIDEO_KEY : QL_TAG_VIDEO;
        else if (frame.stream_number == info.audio_stream)
            tag = QL_TAG_AUDIO;
        else if (frame.stream_number == info.binary_stream)
            tag = QL_TAG_SIDE_DATA;
        const int64_t timeMs = frame.time_ms;
        qln::Packet chunk;
        if (tag)
            chunk = qln::EncodeMediaChunk(tag, static_cast<uint64_t>(timeMs) * 1000, frame.data, frame.size);
        // The frame is freed before the skip, so every frame that is read is released.
        ASF_FreeFrame(reader.get(), &frame);
        if (!tag)
            continue;
        if (realtime) {
            // Pacing counts from the first frame sent. For example, a first frame at 5000 ms and a
            // frame at 5040 ms are due 40 ms after wallStart; sleeping in slices of at most 20 ms
            // lets stop take effect quickly.
            if (firstMs < 0)
                firstMs = timeMs;
            const auto due = wallStart + std::chrono::milliseconds(timeMs - firstMs);
            while (!stop && std::chrono::steady_clock::now() < due)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
        }
        size_t size = chunk.size();
        // With a drop limit, the last chunk is cut so the total equals the limit exactly: limit
        // 1000, 900 already sent and a 300-byte chunk sends 100 bytes, and then the loop stops.
        if (dropAfterBytes && result.bytes + size >= dropAfterBytes)
            size = static_cast<size_t>(dropAfterBytes - result.bytes);
        if (!link.SendAll(chunk.data(), size))
            break;
        result.bytes += size;
        ++result.chunks;
        if (dropAfterBytes && result.bytes >= dropAfterBytes)
            break;
    }
    return result;
}

SendResult SendSynthetic(const Socket &link, uint32_t bitsPerSecond, const std::atomic<bool> &stop,
                         std::atomic<uint64_t> &sent)
{
    constexpr size_t kPayload = 4000;
    constexpr int kPerSecond = 25;
    SendResult result;
    result.opened = true;
    std::vector<uint8_t> payload(kPayload);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    // Each chunk is counted as kPayload + 16 bytes. At 1000000 bits/s that is 4016 * 8 / 1000000 =
    // 0.032128 s per chunk, while the chunk timestamps still step by 40000 us.
    const double chunkSeconds = static_cast<double>(kPayload + 16) * 8 / bitsPerSecond;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t n = 0; !stop; ++n) {
        // Due times are computed from the start time rather than added up from the previous one,
        // so sleep overshoot does not build up over the run.
        const auto due = start + std::chrono::microseconds(static_cast<int64_t>(n * chunkSeconds * 1e6));
        while (!stop && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
        if (stop)
            break;
        // Every 25th chunk, starting with the first, is tagged as a key frame.
        const uint32_t tag = n % kPerSecond == 0 ? QL_TAG_VIDEO_KEY : QL_TAG_VIDEO;
        const qln::Packet chunk = qln::EncodeMediaChunk(tag, n * 40000, payload.data(), payload.size());
        if (!link.SendAll(chunk.data(), chunk.size()))
            break;
        ++result.chunks;
        // sent is an atomic counter, so other threads can follow progress while the loop runs.
        ++sent;
        result.bytes += chunk.size();
    }
    return result;
}

} // namespace devsim
