// The single-file engine: opening, starting, stopping, reports, sound and picture.
// Speed, rates, seeking and stepping are in AVFileProceControl.cpp.
#include "playback/CAVFileProce.h"

#include "support/EngineThread.h"
#include "recording/PlayTime.h"
#include "stream/CChDecoder.h"
#include "video/capture/VideoImage.h"

#include "ql/platform.h"

#include <algorithm>

using ql::playback::ChannelSink;
using ql::playback::FileFeeder;
using ql::playback::GopStepper;
using ql::playback::H264GopDecoder;
using ql::playback::ReaderSource;

namespace {
constexpr int kAsfType = 6;
} // namespace

CAVFileProce::CAVFileProce() = default;

CAVFileProce::~CAVFileProce()
{
    Close();
    // The feeder may exist without an open file after a failed open.
    m_feeder.reset();
}

int32_t CAVFileProce::SetUpDecoders(int count)
{
    for (int i = 0; i < count && i < 4; ++i) {
        auto d = std::make_unique<CChDecoder>(m_nFileType, m_nSubType);
        if (!d->Init())
            return 0;
        d->SetChannel(i);
        d->SetNoCatchUp(true);
        m_pChDecoder[static_cast<size_t>(i)] = std::move(d);
        m_timerSlots[static_cast<size_t>(i)] = TimerSlot{this, i};
        m_frameTimers[static_cast<size_t>(i)].SetCallBack(&CAVFileProce::OnFrameTimer,
                                                          &m_timerSlots[static_cast<size_t>(i)]);
    }
    return 1;
}

void CAVFileProce::ReleaseDecoders()
{
    StopTimers();
    for (auto &d : m_pChDecoder) {
        if (d)
            d->SoundOff();
        d.reset();
    }
}

void CAVFileProce::OnFrameTimer(void *slot)
{
    const auto *timer = static_cast<const TimerSlot *>(slot);
    timer->engine->TimerTick(timer->slot);
}

// On a timer's thread. The decoders outlive the timers (ReleaseDecoders stops
// the timers first), so no lock is needed to reach them.
void CAVFileProce::TimerTick(int slot)
{
    if (!m_bTimersRun)
        return;
    CChDecoder *d = m_pChDecoder[static_cast<size_t>(slot)].get();
    std::atomic<bool> &busy = m_timerBusy[static_cast<size_t>(slot)];
    busy = true;
    const bool took = d && d->DecodeStep();
    busy = false;
    if (!took && m_legacyFeeder)
        m_legacyFeeder->ReportEndIfDrained([this] {
            for (const std::atomic<bool> &b : m_timerBusy)
                if (b)
                    return false;
            return true;
        });
}

void CAVFileProce::StartTimers(int intervalMs)
{
    if (m_nFileType == kAsfType)
        return;
    if (m_nFileType == 2) {
        m_ownTimer.SetCallBack(&CAVFileProce::OnFrameTimer, &m_timerSlots[0]);
        m_ownTimer.Start(intervalMs);
        return;
    }
    for (size_t i = 0; i < m_frameTimers.size(); ++i)
        if (m_pChDecoder[i])
            m_frameTimers[i].Start(intervalMs);
}

void CAVFileProce::StopTimers()
{
    m_ownTimer.Stop();
    for (CFrameTimer &t : m_frameTimers)
        t.Stop();
}

int32_t CAVFileProce::Open(const char *fileName, uint32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_bOpened || !fileName)
        return 0;
    if (!m_reader.OpenForInfo(fileName, static_cast<int>(mode)))
        return 0;
    if (!TakeOpenedReader())
        return 0;
    if (!OpenLegacy(fileName)) {
        ReleaseDecoders();
        m_reader.Close();
        return 0;
    }
    // Types 1 and 2 hold one stream; the others a channel per tag digit.
    m_nChannel = m_nFileType <= 2 ? 0 : static_cast<int>(mode & 3);
    m_nChannelCount = 4;
    StartTimers(m_nFileInterval);
    m_bOpened = true;
    return 1;
}

