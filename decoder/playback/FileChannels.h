// The single-file engine's glue between its reader, its feeder and its channel
// decoders: the reader as the feeder's and the stepper's source, the channel
// decoders as the feeder's sink, and an H.264 decoder that decodes a group of
// pictures for exact steps back without showing it.
//
// Threading: all three are used by the thread that holds the feeder (its own
// thread while playing, an export's thread while the feeder is held).
#pragma once

#include "playback/FileFeeder.h"
#include "playback/GopCache.h"
#include "recording/CQLAsfFile.h"
#include "video/decode/CH264.h"
#include "video/decode/Mpeg4Decoder.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>

class CChDecoder;

namespace ql::playback {

// Keeps its own end flag: the reader's stays set once reached, while a seek
// makes the recording readable again.
class ReaderSource : public FeederSource, public GopSource {
public:
    explicit ReaderSource(CQLAsfFile &reader) : m_reader(reader) {}
    int ReadFrame(uint8_t *buffer, size_t capacity, int *length) override;
    int ReadNextKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n) override;
    int ReadPrevKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n) override;
    int ReadAudioFrames(uint8_t *buffer, size_t capacity, int *length, int n) override;
    bool IsEnd() const override;
    bool SeekKeyFrameAtOrBefore(uint64_t timeUs) override;
    // After the owner moved the reader.
    void Moved() { m_bEnd = false; }

private:
    int Track(int result);

    CQLAsfFile &m_reader;
    std::atomic<bool> m_bEnd{false};
};

class H264GopDecoder : public GopDecoder {
public:
    H264GopDecoder();
    void Reset() override;
    bool Decode(const uint8_t *data, size_t length, bool keyFrame, GopPicture *out) override;
    void SetParameterSets(const uint8_t *data, size_t length) { m_h264.SetParameterSets(data, length); }

private:
    CH264 m_h264;
};

// The step-back decoder of MPEG-4 Part 2 recordings, set up on each group's key
// frame (after the stream header's configuration, when there is one).
class Mpeg4GopDecoder : public GopDecoder {
public:
    explicit Mpeg4GopDecoder(const uint8_t *config, size_t length) : m_config(config, config + length) {}
    void Reset() override { m_ready = false; }
    bool Decode(const uint8_t *data, size_t length, bool keyFrame, GopPicture *out) override;

private:
    std::vector<uint8_t> m_config;
    std::vector<uint8_t> m_joined;
    Mpeg4Decoder m_decoder;
    bool m_ready = false;
};

// Frames of a recording go to channel slot 0 (a recording file holds one
// channel). Each push keeps one video frame queued and shows the one before it,
// so the frame shown and the next one are known when the feeder works out its
// wait.
class ChannelSink : public FeederSink {
public:
    using EndReport = std::function<void()>;

    ChannelSink(std::array<CChDecoder *, 4> decoders, EndReport onEnd);

    bool ShownAndNext(uint64_t *shownUs, uint64_t *nextUs) override;
    int QueuedFrames() override;
    int QueuedAudio() override;
    // Side data waits only behind the newest video frame, so a queue without a
    // video frame holds nothing to pace by.
    bool QueueFullOfSideData() override;
    void Push(const uint8_t *frames, size_t length) override;
    void ShowOne() override;
    void ReportEnd() override;

    // Forgets the times (after a seek or a change of direction).
    void ResetTimes();
    // Frames stamped before timeUs are decoded without being shown, and their
    // audio is dropped (catching up to a picture shown by stepping back).
    void SetPresentFrom(uint64_t timeUs);
    // The time stamp of the last frame shown.
    uint64_t ShownUs() const { return m_nShownUs; }
    bool HasShown() const { return m_bHasShown; }
    // Video frames shown so far.
    uint64_t ShownCount() const { return m_nShownCount; }
    void SetVideo(bool video) { m_bVideo = video; }

private:
    struct Queued {
        bool video;
        uint64_t timeUs;
    };
    // Decodes the head of slot 0's queue; true when a video frame was shown.
    bool DecodeHead();

    std::array<CChDecoder *, 4> m_decoders;
    EndReport m_onEnd;
    std::deque<Queued> m_queue; // what slot 0's frame queue holds, in order
    std::atomic<uint64_t> m_nShownUs{0};
    std::atomic<bool> m_bHasShown{false};
    std::atomic<uint64_t> m_nShownCount{0};
    bool m_bVideo = true;
    uint64_t m_nPresentFromUs = 0;
};

} // namespace ql::playback
