// The multi-file engine's reports: progress from the master's frames, the sync
// time handed to the other channels, the end of a channel's file, new files and
// the end of play.
#include "playback/CMulPlay.h"

#include "playback/CAVFileProce.h"
#include "playback/MulPlayRules.h"
#include "recording/PlayTime.h"
#include "recording/RecordingName.h"
#include "support/EngineThread.h"

#include "ql/platform.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
constexpr auto kRepostPause = std::chrono::milliseconds(200);

bool isVideoTagBase(uint32_t tagBase)
{
    const uint32_t rest = tagBase >> 8; // the last three characters
    return rest == ('0' | 'd' << 8 | 'c' << 16) || rest == ('1' | 'd' << 8 | 'c' << 16);
}
} // namespace

// Only frames that carry timing info and a video tag base reach ChannelFrame; all others are
// dropped here.
void CMulPlay::OnChannelFrame(void *user, const void *info, const char *, uint32_t, uint32_t tagBase)
{
    auto *ch = static_cast<ChannelRecord *>(user);
    if (ch && info && isVideoTagBase(tagBase))
        ch->owner->ChannelFrame(ch->index, *static_cast<const PlayTime *>(info), tagBase);
}

void CMulPlay::OnChannelReport(intptr_t user, intptr_t wparam, intptr_t lparam)
{
    // The lparam record may be null, and then the state is 1.
    auto *ch = reinterpret_cast<ChannelRecord *>(user);
    const auto *record = reinterpret_cast<const PlayTime *>(lparam);
    // 3: the file ended exactly at its last time.
    const int state = record && wparam == PlayTimeMicroseconds(*record) ? 3 : 1;
    // The current engine is posted as lparam alongside the request.
    const void *engine = ql::CurrentEngine();
    // Handled on the control thread, so no end is lost to a busy lock.
    ch->owner->m_queue.Post(kReqChannelEnd, ch->index | state << 8,
                            reinterpret_cast<intptr_t>(engine));
}

// A frame of a channel's file is about to be shown; offset is its time stamp
// from the start of the file as a PlayTime counted from 1970.
void CMulPlay::ChannelFrame(int slot, const PlayTime &offset, uint32_t tagBase)
{
    // The offset is turned into whole microseconds; for example, 12 s and 500000 µs give 12500000.
    const int64_t offsetUs = PlayTimeToSeconds(offset) * 1000000 + PlayTimeMicroseconds(offset);
    // Offsets of zero or less are skipped, which includes a frame stamped at the very start.
    if (offsetUs <= 0)
        return;
    PlayTime now{};
    int64_t fileSeconds = 0, spanLength = 0, fromSpanStart = 0;
    int32_t length = 0;
    std::string path;
    // Holds the other three slots' engines, copied under the state lock so they can be called
    // after it is released.
    std::array<CAVFileProce *, 4> followers{};
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
        const void *engine = ql::CurrentEngine();
        // A mismatch between the calling engine and the slot's engine means the report belongs to
        // an engine that has since been replaced, so it is ignored.
        if (!ch.engine || (engine && engine != ch.engine.get()))
            return; // a report of a file closed since
        // The wall time is the channel's start plus the whole seconds of the offset, and the
        // microseconds are set separately.
        now = ql::playback::AddSeconds(ch.start, offsetUs / 1000000);
        SetPlayTimeMicroseconds(&now, offsetUs % 1000000);
        // Every slot's latest frame time is recorded before the master check, so followers are
        // tracked too.
        m_nFrameUs[static_cast<size_t>(slot)] = PlayTimeToSeconds(now) * 1000000 + offsetUs % 1000000;
        if (slot != m_nMaster)
            return;
        ch.current = now;
        fileSeconds = offsetUs / 1000000;
        length = MasterFileLength();
        spanLength = m_nSpanEnd - m_nSpanStart;
        fromSpanStart = PlayTimeToSeconds(now) - m_nSpanStart;
        path = ch.path;
        for (int i = 0; i < 4; ++i)
            if (i != slot)
                followers[static_cast<size_t>(i)] = m_ch[static_cast<size_t>(i)].engine.get();
    }
    // Reports go out after the state lock is released, using the copied values; the folder report
    // is sent only when a file length is known.
    if (length > 0)
        PostFolder(length, static_cast<intptr_t>(fileSeconds));
    PostFile(static_cast<intptr_t>(spanLength), static_cast<intptr_t>(fromSpanStart));

    // The sync time goes to the other channels only under the request lock, which
    // keeps their engines alive; a busy lock skips this frame's hand-over.
    std::unique_lock<std::recursive_timed_mutex> request(m_requestLock, std::defer_lock);
    if (request.try_lock_for(std::chrono::milliseconds(kReportLockMs))) {
        bool changed = false;
        {
            std::lock_guard<std::mutex> state(m_stateLock);
            // Master status is checked again, because the master may have changed between the two
            // lock scopes. A pending hand-over forces a resend even when the time is unchanged.
            if (slot == m_nMaster && (m_bHandOver || ComparePlayTime(now, m_tSync) != 0 ||
                                      PlayTimeMicroseconds(now) != PlayTimeMicroseconds(m_tSync))) {
                m_tSync = now;
                m_bHandOver = false;
                changed = true;
            }
        }
        if (changed)
            for (CAVFileProce *f : followers)
                if (f)
                    f->SetSyncTime(now);
        request.unlock();
    }

    FrameInfoCallback callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> targets(m_targetLock);
        callback = m_pFrameCallback;
        user = m_pFrameUser;
    }
    // The frame callback's wparam carries bit 24 together with the slot. The time shown is moved
    // back by the pre-roll seconds taken from the file's name.
    if (callback && ql::playback::IsPlayDate(now)) {
        const PlayTime shown =
            ql::playback::AddSeconds(now, -ql::playback::PreRollSeconds(PathFileName(path)));
        callback(user, &shown, nullptr, (1u << 24) | static_cast<uint32_t>(slot), tagBase);
    }
}