namespace {

// The compression codes MPEG-4 Part 2 video is stored under, in either case.
bool IsMpeg4Part2(uint32_t fourcc)
{
    constexpr uint32_t kFold = 0xDFDFDFDFu;
    for (const char *code : {"MP4V", "M4S2", "MP4S", "FMP4", "XVID", "DIVX", "DX50"}) {
        const uint32_t word = static_cast<uint32_t>(code[0]) | static_cast<uint32_t>(code[1]) << 8 |
                              static_cast<uint32_t>(code[2]) << 16 | static_cast<uint32_t>(code[3]) << 24;
        if ((fourcc & kFold) == (word & kFold))
            return true;
    }
    return false;
}

} // namespace

// The channel decoders and the step-back decoder for the file's video. Recordings
// from general-purpose writers keep their H.264 parameter sets (or MPEG-4
// configuration) only in the stream header: every decoder of the file gets them.
void CAVFileProce::SetUpVideoDecoders()
{
    const ASF_VIDEO_PARAMS &video = m_reader.GetFileInfo().video;
    const size_t size = std::min<size_t>(video.codec_data_size, sizeof video.codec_data);
    if (IsMpeg4Part2(video.fourcc)) {
        // MPEG-4 Part 2 pictures (general-purpose writers), with the stream
        // header's configuration where the key frames carry none.
        for (auto &d : m_pChDecoder)
            if (d) {
                d->SetMpeg4Video(true);
                d->Video().setMpeg4Config(video.codec_data, size);
            }
        m_gopDecoder = std::make_unique<ql::playback::Mpeg4GopDecoder>(video.codec_data, size);
        return;
    }
    auto h264 = std::make_unique<H264GopDecoder>();
    if (size != 0) {
        for (auto &d : m_pChDecoder)
            if (d)
                d->Video().setH264ParameterSets(video.codec_data, size);
        h264->SetParameterSets(video.codec_data, size);
    }
    m_gopDecoder = std::move(h264);
}

// Takes the type, interval and length of the file the reader has just opened and
// sets up the channel decoders; on failure the reader is closed again.
bool CAVFileProce::TakeOpenedReader()
{
    m_nFileType = m_reader.GetFileType();
    m_nSubType = m_reader.GetSubType();
    if (m_nFileType <= 0 || m_nFileType > kAsfType) {
        m_reader.Close();
        return false;
    }
    m_nFileInterval = m_reader.GetFrameInterval() > 0 ? m_reader.GetFrameInterval() : 40;
    m_nCurInterval = m_nFileInterval;
    m_nLengthAtOpen = m_reader.GetLength();
    PlayTime end{};
    m_reader.GetTimeRange(&m_tFileStart, &end, nullptr);
    if (!SetUpDecoders(4)) {
        ReleaseDecoders();
        m_reader.Close();
        return false;
    }
    const int64_t startS = PlayTimeToSeconds(m_tFileStart);
    for (auto &d : m_pChDecoder)
        if (d && startS > 0)
            d->SetClockBase(startS);
    return true;
}

int32_t CAVFileProce::OpenEx(const char *fileName, int32_t *channelCount)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_bOpened || !fileName || !channelCount)
        return 0;
    int count = *channelCount;
    int channel = 0;
    if (!m_reader.Open(fileName, &count, &channel))
        return 0;
    if (!TakeOpenedReader())
        return 0;
    m_nChannelCount = count < 1 ? 1 : count > 4 ? 4 : count;
    *channelCount = count;
    m_nChannel = 0;
    if (m_nFileType == kAsfType) {
        std::array<CChDecoder *, 4> decoders{};
        for (size_t i = 0; i < 4; ++i)
            decoders[i] = m_pChDecoder[i].get();
        m_feeder.reset();
        m_source = std::make_unique<ReaderSource>(m_reader);
        m_sink = std::make_unique<ChannelSink>(decoders, [this] { ReportEnd(); });
        m_feeder = std::make_unique<FileFeeder>(*m_source, *m_sink);
        SetUpVideoDecoders();
        m_stepper = std::make_unique<GopStepper>(*m_source, *m_gopDecoder);
        m_feeder->SetSkipThreshold(m_params.SkipFrameThreshold);
        m_feeder->SetDecodeVideo(m_bDecodeVideo);
        m_feeder->SetEngine(this);
        if (!m_feeder->Start()) {
            m_feeder.reset();
            ReleaseDecoders();
            m_reader.Close();
            return 0;
        }
    } else {
        StartTimers(m_nFileInterval);
    }
    m_bOpened = true;
    return 1;
}

