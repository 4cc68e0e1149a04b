// A recording in memory for the feeder and the stepper: video frames at given
// times (every keyInterval-th a key frame) with an audio frame before each video
// frame, read as the recording reader reads them.
#pragma once

#include "playback/FileFeeder.h"
#include "playback/GopCache.h"

#include "QUOLAN_Decoder.h"

#include <cstring>
#include <vector>

namespace fake {

// One frame of the recording in memory; tag takes the decoder header's audio, video and key-frame
// tags, and audio frames carry number 0.
struct Frame {
    uint32_t tag;
    uint64_t timeUs;
    uint32_t number; // video frame number; the payload carries it
};

// Video frame i is a key frame when i % keyInterval == 0, so keyInterval 10 gives keys at 0, 10,
// 20. When audio is on, an audio frame with the same time comes just before each video frame, so
// video frame i sits at index 2i+1.
inline std::vector<Frame> MakeRecording(const std::vector<uint64_t> &videoTimes, int keyInterval, bool audio = true)
{
    std::vector<Frame> frames;
    for (size_t i = 0; i < videoTimes.size(); ++i) {
        if (audio)
            frames.push_back({QL_TAG_AUDIO, videoTimes[i], 0});
        frames.push_back({i % keyInterval == 0 ? QL_TAG_VIDEO_KEY : QL_TAG_VIDEO, videoTimes[i], uint32_t(i)});
    }
    return frames;
}

// For example, count 3 with gapUs 40000 gives 1000000, 1040000 and 1080000.
inline std::vector<uint64_t> EvenTimes(int count, uint64_t gapUs, uint64_t startUs = 1000000)
{
    std::vector<uint64_t> t;
    for (int i = 0; i < count; ++i)
        t.push_back(startUs + gapUs * uint64_t(i));
    return t;
}

// The layout is 20 bytes: tag at 0, a length of 12 (time plus number) at 4, time at 8 and number
// at 16. With capacity under 20 it returns -1, which the readers put into *length as it is.
inline int Write(const Frame &f, uint8_t *buffer, size_t capacity)
{
    if (capacity < 20)
        return -1;
    std::memcpy(buffer, &f.tag, 4);
    const uint32_t length = 4 + 8;
    std::memcpy(buffer + 4, &length, 4);
    std::memcpy(buffer + 8, &f.timeUs, 8);
    std::memcpy(buffer + 16, &f.number, 4);
    return 20;
}

// Reads the number back from byte 16 of a frame laid out by Write.
inline uint32_t NumberOf(const uint8_t *frame)
{
    uint32_t n;
    std::memcpy(&n, frame + 16, 4);
    return n;
}

class Source : public ql::playback::FeederSource, public ql::playback::GopSource {
public:
    explicit Source(std::vector<Frame> frames) : m_frames(std::move(frames)) {}

    // A read at the end sets m_readPastEnd, which IsEnd needs when endKnownLate is set. Only this
    // method counts reads.
    int ReadFrame(uint8_t *buffer, size_t capacity, int *length) override
    {
        if (m_pos >= m_frames.size()) {
            m_readPastEnd = true;
            return 0;
        }
        *length = Write(m_frames[m_pos++], buffer, capacity);
        ++reads;
        return 1;
    }
    int ReadNextKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n) override
    {
        return KeyRead(buffer, capacity, length, n, +1);
    }
    int ReadPrevKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n) override
    {
        return KeyRead(buffer, capacity, length, n, -1);
    }
    // Video frames met before the next audio frame are consumed and not returned.
    int ReadAudioFrames(uint8_t *buffer, size_t capacity, int *length, int) override
    {
        while (m_pos < m_frames.size()) {
            const Frame &f = m_frames[m_pos++];
            if (f.tag == QL_TAG_AUDIO) {
                *length = Write(f, buffer, capacity);
                return 1;
            }
        }
        return 0;
    }
    // The recording reader knows its end only once a read has failed.
    bool IsEnd() const override { return m_pos >= m_frames.size() && (!endKnownLate || m_readPastEnd); }

    // The scan runs from the back, so it lands on the latest key frame at or before timeUs. When
    // it returns false, m_pos is left as it was.
    bool SeekKeyFrameAtOrBefore(uint64_t timeUs) override
    {
        for (size_t i = m_frames.size(); i-- > 0;)
            if (m_frames[i].tag == QL_TAG_VIDEO_KEY && m_frames[i].timeUs <= timeUs) {
                m_pos = i;
                return true;
            }
        return false;
    }

    // Positions on video frame number n (its audio frame first).
    void SeekToFrame(uint32_t n)
    {
        for (size_t i = 0; i < m_frames.size(); ++i)
            if (m_frames[i].tag != QL_TAG_AUDIO && m_frames[i].number == n) {
                m_pos = i > 0 && m_frames[i - 1].tag == QL_TAG_AUDIO ? i - 1 : i;
                return;
            }
    }

    int reads = 0;
    bool endKnownLate = false;

