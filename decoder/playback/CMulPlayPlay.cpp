// The multi-file engine: starting and stopping play, the control thread and its
// requests, placing the channels on the files of a time, file changes, speed,
// pause, steps and rates.
#include "playback/CMulPlay.h"

#include "playback/CAVFileProce.h"
#include "playback/MulPlayRules.h"
#include "recording/PlayTime.h"

#include "ql/platform.h"

#include <array>
#include <cstdlib>
#include <cstring>

using ql::index::FileRef;
using ql::playback::AddSeconds;

namespace {
// A channel's file of one recording period may start a little after the others.
constexpr int64_t kLateStartSeconds = 3;
// How long StopControlThread waits for the control thread to end.
constexpr int64_t kStopBoundMs = 2000;
// Capture paths are 1 to 511 characters.
constexpr size_t kCapturePathLimit = 512;
} // namespace

bool CMulPlay::StartControlThread()
{
    if (m_control.running())
        return true;
    // The queue opens before the thread starts so no request sent in between is refused. If the
    // start fails, the queue is closed again.
    m_queue.SetOpen(true);
    if (m_control.start("ql-mulplay", [this](const ql::Event &stop) { ControlBody(stop); }))
        return true;
    m_queue.SetOpen(false);
    return false;
}

void CMulPlay::StopControlThread()
{
    m_queue.SetOpen(false);
    // The thread cannot join itself. With the queue closed it takes no more requests, and the stop
    // event set elsewhere ends its loop.
    if (m_control.is_current())
        return; // asked from a handler: the loop ends after it
    if (!m_control.stop(kStopBoundMs))
        ql_trace("multi-file: the control thread did not end within %lld ms", static_cast<long long>(kStopBoundMs));
}

void CMulPlay::ControlBody(const ql::Event &stop)
{
    while (!stop.is_set()) {
        // Take waits at most kRoundWaitMs, so CheckAllEnded runs at least once per round even when
        // no request arrives.
        const std::optional<ql::playback::ControlRequest> request = m_queue.Take(kRoundWaitMs);
        if (stop.is_set())
            break;
        if (request) {
            int32_t result = 0;
            {
                std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
                result = Handle(*request);
            }
            // The waiting caller is released only after m_requestLock has been dropped.
            m_queue.Complete(*request, result);
        }
        std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
        CheckAllEnded();
    }
}

int32_t CMulPlay::Request(uint32_t code, intptr_t wparam, intptr_t lparam)
{
    // On the control thread, Call would wait for a reply that only this thread could give, so the
    // request is handled in place.
    if (m_control.is_current()) {
        std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
        return Handle({code, wparam, lparam, 0});
    }
    if (!m_control.running())
        return 0;
    // A request that is refused, or not answered within kRequestWaitMs, gives 0.
    return m_queue.Call(code, wparam, lparam, kRequestWaitMs).value_or(0);
}

int32_t CMulPlay::Handle(const ql::playback::ControlRequest &r)
{
    switch (r.code) {
    case kReqForward:
    case kReqForward2:
    case kReqBackward:
    case kReqBackward2: {
        // Only while the master still plays the file whose end was reported.
        int64_t masterStart = 0;
        {
            std::lock_guard<std::mutex> state(m_stateLock);
            if (m_nMaster < 0)
                return 0;
            masterStart = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].start);
        }
        // wparam carries the master's start in seconds at the time the end was reported. After any
        // move of play the two differ and the request is dropped. For example, a report for a file
        // starting at 1000 does nothing once the master plays the file starting at 1600.
        if (masterStart != r.wparam)
            return 0;
        return DoFileChange(r.code == kReqForward || r.code == kReqForward2 ? 1 : -1);
    }
    case kReqSeek: return DoSeek(r.wparam, 1);
    case kReqPrevFile: return DoPrevNext(-1, static_cast<int>(r.wparam));
    case kReqNextFile: return DoPrevNext(1, static_cast<int>(r.wparam));
    case kReqSpeed: return DoSpeed(static_cast<int32_t>(r.wparam));
    case kReqPause: return DoPause(static_cast<int32_t>(r.wparam));
    case kReqCapture: return DoCapture();
    case kReqChannelEnd: {
        // wparam holds the slot in its low two bits and the state in bits 8 to 15: 0x0302 is slot
        // 2, state 3.
        const int slot = static_cast<int>(r.wparam & 3);
        // From an engine closed since (a step's report, made on the caller's
        // thread, names no engine).
        if (r.lparam && m_ch[static_cast<size_t>(slot)].engine.get() != reinterpret_cast<CAVFileProce *>(r.lparam))
            return 0;
        m_ch[static_cast<size_t>(slot)].state = static_cast<int>((r.wparam >> 8) & 0xFF);
        ChannelEnded(slot, r.wparam);
        return 1;
    }
    default: return 0; // codes without a handler are dropped
    }
}

