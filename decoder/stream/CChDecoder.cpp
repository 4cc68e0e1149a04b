/*
 * Runs one channel's decoding: frames given to PutFrame wait in m_frames, audio goes to m_audio,
 * and the decode thread started by StartThread paces pictures on a DecodeClock, handing each to
 * DecodeStep. DecodeStep takes a frame (skipping to a key frame when the queue backs up), advances
 * the shown and next times, reports frame info and side data to the application callbacks, strips
 * type-4 headers and sends the picture to the H.264 or MPEG-4 path. The callbacks and the pre-step
 * hook are guarded by m_callbackLock and copied out before being called; sound state is guarded by
 * m_soundLock. Stopping posts a quit message, then waits for the thread with a time limit.
 */
#include "stream/CChDecoder.h"

#include "support/EngineThread.h"

#include "support/LibraryLock.h"
#include "recording/PlayTime.h"
#include "stream/DecodePacing.h"
#include "stream/StreamTags.h"
#include "stream/Type4Header.h"

#include "ql/platform.h"
#include "ql/thread_message.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The work area holds one frame; the frame queue never holds a larger one.
constexpr int kWorkAreaSize = CVideoBuffer::kChannelDataSize;

// Splits microseconds into whole seconds and the remainder: 3500000 gives 3 seconds and 500000
// microseconds.
PlayTime PlayTimeOf(uint64_t timeUs)
{
    PlayTime t = PlayTimeFromSeconds(static_cast<int64_t>(timeUs / 1000000));
    SetPlayTimeMicroseconds(&t, static_cast<int64_t>(timeUs % 1000000));
    return t;
}

} // namespace

CChDecoder::CChDecoder(int type, int kind) : m_nType(type), m_nKind(kind), m_video(ql::LibraryLock())
{
    // The wave output plays from m_audio, the same ring InputAudio fills.
    m_wave.SetRing(&m_audio);
}

CChDecoder::~CChDecoder()
{
    // The owner stops the thread first; this is the last resort for a thread
    // that ended on its own.
    StopThread();
    // The thread is stopped before the sound and the queues it reads are torn down.
    SoundOff();
    m_frames.Reset();
    m_audio.Clear();
}

bool CChDecoder::Init()
{
    // True only when both the frame queue and the audio ring allocate.
    return m_frames.Init(CVideoBuffer::kChannelDataSize) != 0 &&
           m_audio.Init(AudioFrameBuffer::kChannelBlockSize, AudioFrameBuffer::kChannelBlockCount) != 0;
}

void CChDecoder::SetDeviceName(const char *name)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    // Cleared first and copied with room for the terminator, so the name always ends in a zero
    // byte; a null name leaves it empty.
    std::memset(m_szDeviceName, 0, sizeof m_szDeviceName);
    if (name)
        std::strncpy(m_szDeviceName, name, sizeof m_szDeviceName - 1);
}

void CChDecoder::SetDrawWindowMode(int mode)
{
    m_video.display().SetFillWindow(mode);
    for (int i = 0; i < 4; ++i)
        m_video.splitDisplay(i).SetFillWindow(mode);
}

void CChDecoder::SetMirror(bool mirror) { m_video.setMirror(mirror); }

void CChDecoder::SetWindow(QL_HWND window) { m_video.setWindow(window); }

void CChDecoder::SetFrameCallBack(void *user, FrameInfoCallback callback)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_pFrameCallback = callback;
    m_pFrameUser = user;
}

void CChDecoder::SetBFrameCallBack(void *user, BinaryFrameCallback callback)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_pBFrameCallback = callback;
    m_pBFrameUser = user;
}

