#include "playback/FileFeeder.h"

#include "QUOLAN_Decoder.h"
#include "support/EngineThread.h"
#include "recording/MediaFrame.h"

#include "ql/platform.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ql::playback {

namespace {

constexpr size_t kHeaderSize = 16;
// A fill reads on past audio and side data up to the next video frame, but no
// further than this many frames in one round.
constexpr int kMaxFramesPerFill = 64;
// Frames pushed in one round of follow mode before the loop looks at its stop
// event again.
constexpr int kMaxFollowPushes = 200;

bool IsVideo(uint32_t tag) { return tag == QL_TAG_VIDEO_KEY || tag == QL_TAG_VIDEO; }

bool IsVideoFrame(const uint8_t *frame, size_t length, MediaFrameHeader *header)
{
    return ReadMediaFrameHeader(frame, length, header) && IsVideo(header->tag);
}

} // namespace

FileFeeder::FileFeeder(FeederSource &source, FeederSink &sink) : m_source(source), m_sink(sink) {}

FileFeeder::~FileFeeder() { Stop(); }

bool FileFeeder::Start()
{
    if (m_thread.running())
        return true;
    return m_thread.start("ql-filefeeder", [this](const Event &stop) { Body(stop); });
}

void FileFeeder::Stop() { m_thread.stop(); }

void FileFeeder::Body(const Event &stop)
{
    const EngineThreadMark mark(m_pEngine, this);
    while (!stop.is_set()) {
        const int waitMs = Turn(NowUs());
        stop.wait(waitMs < kTurnWaitMs ? kTurnWaitMs : waitMs);
    }
}

void FileFeeder::SetSpeed(int speed)
{
    const int previous = m_nSpeed.exchange(speed);
    if (speed == 0 && previous != 0)
        m_bResumeOnKey = true;
    if (speed != previous)
        m_bRestartClock = true;
}

int64_t FileFeeder::NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FileFeeder::Held::Held(FileFeeder &feeder) : m_feeder(feeder), m_lock((feeder.m_bHold = true, feeder.m_turnLock))
{
    if (m_feeder.m_buffer.empty())
        m_feeder.m_buffer.assign(kReadBufferSize, 0);
    m_feeder.m_bClockStarted = false;
    m_feeder.m_nSleepUntilMs = 0;
}

FileFeeder::Held::~Held() { m_feeder.m_bHold = false; }

int FileFeeder::Turn(int64_t nowUs)
{
    const int64_t nowMs = nowUs / 1000;
    std::lock_guard<std::mutex> turn(m_turnLock);
    if (m_buffer.empty())
        m_buffer.assign(kReadBufferSize, 0);
    if (!m_bPlaying || m_bPaused || m_bHold) {
        if (m_bPlaying && !m_bHold && m_bStepPending)
            Step();
        m_bClockStarted = false;
        m_nSleepUntilMs = 0;
        return kIdleMs;
    }
    if (!m_bClockStarted || m_bRestartClock.exchange(false)) {
        m_bClockStarted = true;
        m_clock.Start(nowUs);
    }
    if (m_bFollow) {
        // A follower does not pace itself: the master's sync time moves it.
        FollowSync();
        m_clock.Start(nowUs);
        return kTurnWaitMs;
    }

    if (m_nSleepUntilMs != 0) {
        // A slow rate's pause before the push: counted down round by round so a
        // hold, a pause or a stop is never kept waiting for it.
        if (nowMs < m_nSleepUntilMs)
            return static_cast<int>(std::min<int64_t>(m_nSleepUntilMs - nowMs, kIdleMs));
        m_nSleepUntilMs = 0;
    } else {
        uint64_t shownUs = 0, nextUs = 0;
        const bool hasNext = m_sink.ShownAndNext(&shownUs, &nextUs);
        const int64_t waitUs =
            m_sink.QueueFullOfSideData() ? 0 : FeederClock::WaitUs(hasNext, shownUs, nextUs, m_nSpeed);
        int64_t sleepMs = 0;
        if (!m_clock.Due(waitUs, nowUs, m_nRateType, &sleepMs))
            return kTurnWaitMs;
        if (sleepMs > 0) {
            m_nSleepUntilMs = nowMs + sleepMs;
            return static_cast<int>(std::min<int64_t>(sleepMs, kIdleMs));
        }
    }

    const int queued = m_sink.QueuedFrames();
    const int audio = m_bAudioMatters ? m_sink.QueuedAudio() : 0;
    if (queued == 0 && m_source.IsEnd() && audio == 0)
        ReportEndOnce();
    else if (queued < kQueueLow && !m_source.IsEnd() && audio < kQueueLow) {
        if (!ReadAndPush()) {
            // Nothing more can be read in this direction: the frames still queued
            // are shown at the pace of the rest, starting with this round's.
            if (queued == 0)
                ReportEndOnce();
            else
                m_sink.ShowOne();
        }
    } else if (m_source.IsEnd()) {
        m_sink.ShowOne(); // the last frames, at the pace of the rest
    }
    return kTurnWaitMs;
}

