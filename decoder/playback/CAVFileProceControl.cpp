// The single-file engine: pause, speed, play rates and frame intervals, seeking,
// stepping, follow mode.
#include "playback/CAVFileProce.h"

#include "playback/PlaybackRules.h"
#include "recording/PlayTime.h"
#include "stream/CChDecoder.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using ql::playback::FileFeeder;
using ql::playback::GopPicture;

namespace {
constexpr int kAsfType = 6;
// A step reads on through at most this many frames looking for one to show (a
// group of pictures at the longest key-frame interval recorders use).
constexpr int kMaxStepReads = 1000;
// Positioning by second or by frame gives play this long to settle first, as
// applications driving a position slider expect.
constexpr std::chrono::milliseconds kPositionPause{100};

bool FedByFeeder(int fileType) { return fileType == 5 || fileType == kAsfType; }
} // namespace

bool CAVFileProce::SyncOutsideFile() const
{
    if (!m_bFollow)
        return false;
    PlayTime start{}, end{};
    if (!m_reader.GetTimeRange(&start, &end, nullptr))
        return true;
    return ComparePlayTime(m_tSync, start) < 0 || ComparePlayTime(m_tSync, end) > 0;
}

void CAVFileProce::ClearQueues()
{
    for (auto &d : m_pChDecoder)
        if (d)
            d->ResetBuffers(true);
    if (m_sink)
        m_sink->ResetTimes();
}

int32_t CAVFileProce::Pause(int32_t pause)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bPaused = pause != 0;
    if (m_feeder)
        m_feeder->SetPaused(m_bPaused);
    if (m_legacyFeeder) {
        m_legacyFeeder->SetPaused(m_bPaused);
        m_bTimersRun = m_bPlaying && !m_bPaused;
    }
    for (auto &d : m_pChDecoder)
        if (d)
            d->Wave().Pause(m_bPaused);
    if (!m_bPaused && m_nFramePlayType != 0)
        LeaveStepping();
    return 1;
}

void CAVFileProce::LeaveStepping()
{
    m_nFramePlayType = 0;
    if (!m_bSteppedBack || !m_feeder)
        return;
    FileFeeder::Held held(*m_feeder);
    ResumeAfterStepBack(held);
}

// Play goes on from the picture shown by stepping back: forward from the frame
// after it, or backward through the key frames before it (the frame after it,
// queued for forward play, is then dropped rather than shown).
void CAVFileProce::ResumeAfterStepBack(FileFeeder::Held &held)
{
    CatchUpAfterStepBack(held);
    if (m_nSpeed < 0)
        ClearQueues();
}

// The channel decoder has not seen the pictures shown by stepping back. It
// decodes from the key frame before the picture shown up to that picture without
// showing them, so play goes on from the frame after it.
void CAVFileProce::CatchUpAfterStepBack(FileFeeder::Held &held)
{
    ClearQueues();
    m_source->SeekKeyFrameAtOrBefore(m_nStepShownUs);
    m_stepper->Clear();
    m_bSteppedBack = false;
    m_sink->SetPresentFrom(m_nStepShownUs + 1);
    held.PushPast(m_nStepShownUs);
}

int32_t CAVFileProce::SetSpeed(int32_t speed)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nRateType = std::abs(speed);
    if (m_nFileType != kAsfType || !m_feeder)
        return 1;
    if (speed == m_nSpeed)
        return 0;
    FileFeeder::Held held(*m_feeder);
    if (ql::playback::SpeedChangesDirection(m_nSpeed, speed))
        ClearQueues();
    m_nSpeed = speed;
    m_feeder->SetRateType(m_nRateType);
    m_feeder->SetSpeed(speed);
    for (auto &d : m_pChDecoder)
        if (d)
            d->SetSpeed(speed);
    return 1;
}

int32_t CAVFileProce::ApplyInterval(int intervalMs)
{
    m_nCurInterval = intervalMs;
    if (m_bOpened && !m_feeder)
        StartTimers(intervalMs);
    if (m_nChannelsInUse <= 1)
        if (CChDecoder *d = m_pChDecoder[static_cast<size_t>(m_nChannel)].get())
            d->SetSpeed(intervalMs == m_nFileInterval ? 0 : 1);
    return 1;
}