void CChDecoder::DropCallbacks()
{
    // Each setter takes m_callbackLock on its own; the draw callbacks of the main and all four
    // split displays are cleared too.
    SetFrameCallBack(nullptr, nullptr);
    SetBFrameCallBack(nullptr, nullptr);
    m_video.display().SetDrawCallBack(nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        m_video.splitDisplay(i).SetDrawCallBack(nullptr, nullptr);
}

void CChDecoder::SetPreStep(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_preStep = std::move(hook);
}

int CChDecoder::StartThread()
{
    // A thread that is already running counts as success.
    if (m_thread.running())
        return 1;
    m_ready.reset();
    // Set before the thread starts and cleared again if it cannot be started.
    m_bOwnThread = true;
    if (!m_thread.start("ql-chdecode", [this](const ql::Event &stop) { ThreadBody(stop); })) {
        m_bOwnThread = false;
        return 0;
    }
    // A thread not ready in time is only traced; the call still reports success.
    if (!m_ready.wait(kReadyWaitMs))
        ql_trace("channel decoder: decode thread not ready within %lld ms", static_cast<long long>(kReadyWaitMs));
    return 1;
}

void CChDecoder::RequestStop()
{
    // Posts the quit message only when a thread id exists; ThreadBody ends its loop on it.
    if (m_thread.id() != 0)
        ql::post_thread_message(m_thread.id(), QL_WM_QUIT, 0, 0);
}

bool CChDecoder::StopThread()
{
    RequestStop();
    // Returns the result of waiting up to kStopWaitMs for the thread to end.
    return m_thread.stop(kStopWaitMs);
}

bool CChDecoder::ThreadRunning() const { return m_thread.running(); }

bool CChDecoder::OnDecodeThread() const { return m_thread.is_current(); }

int64_t CChDecoder::NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CChDecoder::ThreadBody(const ql::Event &stop)
{
    const ql::EngineThreadMark mark(m_pEngine, this);
    // The work area is allocated on the thread before readiness is signalled to StartThread.
    m_work.assign(kWorkAreaSize, 0);
    m_ready.set();
    ql::DecodeClock clock;
    clock.Start(NowUs());
    int64_t lastPictureUs = -1; // the time stamp of the last picture taken; -1: none yet
    while (!stop.is_set()) {
        ql::ThreadMessage msg;
        if (ql::peek_message(msg)) {
            if (msg.msg == QL_WM_QUIT)
                break;
            // Messages other than quit are consumed and ignored.
            continue;
        }
        std::function<void()> preStep;
        {
            std::lock_guard<std::mutex> guard(m_callbackLock);
            // The hook is copied under the lock and called without it, so it may call the setters
            // that take m_callbackLock.
            preStep = m_preStep;
        }
        if (preStep)
            preStep();

        uint32_t nextTag = 0;
        uint64_t nextTime = 0;
        if (m_frames.PeekTag(nextTag) && m_frames.PeekTime(nextTime) &&
            (nextTag == ql::kTagSideData || !ql::IsVideoTag(nextTag))) {
            // Side data and region records are not pictures: handled at once,
            // they take no place on the pictures' time line.
            DecodeStep();
            continue;
        }
        // The time line runs from picture to picture (a side-data record
        // stamped like the picture beside it would otherwise read as a zero gap).
        const int64_t waitUs = ql::DueAfterUs(lastPictureUs >= 0, static_cast<uint64_t>(lastPictureUs), nextTime,
                                              m_frames.GetFrameCount(), m_bNoCatchUp);
        const int64_t now = NowUs();
        const int64_t untilDueUs = clock.DueUs(waitUs) - now;
        if (untilDueUs <= 0 && m_frames.GetFrameCount() > 0) {
            // A backlog of audio above kAudioTrimAbove blocks is cut down to kAudioTrimTo before
            // the picture is decoded.
            if (m_audio.QueuedBlocks() > kAudioTrimAbove)
                m_audio.Trim(kAudioTrimTo);
            // Only a frame taken moves the clock: a frame that comes late is
            // shown when it comes, and the ones after it keep their times.
            if (DecodeStep()) {
                clock.Decoded(waitUs, now);
                lastPictureUs = static_cast<int64_t>(m_nShownTime);
                continue;
            }
        }
        // Sleeps until the frame is due, capped at kIdleSleepMs and never under 1 ms: 2500 us left
        // gives 2 ms, 300 us gives 1 ms. A failed DecodeStep also ends up here.
        const int64_t sleepMs = untilDueUs > 0 ? std::min<int64_t>(untilDueUs / 1000, kIdleSleepMs) : kIdleSleepMs;
        stop.wait(static_cast<int>(sleepMs < 1 ? 1 : sleepMs));
    }
    // The work area is released when the thread leaves.
    m_work.clear();
    m_work.shrink_to_fit();
}

bool CChDecoder::TakeFrame(int &length, uint32_t &tag, uint64_t &time, uint64_t &nextTime)
{
    // Recreated when empty, for calls made without a running decode thread.
    if (m_work.empty())
        m_work.assign(kWorkAreaSize, 0);
    const int capacity = static_cast<int>(m_work.size());
    // With more than kSkipToKeyFrames queued, non-key frames are discarded until a key frame comes
    // or only kSkipLeaveFrames remain; a non-key frame taken last is discarded as well and false
    // returned.
    if (m_frames.GetFrameCount() > kSkipToKeyFrames) {
        bool taken = false;
        do {
            taken = m_frames.GetFrame(m_work.data(), capacity, length, tag, time, nextTime) != 0;
        } while (taken && !ql::IsKeyFrameTag(tag) && m_frames.GetFrameCount() > kSkipLeaveFrames);
        return taken && ql::IsKeyFrameTag(tag);
    }
    return m_frames.GetFrame(m_work.data(), capacity, length, tag, time, nextTime) != 0;
}

void CChDecoder::UpdateTimes(uint64_t time, uint64_t nextTime)
{
    // The gap is read before the times change, and a negative one falls back to
    // kDefaultIntervalUs. Shown 1000000, next 1040000 and a new frame at 1080000 without a next
    // stamp at speed 0 give a next time of 1120000.
    int64_t previousGap = m_bHasShown ? static_cast<int64_t>(m_nNextTime - m_nShownTime) : 0;
    if (previousGap < 0)
        previousGap = ql::kDefaultIntervalUs;
    const uint64_t previousTime = m_nShownTime;
    m_nShownTime = time;
    if (nextTime != 0)
        m_nNextTime = nextTime;
    else if (m_video.display().speed() != 0 && m_bHasShown)
        m_nNextTime = time + (time - previousTime);
    else
        m_nNextTime = time + static_cast<uint64_t>(previousGap);
    m_bHasShown = true;
}

CChDecoder::FrameTarget CChDecoder::FrameInfoTarget() const
{
    FrameTarget target;
    // Copies callback, user and name under the lock so the callback can be called without it.
    std::lock_guard<std::mutex> guard(m_callbackLock);
    target.callback = m_pFrameCallback;
    target.user = m_pFrameUser;
    std::memcpy(target.name, m_szDeviceName, sizeof target.name);
    return target;
}

void CChDecoder::ShowClock(int year, int month, int day, int hour, int minute, int second)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    m_video.display().line().setText(text);
}