int32_t CAVFileProce::Close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const bool wasPlaying = m_bPlaying;
    if (wasPlaying)
        StopPlay();
    // Joined here whether playing or not; the feeder never takes m_lock.
    m_feeder.reset();
    // The frame timers reach the older-recording feeder: stopped (joined) first.
    m_bTimersRun = false;
    StopTimers();
    m_legacyFeeder.reset();
    m_legacy.reset();
    m_stepper.reset();
    m_gopDecoder.reset();
    m_sink.reset();
    m_source.reset();
    ReleaseDecoders();
    if (m_bOpened)
        m_reader.Close();
    m_bOpened = false;
    return wasPlaying ? 1 : 0;
}

int32_t CAVFileProce::GetFileHeadInfo(int32_t which)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened)
        return 0;
    switch (which) {
    case 0: return m_nFileType;
    case 1: return m_nSubType;
    case 2: return m_nChannelCount;
    case 3: return m_nFileInterval;
    case 4: return m_nLengthAtOpen;
    default: return 0;
    }
}

int32_t CAVFileProce::StartChannels(const QL_HWND windows[4], int count)
{
    {
        std::lock_guard<std::mutex> report(m_reportLock);
        m_reader.SetReportTarget(m_hReportWnd, m_nReportMsg);
    }
    for (int i = 0; i < count; ++i) {
        CChDecoder *d = m_pChDecoder[static_cast<size_t>(i)].get();
        if (d)
            d->SetWindow(windows[i]);
    }
    m_nChannelsInUse = count;
    m_bPlaying = true;
    if (m_feeder) {
        m_feeder->ResetEnd();
        m_feeder->SetPlaying(true);
    } else {
        if (m_legacyFeeder) {
            int active = 0;
            for (int i = 0; i < count; ++i)
                active |= windows[i] ? 1 << i : 0;
            m_legacyFeeder->SetActive(active & m_legacy->ChannelMask());
            m_legacyFeeder->SetPaused(m_bPaused);
            m_legacyFeeder->SetPlaying(true);
        }
        m_bTimersRun = !m_bPaused;
        StartTimers(m_nCurInterval);
    }
    return 1;
}

int32_t CAVFileProce::StartPlay(QL_HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened || m_bPlaying)
        return 0;
    QL_HWND windows[4] = {nullptr, nullptr, nullptr, nullptr};
    const int slot = m_nFileType == kAsfType ? 0 : m_nChannel;
    windows[slot] = window;
    return StartChannels(windows, slot + 1);
}

int32_t CAVFileProce::StartPlayEx(const QL_HWND windows[4])
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nFramePlayType != 0) {
        LeaveStepping();
        return 1;
    }
    if (!m_bOpened || m_bPlaying)
        return 0;
    int count = 4;
    if (m_nFileType == 5)
        count = 1;
    else if (m_nFileType != 2)
        count = m_nChannelCount == 1 ? 1 : m_nChannelCount == 2 ? 2 : 4;
    return StartChannels(windows, count);
}

int32_t CAVFileProce::StopChannels()
{
    if (!m_bPlaying)
        return 0;
    if (m_feeder) {
        m_feeder->SetPlaying(false);
        FileFeeder::Held held(*m_feeder);
        ClearQueues();
    } else {
        m_bTimersRun = false;
        StopTimers();
        if (m_legacyFeeder) {
            m_legacyFeeder->SetPlaying(false);
            ql::playback::LegacyFeeder::Held held(*m_legacyFeeder);
        }
    }
    for (auto &d : m_pChDecoder)
        if (d) {
            d->SoundOff();
            d->ResetBuffers(false);
            ShowLastFrame(*d);
        }
    m_bPlaying = false;
    return 1;
}