bool FileFeeder::ReadAndPush()
{
    const ReadPlan plan = ChooseRead(m_nSpeed, m_nSkipThreshold, m_bFast, m_bDecodeVideo, m_bResumeOnKey);
    if (plan.kind == ReadKind::Frames)
        return ReadFrames();
    return ReadOne(plan);
}

bool FileFeeder::ReadFrames()
{
    bool any = false;
    for (int i = 0; i < kMaxFramesPerFill; ++i) {
        int length = 0;
        const int result = m_source.ReadFrame(m_buffer.data(), m_buffer.size(), &length);
        if (result == 0)
            break;
        if (result < 0 || length < static_cast<int>(kHeaderSize))
            continue; // a frame too large for the buffer was skipped by the reader
        any = true;
        PushBuffer(static_cast<size_t>(length));
        MediaFrameHeader header;
        if (IsVideoFrame(m_buffer.data(), static_cast<size_t>(length), &header))
            break;
    }
    return any;
}

bool FileFeeder::ReadOne(ReadPlan plan)
{
    int length = 0;
    int result = 0;
    switch (plan.kind) {
    case ReadKind::AudioOnly:
        result = m_source.ReadAudioFrames(m_buffer.data(), m_buffer.size(), &length, plan.n);
        break;
    case ReadKind::NextKeyFrame:
        result = m_source.ReadNextKeyFrame(m_buffer.data(), m_buffer.size(), &length, plan.n);
        break;
    case ReadKind::PrevKeyFrame:
        result = m_source.ReadPrevKeyFrame(m_buffer.data(), m_buffer.size(), &length, plan.n);
        break;
    case ReadKind::Frames:
        return ReadFrames();
    }
    if (result == 2)
        return true; // a stretch without key frames; the next round reads on
    if (result != 1 || length < static_cast<int>(kHeaderSize))
        return false;
    if (plan.kind != ReadKind::AudioOnly)
        m_bResumeOnKey = false;
    PushBuffer(static_cast<size_t>(length));
    return true;
}

void FileFeeder::PushBuffer(size_t length)
{
    const uint8_t *frame = m_buffer.data();
    MediaFrameHeader header;
    if (IsVideoFrame(frame, length, &header))
        m_nLastVideoUs = static_cast<uint64_t>(header.timestampUs);
    m_sink.Push(frame, length);
}

// The sink shows a picture when the one after it is pushed. So the follower
// reads until it has pushed the first picture beyond the sync time: the picture
// it then shows is the master's, not the one before it. At the end of the file
// (nothing beyond to push) the last picture is shown once the sync time reaches
// it.
void FileFeeder::FollowSync()
{
    const uint64_t sync = m_nSyncUs;
    const bool backward = m_nSpeed < 0;
    for (int i = 0; i < kMaxFollowPushes; ++i) {
        const uint64_t at = m_nLastVideoUs;
        if (at != 0 && (backward ? at < sync : at > sync))
            return;
        if (m_sink.QueuedFrames() >= kQueueLow * 4)
            return;
        if (!ReadAndPush()) {
            if (m_sink.QueuedFrames() == 0)
                ReportEndOnce();
            else if (at != 0 && (backward ? at >= sync : at <= sync))
                m_sink.ShowOne();
            return;
        }
    }
}

bool FileFeeder::PushPast(uint64_t timeUs)
{
    m_nLastVideoUs = 0;
    // Frame by frame forward, whatever the speed: catching up to a picture is
    // reading on to it, also when play is to go on backward or by key frames.
    // Bounded by the frames of two groups of pictures at the longest key-frame
    // interval a recording holds, in case the times never pass timeUs.
    for (int i = 0; i < kMaxFollowPushes * 4; ++i) {
        if (!ReadFrames())
            return false;
        if (m_nLastVideoUs > timeUs)
            return true;
    }
    return false;
}

void FileFeeder::Step()
{
    if (m_bFollow)
        FollowSync();
    else if (m_sink.QueuedFrames() == 0)
        ReadFrames();
    m_sink.ShowOne();
    m_bStepPending = false;
    if (m_sink.QueuedFrames() == 0 && m_source.IsEnd())
        ReportEndOnce();
}

void FileFeeder::ReportEndOnce()
{
    if (!m_bEndReported.exchange(true))
        m_sink.ReportEnd();
}

} // namespace ql::playback