void CChDecoder::ReportFrameInfo(uint64_t time, uint32_t tag)
{
    const FrameTarget target = FrameInfoTarget();
    if (!target.callback)
        return;
    const PlayTime info = PlayTimeOf(time);
    // Bit 24 is set over the channel digit: digit 2 is reported as 0x01000002.
    target.callback(target.user, &info, target.name, (1u << 24) | static_cast<uint32_t>(ql::ChannelDigit(tag)),
                    ql::TagBase(tag));
}

int CChDecoder::HandleType4Header(const uint8_t *frame, int length, bool key)
{
    const int header = ql::Type4HeaderSize(frame, length, key);
    ql::Type4Clock clock;
    bool valid = false;
    // Key frames carry the full date, kept for later frames; a non-key frame can only be read
    // against that date, so before the first valid key frame no clock is shown.
    if (key) {
        valid = ql::ParseType4KeyClock(frame, length, clock);
        if (valid) {
            m_bHaveDate = true;
            m_nDate[0] = clock.year;
            m_nDate[1] = clock.month;
            m_nDate[2] = clock.day;
        }
    } else if (m_bHaveDate) {
        ql::Type4Clock date;
        date.year = m_nDate[0];
        date.month = m_nDate[1];
        date.day = m_nDate[2];
        valid = ql::ParseType4Clock(frame, length, date, clock);
    }
    if (valid)
        ShowClock(clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second);
    // Only a valid key frame reaches the frame-info callback, with the channel digit lacking bit
    // 24; the header size is returned whether or not the clock was read.
    const FrameTarget target = key && valid ? FrameInfoTarget() : FrameTarget{};
    if (target.callback) {
        uint8_t info[ql::kType4InfoSize];
        ql::Type4InfoBlock(frame, length, info);
        const uint32_t tag = ql::ReadU32(frame);
        target.callback(target.user, info, target.name, static_cast<uint32_t>(ql::ChannelDigit(tag)),
                        ql::TagBase(ql::kTagVideoKey));
    }
    return header;
}