private:
    // Steps to the n-th key frame after (or before) the last one read.
    int KeyRead(uint8_t *buffer, size_t capacity, int *length, int n, int direction)
    {
        // Forward play starts at m_pos, the frame after the last one read. Backward play starts
        // just before the last key read, or before m_pos when no key has been read. For example,
        // with keys at indices 1, 21 and 41 and the last key read at 41, n=1 backward finds 21 and
        // n=2 finds 1.
        long pos = direction > 0 ? long(m_pos) : long(m_lastKey) - 1;
        if (direction < 0 && m_lastKey == kNone)
            pos = long(m_pos) - 1;
        int found = 0;
        for (; pos >= 0 && pos < long(m_frames.size()); pos += direction) {
            if (m_frames[size_t(pos)].tag == QL_TAG_VIDEO_KEY && ++found == n)
                break;
        }
        // When fewer than n key frames are found, nothing changes and 0 is returned.
        if (pos < 0 || pos >= long(m_frames.size()))
            return 0;
        m_lastKey = size_t(pos);
        // Putting m_pos after the key frame lets ReadFrame go on with the frame that follows it.
        m_pos = size_t(pos) + 1;
        *length = Write(m_frames[size_t(pos)], buffer, capacity);
        return 1;
    }

    // Marks that no key frame has been read yet.
    static constexpr size_t kNone = size_t(-1);
    std::vector<Frame> m_frames;
    size_t m_pos = 0;
    size_t m_lastKey = kNone;
    bool m_readPastEnd = false;
};

// Takes what the feeder pushes. The decoder it stands for has shown the
// second-to-last video frame pushed and holds the last as the next one.
class Sink : public ql::playback::FeederSink {
public:
    // With pushed times 1.00 s and 1.04 s, shown is 1.00 s and next is 1.04 s. With fewer than two
    // video frames it returns false.
    bool ShownAndNext(uint64_t *shownUs, uint64_t *nextUs) override
    {
        if (video.size() < 2)
            return false;
        *shownUs = video[video.size() - 2].timeUs;
        *nextUs = video.back().timeUs;
        return true;
    }
    int QueuedFrames() override { return queued; }
    int QueuedAudio() override { return audioQueued; }
    bool QueueFullOfSideData() override { return false; }
    // The tag, time and number are decoded from Write's layout. Audio frames are only counted.
    // Video frames are kept with the push time and added to unshown.
    void Push(const uint8_t *frame, size_t) override
    {
        Frame f{};
        std::memcpy(&f.tag, frame, 4);
        std::memcpy(&f.timeUs, frame + 8, 8);
        f.number = NumberOf(frame);
        if (f.tag == QL_TAG_AUDIO)
            ++audioPushed;
        else {
            video.push_back(f);
            pushedAtMs.push_back(nowMs);
            ++unshown;
        }
    }
    // Shows the oldest unshown frame. For example, with 3 pushed and unshown 2, unshown drops to 1
    // and index 3-1-1=1, the second frame, is shown.
    void ShowOne() override
    {
        if (unshown > 0) {
            --unshown;
            shown.push_back(video[video.size() - 1 - size_t(unshown)].number);
            shownAtMs.push_back(nowMs);
        }
    }
    void ReportEnd() override { ++ends; }

    std::vector<Frame> video;
    std::vector<int64_t> pushedAtMs;
    std::vector<uint32_t> shown;
    std::vector<int64_t> shownAtMs;
    int64_t nowMs = 0;
    // The tests set this to 0 before they expect the end to be reported.
    int queued = 1;
    int audioQueued = 0;
    int audioPushed = 0;
    int unshown = 0;
    int ends = 0;
};

} // namespace fake