void CMulPlay::ConfigureAndStart(int slot, bool start)
{
    ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
    CAVFileProce *e = ch.engine.get();
    if (!e)
        return;
    PlayTime sync{};
    int master = -1;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        // The sync time and master are read together under m_stateLock. The engine calls below run
        // after it is released.
        sync = FollowerSyncLocked(slot);
        master = m_nMaster;
    }
    e->SetFollow(slot != master);
    e->SetSyncTime(sync);
    if (m_nDrawMode >= 0)
        e->SetDrawWindowMode(m_nDrawMode);
    if (m_bParamsSet)
        e->SetDecoderParameter(m_params);
    const auto &draw = m_drawCallbacks[static_cast<size_t>(slot)];
    if (draw.first)
        e->SetDrawCallBack(0, draw.first, draw.second);
    BinaryFrameCallback sideData = nullptr;
    void *sideDataUser = nullptr;
    if (slot == master) {
        std::lock_guard<std::mutex> targets(m_targetLock);
        sideData = m_pBFrameCallback;
        sideDataUser = m_pBFrameUser;
    }
    e->SetBFrameCallBack(sideDataUser, sideData); // the master's side data only, once
    e->SetSpeed(m_nSpeed);
    e->SetPlayIFrame(m_bFast ? 1 : 0);
    e->Pause(m_bPaused ? 1 : 0);
    // An engine that is already playing keeps running and only takes the settings above. Only
    // window 0 of the record is taken from the application's windows.
    if (start && !e->IsPlaying()) {
        ch.windows[0] = m_hWindows[slot];
        e->StartPlayEx(ch.windows);
        if (slot == m_nSoundChannel)
            e->OpenSoundEx(0);
    }
}

int32_t CMulPlay::StartPlay(const QL_HWND windows[4])
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // The call is refused only when nothing was opened and no slot holds an engine.
    if (!m_bOpened && GetChildCount() == 0)
        return 0;
    if (m_bPlaying) {
        // Already playing: only leave single-step mode.
        for (ChannelRecord &ch : m_ch)
            if (ch.engine) {
                ch.engine->SetFramePlayType(0);
                if (m_nFramePlayType != 0)
                    ch.engine->Pause(0);
            }
        if (m_nFramePlayType != 0)
            m_bPaused = false;
        m_nFramePlayType = 0;
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        m_hWindows[i] = windows[i];
    const int master = MasterChannel();
    if (master < 0)
        return 0;
    m_bPlaying = true;
    // The master is configured and started before the followers.
    ConfigureAndStart(master, true);
    for (int i = 0; i < 4; ++i)
        if (i != master)
            ConfigureAndStart(i, true);
    ReportNewFile();
    // StopPlay stops the control thread, so it is started again here.
    return StartControlThread() ? 1 : 0;
}

int32_t CMulPlay::StopPlay()
{
    // With the control thread stopped, Pause, SetSpeed, seeks and file changes return 0 until
    // StartPlay starts it again.
    StopControlThread(); // never joined under the request lock
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    uint32_t stopMsg = 0;
    {
        std::lock_guard<std::mutex> targets(m_targetLock);
        stopMsg = m_nStopMsg;
    }
    bool any = false;
    for (ChannelRecord &ch : m_ch) {
        if (!ch.engine)
            continue;
        ch.engine->CloseSoundEx(0);
        any = ch.engine->StopPlayEx() != 0 || any;
        // The stop message goes to each window of each channel that has an engine.
        for (QL_HWND w : ch.windows)
            if (w)
                ql_post_message(w, stopMsg, 0, 0);
    }
    m_bPlaying = false;
    // The result is 1 also when no engine reported a stop, as long as files were opened.
    return any || m_bOpened ? 1 : 0;
}