bool CChDecoder::DecodeStep()
{
    int length = 0;
    uint32_t tag = 0;
    uint64_t time = 0;
    uint64_t nextTime = 0;
    if (!TakeFrame(length, tag, time, nextTime))
        return false;
    const bool key = ql::IsKeyFrameTag(tag);
    // While resyncing, each non-key frame is discarded with false; the first key frame ends the
    // resync and clears audio unless file-fed.
    if (m_bResync) {
        if (!key)
            return false;
        if (!m_bFileFed)
            m_audio.Clear();
        m_bResync = false;
    }
    UpdateTimes(time, nextTime);
    // Frames stamped before m_nPresentFromUs are decoded but not presented or reported; the first
    // video frame at or past the mark clears it.
    const bool catchingUp = time < m_nPresentFromUs;
    if (!catchingUp && ql::IsVideoTag(tag))
        m_nPresentFromUs = 0;

    const uint8_t *data = m_work.data();
    if (m_nType == 6) {
        if (catchingUp && tag == ql::kTagSideData)
            return true;
        if (!catchingUp) {
            if (!m_bOwnThread) {
                // The clock is shown from the frame time plus m_nClockBaseS seconds, only when the
                // decode thread was not started by StartThread.
                const PlayTime t = PlayTimeOf(time + static_cast<uint64_t>(m_nClockBaseS.load()) * 1000000);
                ShowClock(t.year, t.month, t.day, t.hour, t.minute, t.second);
            }
            ReportFrameInfo(time, tag);
        }
        if (tag == ql::kTagSideData) {
            BinaryFrameCallback callback;
            void *user;
            {
                std::lock_guard<std::mutex> guard(m_callbackLock);
                callback = m_pBFrameCallback;
                user = m_pBFrameUser;
            }
            if (callback)
                callback(user, data, static_cast<uint32_t>(length), 9);
            return true;
        }
    }
    if (tag == ql::kTagSideData || ql::ClassOf(tag) == ql::TagClass::Region)
        return true; // side data is never decoded as video

    if (m_nType == 4) {
        const int header = HandleType4Header(data, length, key);
        // A header size of zero or less, or longer than the frame, drops the frame.
        if (header <= 0 || header > length)
            return true;
        data += header;
        length -= header;
    }

    if (key) {
        m_nFramesSinceKey = 0;
        // For types below 5, a key frame of at least 27 bytes carries a 32-bit word at offset 23;
        // a change in it clears audio (unless file-fed) and resets the MPEG-4 decoder.
        if (m_nType < 5 && length >= 27) {
            const uint32_t word = ql::ReadU32(data + 23);
            if (!m_bFormatWordSet || word != m_nLastFormatWord) {
                m_bFormatWordSet = true;
                m_nLastFormatWord = word;
                if (!m_bFileFed)
                    m_audio.Clear();
                m_video.resetMpeg4();
            }
        }
    } else {
        ++m_nFramesSinceKey;
    }

    // Reported before the picture goes out, as type 6 does, so a caller that
    // reads the time when the picture arrives sees this frame's.
    if (m_bFileFed && !catchingUp && m_nType < 5)
        ReportFrameInfo(time, tag);
    // Types 5 and up go to H.264 unless m_bMpeg4Video is set; the last argument stops presentation
    // while catching up.
    const int shown = m_nType >= 5 && !m_bMpeg4Video ? m_video.showH264(data, static_cast<size_t>(length), key, !catchingUp)
                                   : m_video.showMpeg4(data, static_cast<size_t>(length), key, !catchingUp);
    // Only presented pictures count and move the last shown time.
    if (shown && !catchingUp) {
        m_nLastShownUs = time;
        ++m_nShownCount;
    }
    return true;
}