int32_t CAVFileProce::SetPlayRate(int32_t rate, int32_t flag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened)
        return 0;
    if (FedByFeeder(m_nFileType)) {
        if (rate == m_nRateType)
            return 1;
        m_nRateType = rate;
        m_nRateFlag = flag;
        m_bFast = rate > 0;
        if (m_feeder) {
            m_feeder->SetRateType(rate);
            m_feeder->SetFast(m_bFast);
        }
        for (auto &d : m_pChDecoder)
            if (d)
                d->Video().display().SetSpeed(rate > 0 ? rate : 0);
        return 1;
    }
    const int interval = ql::playback::FrameIntervalForRate(rate, flag, m_nFileInterval);
    if (interval == 0)
        return 0;
    m_nRateType = rate;
    m_nRateFlag = flag;
    return ApplyInterval(interval);
}

int32_t CAVFileProce::GetPlayRate(int32_t *rate, int32_t *flag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened)
        return 0;
    if (rate)
        *rate = m_nRateType;
    if (flag)
        *flag = m_nRateFlag;
    return 1;
}

int32_t CAVFileProce::SetPlayFrameInterval(int32_t intervalMs, int32_t flag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened || !ql::playback::FrameIntervalAccepted(intervalMs))
        return 0;
    m_nRateFlag = flag;
    if (FedByFeeder(m_nFileType)) {
        m_nCurInterval = intervalMs;
        return 1;
    }
    return ApplyInterval(intervalMs);
}

int32_t CAVFileProce::SetFilePlayTimePos(const PlayTime &time)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_bOpened && m_legacy) {
        PlayTime start{}, end{};
        if (!m_reader.GetTimeRange(&start, &end, nullptr) || ComparePlayTime(time, start) < 0 ||
            ComparePlayTime(time, end) > 0 || !LegacySeekSecond(PlayTimeToSeconds(time) - PlayTimeToSeconds(start)))
            return 0;
        m_tExpectedPlay = time;
        return 1;
    }
    if (!m_bOpened || !m_feeder)
        return 0;
    FileFeeder::Held held(*m_feeder);
    ClearQueues();
    if (!m_reader.SeekToTimeChecked(time))
        return 0;
    m_source->Moved();
    m_stepper->Clear();
    m_bSteppedBack = false;
    m_tExpectedPlay = time;
    ClearQueues();
    m_feeder->ResetEnd();
    if (m_bPaused && m_bPlaying)
        held.Step(); // a paused picture shows the new position
    return 1;
}

int32_t CAVFileProce::SetFolderTime(int32_t seconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_bOpened && m_legacy) {
        if (!LegacySeekSecond(seconds))
            return 0;
        PlayTime start{}, end{};
        m_reader.GetTimeRange(&start, &end, nullptr);
        m_tExpectedPlay = PlayTimeFromSeconds(PlayTimeToSeconds(start) + seconds);
        return 1;
    }
    if (!m_bOpened || !m_feeder)
        return 0;
    FileFeeder::Held held(*m_feeder);
    if (!m_reader.SeekSecond(seconds))
        return 0;
    m_source->Moved();
    m_stepper->Clear();
    m_bSteppedBack = false;
    PlayTime start{}, end{};
    m_reader.GetTimeRange(&start, &end, nullptr);
    m_tExpectedPlay = PlayTimeFromSeconds(PlayTimeToSeconds(start) + seconds);
    ClearQueues();
    m_feeder->ResetEnd();
    return 1;
}

int32_t CAVFileProce::SetFilePlayPos(int32_t seconds)
{
    std::this_thread::sleep_for(kPositionPause);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened || seconds < 0 || seconds > m_nLengthAtOpen)
        return 0;
    if (!m_feeder && !m_legacy)
        return 1;
    // Moves the reader to that second (the position is not kept where it was).
    return SetFolderTime(seconds);
}

int32_t CAVFileProce::SetFileFramePos(int32_t)
{
    // Recordings cannot be positioned by frame number.
    std::this_thread::sleep_for(kPositionPause);
    return 0;
}

PlayTime CAVFileProce::ExpectedPlayTime() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_tExpectedPlay;
}

int32_t CAVFileProce::SetFramePlayType(int32_t playType)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nFramePlayType = playType;
    if (m_bFollow)
        SetSpeed(playType == 2 ? -1 : 0);
    return 1;
}