int32_t CMulPlay::Pause(int32_t pause) { return Request(kReqPause, pause, 0); }

int32_t CMulPlay::SetSpeed(int32_t speed) { return Request(kReqSpeed, speed, 0); }

int32_t CMulPlay::SetFilePlayTimePos(const PlayTime &time, int32_t flag)
{
    // Only the time, as seconds, is handed to the seek.
    return Request(kReqSeek, static_cast<intptr_t>(PlayTimeToSeconds(time)), flag);
}

int32_t CMulPlay::SetFilePlayPos(int32_t seconds)
{
    int64_t start = 0, end = 0;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (m_nMaster < 0)
            return 0;
        start = m_nSpanStart;
        end = m_nSpanEnd;
    }
    // seconds counts from the start of the span. With a span from 100 to 160, 30 seeks to 130, 60
    // seeks to 160, and 61 is refused.
    if (seconds < 0 || seconds > end - start)
        return 0;
    return Request(kReqSeek, static_cast<intptr_t>(start + seconds), 0);
}

int32_t CMulPlay::PreFile(int32_t a, int32_t b)
{
    {
        std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
        const int64_t now = ql_tick_ms64();
        // b is a window in milliseconds. Both ticks are set, so with b = 500, a PreFile at 1000 ms
        // turns away a NextFile at 1300 ms as well. b <= 0 turns the check off.
        if (m_bHavePrevTick && b > 0 && now - m_nLastPrevTick < b)
            return 0; // a second click of the same jump
        m_nLastPrevTick = m_nLastNextTick = now;
        m_bHavePrevTick = m_bHaveNextTick = true;
    }
    return Request(kReqPrevFile, a, b);
}

int32_t CMulPlay::NextFile(int32_t a, int32_t b)
{
    {
        std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
        const int64_t now = ql_tick_ms64();
        if (m_bHaveNextTick && b > 0 && now - m_nLastNextTick < b)
            return 0;
        m_nLastPrevTick = m_nLastNextTick = now;
        m_bHavePrevTick = m_bHaveNextTick = true;
    }
    return Request(kReqNextFile, a, b);
}

int32_t CMulPlay::CaptureImage(int32_t channel, const char *path, int32_t quality, int32_t channelMask, int32_t extra)
{
    // A path the capture cannot take whole is refused, never cut short (that
    // would write another file).
    const size_t length = path ? strnlen(path, kCapturePathLimit) : 0;
    if (length == 0 || length >= kCapturePathLimit)
        return 0;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
        // Stored under m_requestLock because DoCapture reads these fields on the control thread
        // while holding that lock.
        m_strCapturePath.assign(path, length);
        m_nCaptureChannel = channel;
        m_nCaptureQuality = quality;
        m_nCaptureMask = channelMask;
        m_nCaptureExtra = extra;
    }
    return Request(kReqCapture, 0, 0);
}

