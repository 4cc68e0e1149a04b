// Stepping back one frame exactly. A picture can only be decoded from the key
// frame before it, so a step back decodes the group of pictures from that key
// frame up to the shown frame once and keeps the decoded pictures; the steps back
// (and forward again) that follow are served from them without decoding.
//
// Memory is bounded by a byte budget: when a group holds more pictures than the
// budget takes, the oldest are dropped and the newest kept (those the next steps
// back need first); a step back past the oldest kept picture decodes the group
// again, keeping the pictures just before that point. The default of 64 MiB holds
// 80 pictures of 704 x 576 (UYVY), two seconds and more at 25 frames a second.
//
// Threading: one thread uses a GopStepper at a time (the engine's feeder thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace ql::playback {

struct GopPicture {
    uint64_t timeUs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> uyvy; // width x 2 bytes a row
};

// A contiguous run of decoded pictures, every picture between the first kept
// one and the end of the run present.
class GopCache {
public:
    static constexpr size_t kDefaultBudgetBytes = size_t{64} << 20;

    explicit GopCache(size_t budgetBytes = kDefaultBudgetBytes) : m_nBudget(budgetBytes) {}

    // Starts a new run that will hold every picture before untilUs.
    void Begin(uint64_t untilUs);
    // Appends the next picture of the run; drops the oldest beyond the budget
    // (the newest is always kept).
    void Add(GopPicture picture);
    void Clear();
    // A picture whose storage comes from one dropped or cleared before, so that
    // decoding a group again does not allocate it anew.
    GopPicture TakeSpare();

    // The picture just before timeUs, when the run covers that stretch; else null.
    const GopPicture *Before(uint64_t timeUs) const;
    // The picture just after timeUs, when the run holds it; else null.
    const GopPicture *After(uint64_t timeUs) const;

    size_t Bytes() const { return m_nBytes; }
    size_t Count() const { return m_pictures.size(); }

private:
    size_t m_nBudget;
    size_t m_nBytes = 0;
    uint64_t m_nUntilUs = 0;
    std::deque<GopPicture> m_pictures;
    // Storage of pictures no longer kept; with the kept ones within the budget.
    std::vector<std::vector<uint8_t>> m_spare;
    size_t m_nSpareBytes = 0;

    void Recycle(GopPicture &&picture);
};

// The recording as the stepper reads it: MediaFrames forward from a key frame.
class GopSource {
public:
    virtual ~GopSource() = default;
    // Places the reader on the last key frame whose time is at most timeUs; false
    // when there is none.
    virtual bool SeekKeyFrameAtOrBefore(uint64_t timeUs) = 0;
    // 1 with the next MediaFrame in buffer, 0 at the end (as the reader's ReadFrame).
    virtual int ReadFrame(uint8_t *buffer, size_t capacity, int *length) = 0;
};

// Decodes access units into pictures without showing them.
class GopDecoder {
public:
    virtual ~GopDecoder() = default;
    virtual void Reset() = 0;
    // True with a picture out of this access unit.
    virtual bool Decode(const uint8_t *data, size_t length, bool keyFrame, GopPicture *out) = 0;
};

class GopStepper {
public:
    static constexpr size_t kReadBufferSize = 3145728;

    GopStepper(GopSource &source, GopDecoder &decoder, size_t budgetBytes = GopCache::kDefaultBudgetBytes);

    // The picture of the frame before the one shown at shownUs; null at the
    // start of the recording or when nothing before it decodes.
    const GopPicture *StepBack(uint64_t shownUs);
    // The picture after shownUs when the cache holds it; else null (the caller
    // then plays forward as usual).
    const GopPicture *StepForward(uint64_t shownUs) const { return m_cache.After(shownUs); }
    void Clear() { m_cache.Clear(); }

    // Groups decoded so far (each a read from a key frame).
    int DecodeRuns() const { return m_nRuns; }
    const GopCache &Cache() const { return m_cache; }

private:
    GopSource &m_source;
    GopDecoder &m_decoder;
    GopCache m_cache;
    std::vector<uint8_t> m_buffer;
    int m_nRuns = 0;
};

} // namespace ql::playback
