/*
 * Keeps a run of decoded pictures that ends just before a shown frame. GopStepper::StepBack asks
 * the cache first. On a miss it seeks to the preceding key frame, resets the decoder and begins a
 * new run, then adds each decoded video picture until it reaches one stamped at or after the shown
 * time. Buffers of dropped pictures are kept as spares for TakeSpare, and the budget bounds the
 * kept and spare bytes together.
 */
#include "playback/GopCache.h"

#include "QUOLAN_Decoder.h"
#include "recording/MediaFrame.h"

#include <utility>

namespace ql::playback {

namespace {

constexpr int kHeaderSize = 16;

} // namespace

void GopCache::Begin(uint64_t untilUs)
{
    Clear();
    m_nUntilUs = untilUs;
}

void GopCache::Add(GopPicture picture)
{
    m_nBytes += picture.uyvy.size();
    m_pictures.push_back(std::move(picture));
    // The newest picture always stays. With 67108864 bytes and 810816-byte pictures, the 83rd add
    // reaches 67297728 bytes and drops the oldest, leaving 82.
    while (m_pictures.size() > 1 && m_nBytes > m_nBudget) {
        m_nBytes -= m_pictures.front().uyvy.size();
        Recycle(std::move(m_pictures.front()));
        m_pictures.pop_front();
    }
    while (!m_spare.empty() && m_nBytes + m_nSpareBytes > m_nBudget) {
        m_nSpareBytes -= m_spare.back().capacity();
        m_spare.pop_back();
    }
}

void GopCache::Clear()
{
    for (GopPicture &p : m_pictures)
        Recycle(std::move(p));
    m_pictures.clear();
    m_nBytes = 0;
    m_nUntilUs = 0;
}

void GopCache::Recycle(GopPicture &&picture)
{
    // Empty buffers are not kept, and one that would push the spares past the budget is freed
    // instead.
    if (picture.uyvy.capacity() == 0 || m_nSpareBytes + picture.uyvy.capacity() > m_nBudget)
        return;
    m_nSpareBytes += picture.uyvy.capacity();
    m_spare.push_back(std::move(picture.uyvy));
}

GopPicture GopCache::TakeSpare()
{
    GopPicture picture;
    if (!m_spare.empty()) {
        m_nSpareBytes -= m_spare.back().capacity();
        picture.uyvy = std::move(m_spare.back());
        // clear keeps the capacity, which the decoder's resize then reuses.
        picture.uyvy.clear();
        m_spare.pop_back();
    }
    return picture;
}

const GopPicture *GopCache::Before(uint64_t timeUs) const
{
    // Null at or before the first kept picture, since nothing earlier is held, or beyond the run's
    // end, since those frames were never read.
    if (m_pictures.empty() || timeUs <= m_pictures.front().timeUs || timeUs > m_nUntilUs)
        return nullptr;
    const GopPicture *found = nullptr;
    for (const GopPicture &p : m_pictures) {
        if (p.timeUs >= timeUs)
            break;
        found = &p;
    }
    return found;
}

const GopPicture *GopCache::After(uint64_t timeUs) const
{
    // Unlike Before, this has no upper bound; it returns the first picture strictly later.
    if (m_pictures.empty() || timeUs < m_pictures.front().timeUs)
        return nullptr;
    for (const GopPicture &p : m_pictures)
        if (p.timeUs > timeUs)
            return &p;
    return nullptr;
}

GopStepper::GopStepper(GopSource &source, GopDecoder &decoder, size_t budgetBytes)
    : m_source(source), m_decoder(decoder), m_cache(budgetBytes)
{
}

const GopPicture *GopStepper::StepBack(uint64_t shownUs)
{
    if (const GopPicture *cached = m_cache.Before(shownUs))
        return cached;
    // Seeking at or before shownUs - 1 excludes a key frame at shownUs itself, so such a step
    // lands in the previous group.
    if (shownUs == 0 || !m_source.SeekKeyFrameAtOrBefore(shownUs - 1))
        return nullptr;
    if (m_buffer.empty())
        m_buffer.assign(kReadBufferSize, 0);
    ++m_nRuns;
    m_cache.Begin(shownUs);
    m_decoder.Reset();
    for (;;) {
        int length = 0;
        const int result = m_source.ReadFrame(m_buffer.data(), m_buffer.size(), &length);
        if (result == 0)
            break;
        if (result < 0 || length < kHeaderSize)
            continue;
        MediaFrameHeader header;
        if (!ReadMediaFrameHeader(m_buffer.data(), static_cast<size_t>(length), &header))
            continue;
        const uint32_t tag = header.tag;
        // Audio and side data are skipped; only video is decoded.
        if (tag != QL_TAG_VIDEO_KEY && tag != QL_TAG_VIDEO)
            continue;
        const uint64_t time = static_cast<uint64_t>(header.timestampUs);
        // Stopping here ends the run just before the shown frame.
        if (time >= shownUs)
            break;
        GopPicture picture = m_cache.TakeSpare();
        // A picture that fails to decode is discarded together with its spare buffer, and decoding
        // goes on.
        if (m_decoder.Decode(m_buffer.data() + kHeaderSize, static_cast<size_t>(length - kHeaderSize),
                             tag == QL_TAG_VIDEO_KEY, &picture)) {
            picture.timeUs = time;
            m_cache.Add(std::move(picture));
        }
    }
    return m_cache.Before(shownUs);
}

} // namespace ql::playback