// Places every channel on its file of the recording period that holds time (or
// the next one in that direction) and moves play there.
int32_t CMulPlay::DoSeek(int64_t time, int direction)
{
    std::array<std::optional<FileRef>, 4> files;
    bool any = false;
    if (HasList()) {
        // Fills one entry per index channel (slot = channel - 1). Without video decoding only
        // channel 1 is looked up.
        const auto collect = [&](int64_t at) {
            any = false;
            for (int channel = 1; channel <= 4; ++channel) {
                files[static_cast<size_t>(channel - 1)].reset();
                if (!m_bDecodeVideo && channel > 1)
                    continue;
                FileRef f;
                // A file may begin up to kLateStartSeconds after the time: at 1000, a file from
                // 1002 to 1600 is taken, and one from 1004 is not. The time must be before the
                // file's end.
                if (m_index.FileAt(channel, at, direction, &f) && f.start <= at + kLateStartSeconds && at < f.end()) {
                    files[static_cast<size_t>(channel - 1)] = f;
                    any = true;
                }
            }
        };
        collect(time);
        if (!any) {
            // A gap: the nearest period in the direction of play.
            int64_t next = 0;
            bool found = false;
            for (int channel = 1; channel <= 4; ++channel) {
                FileRef f;
                if (!m_index.FileAt(channel, time, direction, &f))
                    continue;
                // Going forward the candidate is a file's first second; going backward it is its
                // last second. The candidate closest in the direction of play wins.
                const int64_t at = direction >= 0 ? f.start : f.end() - 1;
                if (!found || (direction >= 0 ? at < next : at > next)) {
                    next = at;
                    found = true;
                }
            }
            if (found) {
                time = next;
                collect(time);
            }
        }
        if (!any) {
            ReportEnd();
            return 0;
        }
        for (int slot = 0; slot < 4; ++slot) {
            // Every channel starts afresh from the time, also on the file it had:
            // a follower must not wait for the master to pass its old position.
            const auto &f = files[static_cast<size_t>(slot)];
            ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
            // Each slot is closed even if it gets the same file back, and a slot with no file for
            // this period stays empty.
            CloseChannel(slot);
            if (!f)
                continue;
            std::unique_ptr<CAVFileProce> engine = OpenChannelFile(f->path, slot);
            if (!engine)
                continue;
            InstallChannel(slot, std::move(engine), f->path);
            ch.kind = f->kind;
        }
    }
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        ChooseMasterLocked();
        if (m_nMaster < 0)
            return 0;
        const int64_t masterStart = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].start);
        const int64_t masterEnd = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].end);
        // Without a list, no files were reopened. The time is clamped up to the master's start,
        // and a time past the master's end is refused.
        if (time < masterStart)
            time = masterStart;
        if (!HasList() && time > masterEnd)
            return 0;
        m_tSync = PlayTimeFromSeconds(time);
        // The followers wait for the master's first picture of the new place.
        m_bHandOver = true;
        m_nEnteredAt = time;
        for (ChannelRecord &ch : m_ch)
            ch.current = m_tSync;
    }
    bool placed = false;
    for (int slot = 0; slot < 4; ++slot) {
        ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
        if (!ch.engine)
            continue;
        const int64_t start = PlayTimeToSeconds(ch.start);
        // Each channel is placed at the time, or at its own start if the time comes earlier. A
        // slot that cannot be placed is marked as ended.
        const PlayTime at = PlayTimeFromSeconds(time < start ? start : time);
        const bool ok = ch.engine->SetFilePlayTimePos(at) != 0;
        {
            std::lock_guard<std::mutex> state(m_stateLock);
            m_bEnded[static_cast<size_t>(slot)] = !ok;
        }
        placed = placed || ok;
    }
    m_bOpened = true;
    // New files may report their end again.
    m_bEndReported = false;
    m_bAllEndedReported = false;
    const int master = MasterChannel();
    // m_bPlaying decides whether the engines are started or only configured.
    ConfigureAndStart(master, m_bPlaying);
    for (int slot = 0; slot < 4; ++slot)
        if (slot != master)
            ConfigureAndStart(slot, m_bPlaying);
    if (m_bPlaying)
        ReportNewFile();
    return placed ? 1 : 0;
}