void CMulPlay::ChannelEnded(int slot, intptr_t)
{
    int master = -1;
    int64_t moved = 0;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        // Every slot's end is recorded, but only the master's end moves playback on.
        m_bEnded[static_cast<size_t>(slot)] = true;
        master = m_nMaster;
        if (master >= 0)
            moved = std::llabs(PlayTimeToSeconds(m_ch[static_cast<size_t>(master)].current) - m_nEnteredAt);
    }
    if (slot != master)
        return;
    PostFolder(-3, -3);
    const int speed = m_nSpeed;
    // Forward or paused play always moves to the next file. Backward play moves to the previous
    // file only when the rules say enough time has passed, and otherwise ends play.
    if (speed >= 0) {
        DoFileChange(1);
        return;
    }
    if (ql::playback::BackwardChangeDue(speed, moved))
        DoFileChange(-1);
    else
        ReportEnd();
}

// Must be called with m_stateLock held. A single channel's head length wins, then the listed
// length, then end minus start.
int32_t CMulPlay::MasterFileLength() const
{
    if (m_nMaster < 0)
        return 0;
    const ChannelRecord &ch = m_ch[static_cast<size_t>(m_nMaster)];
    if (m_nChannelCount == 1 && ch.headLength > 0)
        return ch.headLength;
    if (ch.listedLength > 0)
        return ch.listedLength;
    return static_cast<int32_t>(PlayTimeToSeconds(ch.end) - PlayTimeToSeconds(ch.start));
}

void CMulPlay::ReportNewFile()
{
    int32_t length = 0;
    int64_t start = 0;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        length = MasterFileLength();
        if (m_nMaster >= 0)
            start = PlayTimeToSeconds(m_ch[static_cast<size_t>(m_nMaster)].start);
    }
    if (length <= 0)
        return;
    // Two posts follow: the length tagged -2, then the start in seconds tagged -1. Nothing is sent
    // when the length is unknown.
    PostFolder(length, -2);
    PostFolder(static_cast<intptr_t>(start), -1);
}

void CMulPlay::ReportEnd()
{
    // The end is reported only once; a failed folder post gets one retry after 200 ms.
    if (m_bEndReported)
        return;
    m_bEndReported = true;
    if (!PostFolder(-2, -2)) {
        std::this_thread::sleep_for(kRepostPause);
        PostFolder(-2, -2);
    }
    PostFile(-1, -1);
}

void CMulPlay::CheckAllEnded()
{
    bool all = true;
    bool anyOpen = false;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        // Only slot 0 counts when video is not decoded.
        const int slots = m_bDecodeVideo ? 4 : 1;
        for (int i = 0; i < slots; ++i) {
            anyOpen = anyOpen || m_ch[static_cast<size_t>(i)].engine != nullptr;
            all = all && m_bEnded[static_cast<size_t>(i)];
        }
    }
    // Requires playback, at least one open engine and every counted slot ended; reported once.
    if (!m_bPlaying || !anyOpen || !all || m_bAllEndedReported)
        return;
    m_bAllEndedReported = true;
    PostFile(-1, -1);
    PostFolder(-1, -1);
}

void CMulPlay::PostFile(intptr_t wparam, intptr_t lparam)
{
    QL_HWND window;
    uint32_t message;
    {
        std::lock_guard<std::mutex> targets(m_targetLock);
        window = m_hFileWnd;
        message = m_nFileMsg;
    }
    if (window)
        ql_post_message(window, message, wparam, lparam);
}

bool CMulPlay::PostFolder(intptr_t wparam, intptr_t lparam)
{
    QL_HWND window;
    uint32_t message;
    {
        std::lock_guard<std::mutex> targets(m_targetLock);
        window = m_hFolderWnd;
        message = m_nFolderMsg;
    }
    // Returns false when no folder window is set or the post fails.
    return window ? ql_post_message(window, message, wparam, lparam) != 0 : false;
}
