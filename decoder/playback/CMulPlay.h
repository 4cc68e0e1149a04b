// The multi-file engine: plays up to four channel files, or a recording folder or
// disk through its index, in step. One per decoder handle opened by
// QL_OpenMulFileDecoder[Ex] or QL_InitMulFileDecoder. Each operation returns what
// its export returns; the exports have already checked the handle and the ranges.
//
// Each channel slot plays one file through its own single-file engine. The
// master (the channel that starts earliest) paces play; its frame reports set the
// sync time, which the other channels follow, so every channel shows the moment
// the master shows. Requests that change what is played run on the engine's
// control thread (ControlQueue); the exports that wait for them wait at most
// 3000 ms.
//
// Threading and locks. Lock order: m_requestLock, then m_stateLock, then
// m_targetLock. Request handlers and the exports that touch channel engines hold
// m_requestLock; a channel engine is closed (its threads joined) only under
// m_requestLock and never under m_stateLock. The master's frame report runs on
// that channel's feeder thread: it posts progress under m_stateLock and
// m_targetLock only, and takes m_requestLock with a short time-out to hand the
// sync time on (skipping that when the lock is busy). A channel's end report is
// queued to the control thread, so none is lost.
#pragma once

#include "QUOLAN_Decoder.h"
#include "playback/CIndexNew.h"
#include "playback/ControlQueue.h"

#include "ql/thread.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class CAVFileProce;

class CMulPlay {
public:
    CMulPlay();
    virtual ~CMulPlay();
    CMulPlay(const CMulPlay &) = delete;
    CMulPlay &operator=(const CMulPlay &) = delete;

    // names: count (1-4) names of QL_FILE_NAME_SIZE bytes; totalChannels (out).
    virtual int32_t OpenFiles(const char *names, int32_t count, int32_t *totalChannels);
    // Prepares the index list or folder list; search may be null.
    virtual int32_t Init(const char *path, const char *indexFile, int32_t mode, int32_t flag,
                         const FolderSearchParameters *search);
    virtual int32_t OpenMulFile();
    // Stops and closes every channel.
    virtual int32_t Close();

    virtual int32_t StartPlay(const QL_HWND windows[4]);
    virtual int32_t StopPlay();
    virtual int32_t Pause(int32_t pause);
    virtual int32_t SetPlayRate(int32_t rate, int32_t flag);
    virtual int32_t SetSpeed(int32_t speed);
    virtual int32_t GetPlayRate(int32_t *rate, int32_t *flag);
    virtual int32_t GetFileTimeRange(PlayTime *start, PlayTime *end, int32_t *frameRate);
    virtual int32_t SetFilePlayTimePos(const PlayTime &time, int32_t flag);
    virtual int32_t SetFilePlayPos(int32_t seconds);
    virtual int32_t PlayOneByOne();
    virtual int32_t PlayOneByOneBack();
    virtual int32_t SetFramePlayType(int32_t playType);
    virtual int32_t SetPlayIFrame(int32_t flag);
    virtual int32_t CorrectJumpTimeEx(const PlayTime &time, int32_t channel);
    virtual int32_t PreFile(int32_t a, int32_t b);
    virtual int32_t NextFile(int32_t a, int32_t b);
    virtual int32_t SetFolderTime(int32_t seconds);
    virtual int32_t GetChildCount();
    virtual int32_t SetbDecodeVideo(int32_t flag);
    virtual int32_t SetFileNameParam(const FolderSearchParameters &params);
    virtual int32_t ShowIndexList(void *user1, void *user2, IndexListCallback callback);
    virtual int32_t SetSelectIndexItem(int64_t item, int32_t flag);
    virtual int32_t CopySelectToDir(const char *destination);
    // Writes a zero-terminated path of at most capacity bytes.
    virtual int32_t GetFilePathByTime(int64_t time, int32_t channel, char *path, size_t capacity);
    virtual int32_t CloseIndexFile();
    virtual int32_t RegistFilePlayInfoMsg(QL_HWND window, uint32_t message, uint32_t third);
    virtual int32_t RegistFolderPlayInfoMsg(QL_HWND window, uint32_t message, uint32_t third);