// Moves the channels to the recording period after (direction > 0) or before
// the master's file. Folder mode goes on as a "next file" of the application
// does: to the neighbouring period of the kind being played. Index mode takes
// the neighbouring entries of the index list, of any kind.
int32_t CMulPlay::DoFileChange(int direction)
{
    if (!HasList()) {
        ReportEnd();
        return 0;
    }
    int64_t start = 0, end = 0;
    int kind = 0;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (m_nMaster < 0)
            return 0;
        start = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].start);
        end = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].end);
        // The kind only counts in folder mode; in index mode 0 is passed.
        if (m_nMode == 1)
            kind = m_ch[static_cast<size_t>(m_nMaster)].kind;
    }
    int64_t target = 0;
    if (direction >= 0) {
        // The next period begins after every channel of this one has begun.
        if (!m_index.NeighbourPeriod(end - 1, 1, kind, false, &target)) {
            ReportEnd();
            return 0;
        }
        return DoSeek(target, 1);
    }
    int64_t previous = 0;
    if (!m_index.NeighbourPeriod(start, -1, kind, false, &previous)) {
        ReportEnd();
        return 0;
    }
    // Backward play enters the previous period at its end.
    int64_t last = previous;
    for (int channel = 1; channel <= 4; ++channel) {
        FileRef f;
        if (m_index.FileAt(channel, previous, 1, &f) && f.start <= previous + kLateStartSeconds && f.end() - 1 > last)
            last = f.end() - 1;
    }
    return DoSeek(last, -1);
}

// Decision of the recorder's applications: a = 2 jumps to the nearest alarm
// period, any other a to the neighbouring period of the kind being played.
int32_t CMulPlay::DoPrevNext(int direction, int how)
{
    if (!HasList()) {
        ReportEnd();
        return 0;
    }
    int64_t from = 0;
    int kind = 0;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (m_nMaster >= 0) {
            from = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].start);
            kind = m_ch[static_cast<size_t>(m_nMaster)].kind;
        } else {
            from = PlayTimeToSeconds(m_tSync);
        }
    }
    int64_t target = 0;
    // For how 2 the kind is 0 and the alarm flag is set.
    if (!m_index.NeighbourPeriod(from, direction, how == 2 ? 0 : kind, how == 2, &target)) {
        ReportEnd();
        return 0;
    }
    return DoSeek(target, 1);
}

int32_t CMulPlay::DoSpeed(int32_t speed)
{
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->SetSpeed(speed);
    m_nSpeed = speed;
    // Without video decoding, the rate is read back from slot 0 only.
    if (!m_bDecodeVideo && m_ch[0].engine)
        m_ch[0].engine->GetPlayRate(&m_nRate, &m_nRateFlag);
    // Speed 0 with video decoding moves every channel to 2 s before the current sync time and
    // restarts the sync.
    if (speed == 0 && m_bDecodeVideo) {
        PlayTime sync{};
        {
            std::lock_guard<std::mutex> state(m_stateLock);
            sync = m_tSync;
        }
        SeekAllTo(AddSeconds(sync, -2));
    }
    return 1;
}

int32_t CMulPlay::DoPause(int32_t pause)
{
    m_bPaused = pause != 0;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->Pause(pause);
    // Resuming also ends single-step mode.
    if (!m_bPaused)
        m_nFramePlayType = 0;
    return 1;
}

void CMulPlay::SeekAllTo(const PlayTime &time)
{
    int master = -1;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        master = m_nMaster;
    }
    // The followers are placed first and the master last. Each channel is clamped to its own
    // start.
    for (int slot = 0; slot < 4; ++slot) {
        ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
        if (!ch.engine || slot == master)
            continue;
        ch.engine->SetFilePlayTimePos(ComparePlayTime(time, ch.start) < 0 ? ch.start : time);
    }
    if (master >= 0) {
        ChannelRecord &ch = m_ch[static_cast<size_t>(master)];
        ch.engine->SetFilePlayTimePos(ComparePlayTime(time, ch.start) < 0 ? ch.start : time);
    }
    RestartSync(time);
}

// After the channels were moved: the followers wait for the master's first
// picture of the new place (its reader lands on a key frame, not on the time).
void CMulPlay::RestartSync(const PlayTime &time)
{
    // The engines and their times are gathered under m_stateLock, and SetSyncTime is called after
    // it is released.
    std::array<std::pair<CAVFileProce *, PlayTime>, 4> followers{};
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_tSync = time;
        m_bHandOver = true;
        for (int slot = 0; slot < 4; ++slot)
            if (slot != m_nMaster && m_ch[static_cast<size_t>(slot)].engine)
                followers[static_cast<size_t>(slot)] = {m_ch[static_cast<size_t>(slot)].engine.get(),
                                                        FollowerSyncLocked(slot)};
    }
    for (const auto &f : followers)
        if (f.first)
            f.first->SetSyncTime(f.second);
}

