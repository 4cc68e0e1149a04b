/*
 * Adapts the single-file engine's reader, decoders and channel decoder to the feeder and stepper
 * interfaces. ReaderSource forwards each read and keeps its own end flag. The two step-back
 * decoders turn H.264 or MPEG-4 Part 2 access units into tightly packed UYVY pictures. ChannelSink
 * feeds MediaFrames into slot 0 and mirrors that slot's frame queue in m_queue, recording the
 * shown time that ShownAndNext gives the feeder to pace by.
 */
#include "playback/FileChannels.h"

#include "support/LibraryLock.h"
#include "recording/MediaFrame.h"
#include "stream/CChDecoder.h"
#include "video/colour/ColourConvert.h"

#include <algorithm>
#include <cstring>

namespace ql::playback {

namespace {

constexpr size_t kHeaderSize = 16;

} // namespace

int ReaderSource::Track(int result)
{
    // The flag follows the latest read: 0 sets it, and any other result, a negative one included,
    // clears it.
    m_bEnd = result == 0;
    return result;
}

int ReaderSource::ReadFrame(uint8_t *buffer, size_t capacity, int *length)
{
    return Track(m_reader.ReadFrame(buffer, capacity, length));
}

int ReaderSource::ReadNextKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n)
{
    return Track(m_reader.ReadNextKeyFrame(buffer, capacity, length, n));
}

int ReaderSource::ReadPrevKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n)
{
    return Track(m_reader.ReadPrevKeyFrame(buffer, capacity, length, n));
}

int ReaderSource::ReadAudioFrames(uint8_t *buffer, size_t capacity, int *length, int n)
{
    return Track(m_reader.ReadAudioFrames(buffer, capacity, length, n));
}

bool ReaderSource::IsEnd() const { return m_bEnd; }

bool ReaderSource::SeekKeyFrameAtOrBefore(uint64_t timeUs)
{
    // Cleared whether or not the seek succeeds. The reader seeks by whole milliseconds, so timeUs
    // 1999999 seeks to 1999 ms.
    m_bEnd = false;
    return m_reader.SeekMs(static_cast<int64_t>(timeUs / 1000)) != 0;
}

H264GopDecoder::H264GopDecoder() : m_h264(ql::LibraryLock()) {}

void H264GopDecoder::Reset()
{
    // An existing decoder is flushed rather than recreated; only the first Reset creates it.
    if (m_h264.created())
        m_h264.Flush();
    else
        m_h264.Create();
}

bool H264GopDecoder::Decode(const uint8_t *data, size_t length, bool, GopPicture *out)
{
    // Creation is tried again here in case Reset did not manage it. The key-frame argument is
    // ignored.
    if (!m_h264.created() && !m_h264.Create())
        return false;
    if (!m_h264.DecodeFrame(data, length) || m_h264.errorFlag())
        return false;
    const PlanarPicture picture = m_h264.picture();
    if (!picture.valid())
        return false;
    out->width = picture.width;
    out->height = picture.height;
    // UYVY takes two bytes a pixel, so 704 x 576 needs 810816 bytes. resize reuses the capacity of
    // a spare buffer handed out by the cache.
    out->uyvy.resize(static_cast<size_t>(picture.width) * 2 * picture.height);
    packI420ToUyvy(picture, PictureRect{0, 0, picture.width, picture.height}, out->uyvy.data(), picture.width * 2);
    return true;
}

bool Mpeg4GopDecoder::Decode(const uint8_t *data, size_t length, bool keyFrame, GopPicture *out)
{
    // Only a key frame can open the decoder. The stream's configuration bytes are prepended, and
    // the joined buffer is both opened and decoded. Frames before that key frame return false.
    if (keyFrame && !m_ready) {
        m_joined.assign(m_config.begin(), m_config.end());
        m_joined.insert(m_joined.end(), data, data + length);
        data = m_joined.data();
        length = m_joined.size();
        m_ready = m_decoder.Open(data, length, Mpeg4Decoder::Output::Uyvy);
    }
    // Only a return of exactly 1 counts as a picture.
    if (!m_ready || m_decoder.Decode(data, length) != 1)
        return false;
    const PackedPicture picture = m_decoder.packed();
    if (!picture.valid())
        return false;
    out->width = picture.width;
    out->height = picture.height;
    const size_t row = static_cast<size_t>(picture.width) * 2;
    out->uyvy.resize(row * static_cast<size_t>(picture.height));
    // Source rows may be padded out to stride, so each row's width * 2 bytes are copied on its own
    // into the packed output.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(out->uyvy.data() + row * static_cast<size_t>(y),
                    picture.data + static_cast<size_t>(picture.stride) * static_cast<size_t>(y), row);
    return true;
}

ChannelSink::ChannelSink(std::array<CChDecoder *, 4> decoders, EndReport onEnd)
    : m_decoders(decoders), m_onEnd(std::move(onEnd))
{
}