// The stop's show request for the picture play has left in a window: with
// keep-last-frame it is presented again and stays; without, the window is
// cleared rather than left holding a picture of a recording no longer played.
void CAVFileProce::ShowLastFrame(CChDecoder &decoder)
{
    if (m_params.bIsKeepLastFrame)
        decoder.Video().redraw();
    else
        decoder.Video().blank();
}

int32_t CAVFileProce::StopPlay()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return StopChannels();
}

int32_t CAVFileProce::StopPlayEx() { return StopPlay(); }

void CAVFileProce::ReportEnd()
{
    QL_HWND window;
    uint32_t message;
    FilePlayInfoCallback callback;
    intptr_t user;
    intptr_t value;
    const PlayTime *record;
    {
        std::lock_guard<std::mutex> report(m_reportLock);
        PlayTime start{}, end{};
        m_reader.GetTimeRange(&start, &end, nullptr);
        const int position = m_legacy ? m_nLengthAtOpen : m_reader.GetLength();
        m_tEndRecord = end;
        SetPlayTimeMicroseconds(&m_tEndRecord, position);
        value = position;
        record = &m_tEndRecord;
        window = m_hReportWnd;
        message = m_nReportMsg;
        callback = m_pReportCallback;
        user = m_nReportUser;
    }
    if (window)
        ql_post_message(window, message, value, reinterpret_cast<intptr_t>(record));
    if (callback)
        callback(user, value, reinterpret_cast<intptr_t>(record));
}

int32_t CAVFileProce::RegistPlayInfoMsg(QL_HWND window, uint32_t message)
{
    std::lock_guard<std::mutex> report(m_reportLock);
    m_hReportWnd = window;
    m_nReportMsg = message;
    return 1;
}

int32_t CAVFileProce::RegistPlayInfoCallBack(intptr_t user, FilePlayInfoCallback callback)
{
    std::lock_guard<std::mutex> report(m_reportLock);
    m_nReportUser = user;
    m_pReportCallback = callback;
    return 1;
}

int32_t CAVFileProce::GetFileType(int32_t *fileType, int32_t *subType)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened)
        return 0;
    *fileType = m_nFileType;
    *subType = m_nSubType;
    return 1;
}

int32_t CAVFileProce::GetFileTimeRange(PlayTime *start, PlayTime *end, int32_t *frameRate)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bOpened)
        return 0;
    int rate = 0;
    const int result = m_reader.GetTimeRange(start, end, &rate);
    if (frameRate)
        *frameRate = rate;
    return result;
}

// Without m_lock: it runs inside application callbacks on the feeder thread,
// while another thread may hold m_lock and wait for the feeder.
bool CAVFileProce::OnOwnThread() const { return ql::CurrentEngine() == this; }

void CAVFileProce::QuietForRelease()
{
    // On the feeder thread nothing replaces the feeder or the decoders: only
    // Close does, and the handle is no longer reachable to call it.
    if (m_feeder)
        m_feeder->SetPlaying(false);
    if (m_legacyFeeder)
        m_legacyFeeder->SetPlaying(false);
    m_bTimersRun = false;
    for (auto &d : m_pChDecoder)
        if (d)
            d->DropCallbacks();
    std::lock_guard<std::mutex> report(m_reportLock);
    m_hReportWnd = nullptr;
    m_pReportCallback = nullptr;
}

CChDecoder *CAVFileProce::Decoder(int slot)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return slot >= 0 && slot < 4 ? m_pChDecoder[static_cast<size_t>(slot)].get() : nullptr;
}

uint64_t CAVFileProce::ShownUs() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_bSteppedBack)
        return m_nStepShownUs;
    if (m_legacy) {
        const CChDecoder *d = m_pChDecoder[static_cast<size_t>(LegacyMainSlot())].get();
        return d ? d->LastShownUs() : 0;
    }
    return m_sink ? m_sink->ShownUs() : 0;
}