PlayTime CMulPlay::FollowerSyncLocked(int slot) const
{
    if (!m_bHandOver)
        return m_tSync;
    // Nothing to show yet: forward, the start of the follower's file; backward,
    // its end. It reads its first picture and holds it.
    const ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
    // A negative speed means backward play. For example, a follower whose file runs from 1000 to
    // 1600 gets 1600 at speed -2 and 1000 otherwise.
    return m_nSpeed < 0 ? ch.end : ch.start;
}

int32_t CMulPlay::SetPlayRate(int32_t rate, int32_t flag)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    bool any = false;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            any = ch.engine->SetPlayRate(rate, flag) != 0 || any;
    // Realigning happens only when the rate goes from nonzero back to 0 with the same flag. After
    // (4, 1), calling (0, 1) realigns at the sync time and calling (0, 2) does not.
    const bool backToNormal = rate == 0 && m_nRate != 0 && flag == m_nRateFlag;
    m_nRate = rate;
    m_nRateFlag = flag;
    if (backToNormal) {
        PlayTime sync{};
        {
            std::lock_guard<std::mutex> state(m_stateLock);
            sync = m_tSync;
        }
        SeekAllTo(sync);
    }
    return any ? 1 : 0;
}

int32_t CMulPlay::GetPlayRate(int32_t *rate, int32_t *flag)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // The rate reported is slot 0's.
    return m_ch[0].engine ? m_ch[0].engine->GetPlayRate(rate, flag) : 0;
}

int32_t CMulPlay::SetFramePlayType(int32_t playType)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    m_nFramePlayType = playType;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->SetFramePlayType(playType);
    return 1;
}

int32_t CMulPlay::SetPlayIFrame(int32_t flag)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    m_bFast = flag != 0;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->SetPlayIFrame(flag);
    return 1;
}

int32_t CMulPlay::SetbDecodeVideo(int32_t flag)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    m_bDecodeVideo = flag != 0;
    for (ChannelRecord &ch : m_ch)
        if (ch.engine)
            ch.engine->SetbDecodeVideo(flag);
    return 1;
}

int32_t CMulPlay::SetFolderTime(int32_t seconds)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    const int master = MasterChannel();
    if (master < 0)
        return 0;
    int result = 0;
    // The followers move first. The master's result decides the outcome, and on success the sync
    // restarts at the master's start plus seconds.
    for (int slot = 0; slot < 4; ++slot)
        if (slot != master && m_ch[static_cast<size_t>(slot)].engine)
            m_ch[static_cast<size_t>(slot)].engine->SetFolderTime(seconds);
    result = m_ch[static_cast<size_t>(master)].engine->SetFolderTime(seconds);
    if (result)
        RestartSync(AddSeconds(m_ch[static_cast<size_t>(master)].start, seconds));
    return result;
}

int32_t CMulPlay::PlayOneByOne()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    const int master = MasterChannel();
    if (master < 0)
        return 0;
    m_nFramePlayType = 1;
    m_bPaused = true;
    // The master steps first, and the followers step whatever its result.
    const int32_t result = m_ch[static_cast<size_t>(master)].engine->PlayOneByOne();
    for (int slot = 0; slot < 4; ++slot)
        if (slot != master && m_ch[static_cast<size_t>(slot)].engine)
            m_ch[static_cast<size_t>(slot)].engine->PlayOneByOne();
    return result;
}

int32_t CMulPlay::PlayOneByOneBack()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    const int master = MasterChannel();
    if (master < 0)
        return 0;
    m_nFramePlayType = 2;
    m_bPaused = true;
    // The pictures a step back shows come from the channel's own decoding, not
    // through the master's frame reports: every channel steps with it.
    const int32_t result = m_ch[static_cast<size_t>(master)].engine->PlayOneByOneBack();
    if (result)
        for (int slot = 0; slot < 4; ++slot)
            if (slot != master && m_ch[static_cast<size_t>(slot)].engine)
                m_ch[static_cast<size_t>(slot)].engine->PlayOneByOneBack();
    return result;
}