    virtual int32_t OpenSoundEx(int32_t channel);
    virtual int32_t CloseSoundEx(int32_t channel);
    virtual int32_t SetVolumeEx(int32_t channel, int32_t volume);
    virtual int32_t PauseLocalSound(int32_t pause);
    virtual int32_t SetEQValue(float gainDb, int32_t band);
    virtual int32_t GetEQLevelMeter(float *levels, int32_t count, int32_t player, int32_t channel);
    virtual int32_t SetDrawWindowMode(int32_t mode);
    virtual int32_t SetPicUpturn(int32_t channel, int32_t mirror);
    virtual int32_t SetDecoderParameter(const DecoderParameterBlock &block);
    virtual void SetFrameCallBack(void *user, FrameInfoCallback callback);
    virtual void SetDrawCallBack(int32_t index, DrawCallback callback, void *user);
    virtual void SetBFrameCallBack(void *user, BinaryFrameCallback callback);
    virtual int32_t SetOSDString(const char *text);
    virtual int32_t CaptureVideoImage(int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width, int32_t *height,
                                      int32_t flip);
    virtual int32_t CaptureImage(int32_t channel, const char *path, int32_t quality, int32_t channelMask,
                                 int32_t extra);

    // True on a thread of this engine (its control thread or a channel's feeder).
    bool OnOwnThread() const;
    // Before the handle is released on its own thread: play stops and the
    // application's callbacks are forgotten.
    void QuietForRelease();
    // The channel engine of a slot, or null (tests).
    CAVFileProce *Channel(int slot);
    int MasterChannel() const;
    // The date and time (us since 1970) of the frame a channel shows last; -1
    // before its first. Lock-free: safe inside a window's present.
    int64_t LastFrameUs(int slot) const;

    // Control request codes.
    enum : uint32_t {
        kReqForward = 0x824,
        kReqBackward = 0x826,
        kReqForward2 = 0x828,
        kReqBackward2 = 0x82A,
        kReqSeek = 0x82C,
        kReqPrevFile = 0x82D,
        kReqNextFile = 0x82E,
        kReqSpeed = 0x82F,
        kReqPause = 0x830,
        kReqCapture = 0x831,
        kReqChannelEnd = 0x840, // ours: a channel engine reported the end of its file
    };
    static constexpr int64_t kRequestWaitMs = 3000;
    static constexpr int64_t kRoundWaitMs = 200;
    static constexpr int64_t kReportLockMs = 20;

private:
    struct ChannelRecord {
        std::string path;
        std::unique_ptr<CAVFileProce> engine;
        QL_HWND windows[4] = {nullptr, nullptr, nullptr, nullptr};
        int fileChannels = 0;
        PlayTime start{}, end{}, current{};
        int state = 0;
        int index = 0;
        CMulPlay *owner = nullptr;
        int32_t listedLength = 0; // from the list, when the file came from one
        int32_t headLength = 0;   // the reader's length at open
        int32_t frameRate = 0;
        int kind = 0;
    };

    // Opening and placing channels (CMulPlay.cpp).
    std::unique_ptr<CAVFileProce> OpenChannelFile(const std::string &path, int slot);
    void InstallChannel(int slot, std::unique_ptr<CAVFileProce> engine, const std::string &path);
    void CloseChannel(int slot);
    void CloseAllChannels();
    void ChooseMasterLocked();
    bool HasList() const { return m_bListReady; }
    CAVFileProce *SlotEngine(int32_t channel);

    // Play and requests (CMulPlayPlay.cpp).
    bool StartControlThread();
    void StopControlThread();
    void ControlBody(const ql::Event &stop);
    int32_t Handle(const ql::playback::ControlRequest &request);
    int32_t Request(uint32_t code, intptr_t wparam, intptr_t lparam);
    void ConfigureAndStart(int slot, bool start);
    int32_t DoSeek(int64_t seconds, int direction);
    int32_t DoFileChange(int direction);
    int32_t DoPrevNext(int direction, int how);
    int32_t DoSpeed(int32_t speed);
    int32_t DoPause(int32_t pause);
    int32_t DoCapture();
    void SeekAllTo(const PlayTime &time);
    void RestartSync(const PlayTime &time);
    // The sync time a follower is given: the master's last picture, or, until
    // the master has shown one since play was moved, a time that keeps the
    // follower waiting for it. Under m_stateLock.
    PlayTime FollowerSyncLocked(int slot) const;