// Pauses play for single steps (play type 1 forward, 2 back); false when there is
// nothing to step through.
bool CAVFileProce::EnterStepMode(int32_t playType)
{
    if (!m_bOpened || !m_bPlaying || (!m_feeder && !m_legacyFeeder) || SyncOutsideFile())
        return false;
    m_bPaused = true;
    if (m_feeder)
        m_feeder->SetPaused(true);
    if (m_legacyFeeder) {
        m_bTimersRun = false;
        m_legacyFeeder->SetPaused(true);
    }
    m_nFramePlayType = playType;
    return true;
}

int32_t CAVFileProce::PlayOneByOne()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!EnterStepMode(1))
        return 0;
    if (m_legacyFeeder)
        return LegacyStepHeld(false);
    FileFeeder::Held held(*m_feeder);
    if (m_bSteppedBack) {
        if (const GopPicture *p = m_stepper->StepForward(m_nStepShownUs)) {
            if (!PresentPicture(*p))
                return 0;
            m_nStepShownUs = p->timeUs;
            return 1;
        }
        // Past the pictures decoded for stepping back: the channel goes on from
        // the frame after the one shown.
        CatchUpAfterStepBack(held);
    }
    // After a seek or a change of direction the channel decoder drops frames up
    // to the next key frame: a step goes on to the first frame it shows.
    const uint64_t before = m_sink->ShownCount();
    for (int read = 0; read < kMaxStepReads; ++read) {
        held.Step();
        if (m_sink->ShownCount() != before)
            return 1;
        if (m_source->IsEnd() && m_pChDecoder[0]->GetFrameCount() == 0)
            break;
    }
    return 0; // nothing left to show in this direction
}

int32_t CAVFileProce::PlayOneByOneBack()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!EnterStepMode(2))
        return 0;
    if (m_legacyFeeder)
        return LegacyStepHeld(true);
    FileFeeder::Held held(*m_feeder);
    const uint64_t shown = m_bSteppedBack ? m_nStepShownUs : m_sink->ShownUs();
    if (!m_bSteppedBack && !m_sink->HasShown())
        return 0;
    const int runs = m_stepper->DecodeRuns();
    const GopPicture *p = m_stepper->StepBack(shown);
    m_source->Moved();
    if (!p || !PresentPicture(*p)) {
        // The stepper read the recording from the key frame before the picture
        // shown, while the frames after it wait in the queues: without putting
        // the reader back, play would read those frames (and their sound) again.
        if (!m_bSteppedBack && m_stepper->DecodeRuns() != runs) {
            m_nStepShownUs = shown;
            ResumeAfterStepBack(held);
        }
        return 0;
    }
    m_bSteppedBack = true;
    m_nStepShownUs = p->timeUs;
    return 1;
}

bool CAVFileProce::PresentPicture(const GopPicture &picture)
{
    CChDecoder *d = m_pChDecoder[0].get();
    return d && d->Video().showPicture(picture.uyvy.data(), picture.width, picture.height) != 0;
}

void CAVFileProce::SetPlayIFrame(int32_t flag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bFast = flag != 0;
    if (m_feeder)
        m_feeder->SetFast(m_bFast);
}

void CAVFileProce::SetbDecodeVideo(int32_t flag)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bDecodeVideo = flag != 0;
    if (m_feeder) {
        m_feeder->SetDecodeVideo(m_bDecodeVideo);
        m_feeder->SetAudioMatters(!m_bDecodeVideo);
    }
}

void CAVFileProce::SetFollow(bool follow)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bFollow = follow;
    if (m_feeder)
        m_feeder->SetFollow(follow);
}

void CAVFileProce::SetSyncTime(const PlayTime &time)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_tSync = time;
    if (!m_feeder)
        return;
    // The feeder counts time from the start of the file, as the reader stamps it.
    // The start is the one taken at open: the reader is the feeder thread's.
    const int64_t offsetS = PlayTimeToSeconds(time) - PlayTimeToSeconds(m_tFileStart);
    const int64_t offsetUs = offsetS * 1000000 + PlayTimeMicroseconds(time);
    m_feeder->SetSyncTime(offsetUs > 0 ? static_cast<uint64_t>(offsetUs) : 0);
}