void CChDecoder::PutFrame(const uint8_t *data, int length, uint32_t tag, uint64_t time)
{
    m_frames.PutFrame(data, length, tag, time);
}

void CChDecoder::InputAudio(const uint8_t *data, int length)
{
    // Null or empty audio is ignored; type 4 decodes ADPCM only for kind 9 and otherwise stores
    // the bytes as they are.
    if (!data || length <= 0)
        return;
    switch (m_nType) {
    case 1: m_audio.Write(data, length); break;
    case 2: m_audio.DecodeMpeg(data, length); break;
    case 3: m_audio.DecodeAdpcm(data, length); break;
    case 4:
        if (m_nKind == 9)
            m_audio.DecodeAdpcm(data, length);
        else
            m_audio.Write(data, length);
        break;
    default: m_audio.DecodeVoice(data, length); break;
    }
}

void CChDecoder::InputRegion(const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return;
    m_video.display().region().apply(data, static_cast<size_t>(length), m_nType, m_nChannel, m_video.pictureWidth(),
                                     m_video.pictureHeight());
}

void CChDecoder::ResetBuffers(bool resync)
{
    // Clears both queues and the catch-up mark; resync also makes DecodeStep discard frames until
    // a key frame.
    m_frames.Reset();
    m_audio.Clear();
    m_nPresentFromUs = 0;
    if (resync)
        m_bResync = true;
}

int CChDecoder::WaveFormatOf(int type, int kind)
{
    // Matches InputAudio's choice of decoding: type 4 kind 9 takes format 2 like type 3; unknown
    // types give -1.
    switch (type) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return kind == 9 ? 2 : 0;
    case 5:
    case 6: return 3;
    default: return -1;
    }
}

void CChDecoder::OpenWaveLocked()
{
    // Called with m_soundLock held; unknown formats open nothing.
    const int format = WaveFormatOf(m_nType, m_nKind);
    if (format < 0)
        return;
    m_audio.Clear();
    // The stored volume is reapplied only when the output opens; the ring is enabled either way.
    if (m_wave.OpenOutput(format))
        m_wave.SetVolume(m_nVolume);
    m_audio.SetEnabled(true);
}

void CChDecoder::SoundOn()
{
    std::lock_guard<std::mutex> guard(m_soundLock);
    if (m_bSoundOn)
        return;
    // At a non-zero speed only the flag is set; SetSpeed opens the output when the speed returns
    // to 0.
    if (m_nSpeed == 0)
        OpenWaveLocked();
    m_bSoundOn = true;
}

void CChDecoder::SoundOff()
{
    std::lock_guard<std::mutex> guard(m_soundLock);
    if (!m_bSoundOn)
        return;
    m_audio.SetEnabled(false);
    m_audio.Clear();
    m_wave.CloseOutput();
    m_bSoundOn = false;
}

bool CChDecoder::SoundIsOn() const
{
    std::lock_guard<std::mutex> guard(m_soundLock);
    return m_bSoundOn;
}

int CChDecoder::SetVolume(uint32_t volume)
{
    std::lock_guard<std::mutex> guard(m_soundLock);
    m_nVolume = volume;
    // The volume is kept for the next opening; with no output open the call reports 1.
    return m_wave.IsOutputOpen() ? m_wave.SetVolume(volume) : 1;
}

void CChDecoder::SetSpeed(int speed)
{
    // The display speed is set before m_soundLock is taken.
    m_video.display().SetSpeed(speed);
    std::lock_guard<std::mutex> guard(m_soundLock);
    const int previous = m_nSpeed;
    m_nSpeed = speed;
    if (!m_bSoundOn)
        return;
    // With sound on, leaving speed 0 closes the output and returning to 0 reopens it; changes
    // between non-zero speeds leave it alone.
    if (speed != 0 && previous == 0)
        m_wave.CloseOutput();
    else if (speed == 0 && previous != 0)
        OpenWaveLocked();
}