bool ChannelSink::ShownAndNext(uint64_t *shownUs, uint64_t *nextUs)
{
    // Until a video frame has been shown there is no time to pace from.
    if (!m_bHasShown)
        return false;
    // Side-data entries in front of the next video entry are passed over.
    for (const Queued &q : m_queue)
        if (q.video) {
            *shownUs = m_nShownUs;
            *nextUs = q.timeUs;
            return true;
        }
    return false;
}

int ChannelSink::QueuedFrames()
{
    int queued = 0;
    // Sums across all four slots and skips null ones, although Push feeds only slot 0.
    for (CChDecoder *d : m_decoders)
        if (d)
            queued += d->GetFrameCount();
    return queued;
}

int ChannelSink::QueuedAudio()
{
    int queued = 0;
    for (CChDecoder *d : m_decoders)
        if (d)
            queued += d->Audio().QueuedBlocks();
    return queued;
}

bool ChannelSink::QueueFullOfSideData()
{
    return !m_queue.empty() && std::none_of(m_queue.begin(), m_queue.end(), [](const Queued &q) { return q.video; });
}

void ChannelSink::Push(const uint8_t *frame, size_t length)
{
    CChDecoder *d = m_decoders[0];
    // Frames shorter than the 16-byte header, or with no slot-0 decoder, are dropped.
    if (!d || length < kHeaderSize)
        return;
    MediaFrameHeader header;
    if (!ReadMediaFrameHeader(frame, length, &header))
        return;
    const uint32_t tag = header.tag;
    const uint64_t time = static_cast<uint64_t>(header.timestampUs);
    const uint8_t *payload = frame + kHeaderSize;
    const int size = static_cast<int>(length - kHeaderSize);
    // Audio bypasses both frame queues. Audio stamped before the present-from time is dropped.
    if (tag == QL_TAG_AUDIO) {
        if (time >= m_nPresentFromUs)
            d->InputAudio(payload, size);
        return;
    }
    const bool video = tag == QL_TAG_VIDEO_KEY || tag == QL_TAG_VIDEO;
    // With video off, video frames are neither queued nor tracked, while side data still is.
    if (video && !m_bVideo)
        return;
    const int before = d->GetFrameCount();
    d->PutFrame(payload, size, tag, time);
    if (d->GetFrameCount() == before)
        return; // the queue did not take it
    m_queue.push_back({video, time});
    // Everything before the newest video frame is due now; the newest waits for
    // the feeder's next push.
    while (!m_queue.empty()) {
        bool laterVideo = false;
        for (size_t i = 1; i < m_queue.size(); ++i)
            laterVideo = laterVideo || m_queue[i].video;
        // The head is decoded unless it is a video frame with no video behind it. Example: [side,
        // v40, v80] decodes side, shows v40, and leaves v80.
        if (m_queue.front().video && !laterVideo)
            break;
        const size_t queued = m_queue.size();
        DecodeHead();
        // A decode that consumed nothing ends the loop, so a stalled decoder cannot spin it.
        if (m_queue.size() == queued)
            break;
    }
}

bool ChannelSink::DecodeHead()
{
    CChDecoder *d = m_decoders[0];
    const int before = d->GetFrameCount();
    // DecodeStep runs even when m_queue is empty.
    const bool shown = d->DecodeStep();
    if (m_queue.empty())
        return false;
    if (d->GetFrameCount() >= before) {
        m_queue.clear(); // the decoder's queue was emptied under us
        return false;
    }
    const Queued head = m_queue.front();
    m_queue.pop_front();
    // Only a shown video frame moves the shown time. Side data, or a video frame decoded without
    // being shown, leaves it unchanged.
    if (head.video && shown) {
        m_nShownUs = head.timeUs;
        m_bHasShown = true;
        ++m_nShownCount;
        return true;
    }
    return false;
}

void ChannelSink::ShowOne()
{
    // Up to and including the next video frame.
    while (!m_queue.empty()) {
        // Side data in front is decoded on the way. The loop returns after the first video head,
        // whether or not it was shown.
        const bool video = m_queue.front().video;
        const size_t queued = m_queue.size();
        DecodeHead();
        if (video || m_queue.size() == queued)
            return;
    }
}

void ChannelSink::ReportEnd()
{
    if (m_onEnd)
        m_onEnd();
}

void ChannelSink::ResetTimes()
{
    // Only the mirror and the shown time are reset; m_nShownCount keeps counting.
    m_queue.clear();
    m_bHasShown = false;
    m_nPresentFromUs = 0;
}

void ChannelSink::SetPresentFrom(uint64_t timeUs)
{
    // Kept here for Push's audio filter, and passed to slot 0's decoder for the frames it decodes.
    m_nPresentFromUs = timeUs;
    if (CChDecoder *d = m_decoders[0])
        d->SetPresentFrom(timeUs);
}

} // namespace ql::playback
