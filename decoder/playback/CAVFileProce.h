// The single-file engine: plays one recording file (up to four channels). One per
// decoder handle opened by QL_OpenFileDecoder[Ex]; the multi-file engine uses one
// per channel. Each operation returns what its export returns; the exports have
// already checked the handle and the argument ranges.
//
// An ASF recording is read and fed to the channel decoders by the feeder thread
// (FileFeeder), which also decodes and shows. An older recording (types 1-4) is
// read by its own feeder (LegacyFeeder) through the stream parser of its type,
// and its channels are paced by the frame timers.
//
// Threading: the operations come from callers' threads and take m_lock. The
// feeder thread never takes m_lock; an operation that uses the reader or the
// decoders' queues holds the feeder first (FileFeeder::Hold). Lock order:
// m_lock, then the feeder's hold, then m_reportLock. The play-information
// callback runs on the feeder thread with no lock of this object held.
#pragma once

#include "QUOLAN_Decoder.h"
#include "playback/CFrameTimer.h"
#include "playback/FileChannels.h"
#include "playback/FileFeeder.h"
#include "playback/GopCache.h"
#include "playback/LegacyFeeder.h"
#include "recording/CQLAsfFile.h"
#include "stream/LegacyRecording.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CChDecoder;

class CAVFileProce {
public:
    CAVFileProce();
    virtual ~CAVFileProce();
    CAVFileProce(const CAVFileProce &) = delete;
    CAVFileProce &operator=(const CAVFileProce &) = delete;

    // Older file types, classified by name; mode is the channel argument (0-3).
    virtual int32_t Open(const char *fileName, uint32_t mode);
    // ASF recordings; channelCount in and out.
    virtual int32_t OpenEx(const char *fileName, int32_t *channelCount);
    // Stops playing and closes the reader.
    virtual int32_t Close();
    virtual int32_t GetFileHeadInfo(int32_t which);

    virtual int32_t StartPlay(QL_HWND window);
    virtual int32_t StartPlayEx(const QL_HWND windows[4]);
    virtual int32_t StopPlay();
    virtual int32_t StopPlayEx();
    virtual int32_t Pause(int32_t pause);
    virtual int32_t SetPlayRate(int32_t rate, int32_t flag);
    virtual int32_t GetPlayRate(int32_t *rate, int32_t *flag);
    virtual int32_t SetPlayFrameInterval(int32_t intervalMs, int32_t flag);
    virtual int32_t GetFileTimeRange(PlayTime *start, PlayTime *end, int32_t *frameRate);
    virtual int32_t SetFilePlayTimePos(const PlayTime &time);
    virtual int32_t SetFilePlayPos(int32_t seconds);
    virtual int32_t SetFileFramePos(int32_t frame);
    virtual int32_t PlayOneByOne();
    virtual int32_t PlayOneByOneBack();
    virtual int32_t SetFramePlayType(int32_t playType);
    virtual int32_t GetFileType(int32_t *fileType, int32_t *subType);
    virtual int32_t RegistPlayInfoMsg(QL_HWND window, uint32_t message);
    virtual int32_t RegistPlayInfoCallBack(intptr_t user, FilePlayInfoCallback callback);

    virtual int32_t OpenSound();
    virtual int32_t CloseSound();
    virtual int32_t SetVolume(int32_t volume);
    virtual int32_t OpenSoundEx(int32_t channel);
    virtual int32_t CloseSoundEx(int32_t channel);
    virtual int32_t SetVolumeEx(int32_t channel, int32_t volume);
    virtual int32_t PauseLocalSound(int32_t pause);
    virtual int32_t GetVideoSize(int32_t *width, int32_t *height, int32_t channel);
    virtual int32_t SetDrawWindowMode(int32_t mode);
    virtual int32_t SetDecoderParameter(const DecoderParameterBlock &block);
    virtual void SetFrameCallBack(void *user, FrameInfoCallback callback);
    virtual void SetDrawCallBack(int32_t index, DrawCallback callback, void *user);
    virtual void SetBFrameCallBack(void *user, BinaryFrameCallback callback);
    virtual int32_t SetOsd(int32_t line, const char *text, int32_t position, int32_t colour, int32_t enable);
    virtual int32_t SetOSDString(const char *text);
    virtual int32_t CaptureVideoImage(int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width, int32_t *height,
                                      int32_t flip);