    // Reports (CMulPlayReports.cpp).
    static void OnChannelFrame(void *user, const void *info, const char *name, uint32_t channelWord,
                               uint32_t tagBase);
    static void OnChannelReport(intptr_t user, intptr_t wparam, intptr_t lparam);
    void ChannelFrame(int slot, const PlayTime &offset, uint32_t tagBase);
    void ChannelEnded(int slot, intptr_t value);
    void ReportNewFile();
    void ReportEnd();
    void CheckAllEnded();
    void PostFile(intptr_t wparam, intptr_t lparam);
    bool PostFolder(intptr_t wparam, intptr_t lparam);
    int32_t MasterFileLength() const;

    std::recursive_timed_mutex m_requestLock;
    mutable std::mutex m_stateLock;
    mutable std::mutex m_targetLock;

    // guarded by m_requestLock (read under m_stateLock by the reports)
    std::array<ChannelRecord, 4> m_ch;
    int m_nChannelCount = 0;
    int m_nTotalChannels = 0;
    CIndexNew m_index;
    bool m_bListReady = false;
    ql::index::RecordingFilter m_filter;
    std::string m_strPath;
    QL_HWND m_hWindows[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_bOpened = false;
    bool m_bPlaying = false;
    int32_t m_nRate = 0, m_nRateFlag = 0;
    int32_t m_nFramePlayType = 0;
    int m_nDrawMode = -1;
    bool m_bParamsSet = false;
    DecoderParameterBlock m_params{0, 0};
    std::array<std::pair<DrawCallback, void *>, 4> m_drawCallbacks{};
    int m_nSoundChannel = -1;
    int64_t m_nLastPrevTick = 0, m_nLastNextTick = 0;
    bool m_bHavePrevTick = false, m_bHaveNextTick = false;
    std::string m_strCapturePath;
    int32_t m_nCaptureChannel = 0, m_nCaptureQuality = 0, m_nCaptureMask = 0, m_nCaptureExtra = 0;
    std::array<float, 33> m_eqValues{};
    bool m_bEndReported = false;
    bool m_bAllEndedReported = false;

    // guarded by m_stateLock
    int m_nMaster = -1;
    int m_nLatest = -1;
    PlayTime m_tSpanStart{}, m_tSpanEnd{};
    int64_t m_nSpanStart = 0, m_nSpanEnd = 0;
    PlayTime m_tSync{};
    // Play was moved (seek, file change) and the master has not shown a picture
    // since: the followers wait for it, wherever the master's reader landed.
    bool m_bHandOver = false;
    int64_t m_nEnteredAt = 0; // the master's position (s) where play entered its file
    std::atomic<int32_t> m_nSpeed{0};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bFast{false};
    std::atomic<bool> m_bDecodeVideo{true};
    std::atomic<int32_t> m_nMode{0}; // 0 index mode, 1 folder mode
    std::array<bool, 4> m_bEnded{};
    std::array<std::atomic<int64_t>, 4> m_nFrameUs{{{-1}, {-1}, {-1}, {-1}}};

    // guarded by m_targetLock
    FrameInfoCallback m_pFrameCallback = nullptr;
    void *m_pFrameUser = nullptr;
    BinaryFrameCallback m_pBFrameCallback = nullptr;
    void *m_pBFrameUser = nullptr;
    QL_HWND m_hFileWnd = nullptr;
    uint32_t m_nFileMsg = 0;
    uint32_t m_nStopMsg = 0;
    QL_HWND m_hFolderWnd = nullptr;
    uint32_t m_nFolderMsg = 0;
    uint32_t m_nFolderThird = 0;

    ql::playback::ControlQueue m_queue;
    ql::Thread m_control;
};