    // For the multi-file engine.
    // Speed -4..4 (negative: backward). 0 when unchanged.
    int32_t SetSpeed(int32_t speed);
    int32_t Speed() const { return m_nSpeed; }
    void SetPlayIFrame(int32_t flag);
    void SetbDecodeVideo(int32_t flag);
    void SetFollow(bool follow);
    void SetSyncTime(const PlayTime &time);
    int32_t SetFolderTime(int32_t seconds);
    // Where the last seek put play: the time asked for, or the recording's start
    // plus the second asked for (zero before any seek).
    PlayTime ExpectedPlayTime() const;
    bool IsPlaying() const { return m_bPlaying; }
    bool IsOpened() const { return m_bOpened; }
    // True on the feeder thread (where the play-information callback runs).
    bool OnOwnThread() const;
    // Called on the feeder thread when the handle is released there: play stops
    // and the application's callbacks are forgotten. Takes no lock the feeder
    // may be waited for under.
    void QuietForRelease();
    // The time stamp (us from the start of the file) of the frame last shown.
    uint64_t ShownUs() const;
    // The channel decoder of a slot, or null (tests).
    CChDecoder *Decoder(int slot);

    static constexpr size_t kFrameBufferSize = 1244160;

private:
    int32_t SetUpDecoders(int count);
    bool TakeOpenedReader();
    void SetUpVideoDecoders();
    bool EnterStepMode(int32_t playType);
    void ReleaseDecoders();
    void StartTimers(int intervalMs);
    void StopTimers();
    int32_t ApplyInterval(int intervalMs);
    void ReportEnd();
    void ClearQueues();
    int32_t StartChannels(const QL_HWND windows[4], int count);
    int32_t StopChannels();
    void ShowLastFrame(CChDecoder &decoder);
    static void OnFrameTimer(void *slot);
    void TimerTick(int slot);
    // Older recordings (CAVFileProceLegacy.cpp).
    bool OpenLegacy(const char *fileName);
    int LegacyMainSlot() const;
    int32_t LegacySeekSecond(int64_t seconds);
    int32_t LegacyStepHeld(bool back);
    bool LegacyShowNext(ql::playback::LegacyFeeder::Held &held, int slot);
    // Steps while the feeder is held.
    int32_t StepForwardHeld();
    int32_t StepBackHeld();
    void LeaveStepping();
    void CatchUpAfterStepBack(ql::playback::FileFeeder::Held &held);
    void ResumeAfterStepBack(ql::playback::FileFeeder::Held &held);
    // A follower cannot step to a sync time its file does not hold.
    bool SyncOutsideFile() const;
    bool PresentPicture(const ql::playback::GopPicture &picture);

    mutable std::recursive_mutex m_lock;
    // guarded by m_lock
    CQLAsfFile m_reader;
    PlayTime m_tFileStart{}; // the reader's start time at open
    std::array<std::unique_ptr<CChDecoder>, 4> m_pChDecoder;
    std::array<CFrameTimer, 4> m_frameTimers;
    struct TimerSlot {
        CAVFileProce *engine;
        int slot;
    };
    std::array<TimerSlot, 4> m_timerSlots{};
    // The frame timers decode only while this is set (playing, not paused).
    std::atomic<bool> m_bTimersRun{false};
    // Set while a frame timer decodes (the end waits for the last picture).
    std::array<std::atomic<bool>, 4> m_timerBusy{};
    std::unique_ptr<ql::LegacyRecording> m_legacy;
    std::unique_ptr<ql::playback::LegacyFeeder> m_legacyFeeder;
    CFrameTimer m_ownTimer; // file type 2
    std::unique_ptr<ql::playback::ReaderSource> m_source;
    std::unique_ptr<ql::playback::ChannelSink> m_sink;
    std::unique_ptr<ql::playback::FileFeeder> m_feeder;
    std::unique_ptr<ql::playback::GopDecoder> m_gopDecoder;
    std::unique_ptr<ql::playback::GopStepper> m_stepper;
    bool m_bOpened = false;
    std::atomic<bool> m_bPlaying{false};
    int m_nFileType = 0;
    int m_nSubType = 0;
    int m_nChannel = 0;
    int m_nChannelCount = 0;
    int m_nChannelsInUse = 0;
    int m_nFileInterval = 40;
    int m_nCurInterval = 40;
    int m_nLengthAtOpen = 0;
    int m_nRateType = 0;
    int m_nRateFlag = 0;
    int m_nSpeed = 0;
    int m_nFramePlayType = 0;
    bool m_bFast = false;
    bool m_bDecodeVideo = true;
    bool m_bPaused = false;
    bool m_bFollow = false;
    bool m_bSteppedBack = false;
    uint64_t m_nStepShownUs = 0;
    PlayTime m_tSync{};
    PlayTime m_tExpectedPlay{};
    DecoderParameterBlock m_params{0, 0};
    std::vector<uint8_t> m_frameBuffer; // allocated on first use

    mutable std::mutex m_reportLock;
    // guarded by m_reportLock
    QL_HWND m_hReportWnd = nullptr;
    uint32_t m_nReportMsg = 0;
    FilePlayInfoCallback m_pReportCallback = nullptr;
    intptr_t m_nReportUser = 0;
    PlayTime m_tEndRecord{}; // its address is posted; lives as long as the engine
};
