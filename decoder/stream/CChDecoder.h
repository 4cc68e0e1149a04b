// CChDecoder: one channel of a decoder. It owns the channel's frame queue, audio
// ring, wave-out device, video (decoders, main and split displays, overlays) and,
// when started with one, a decode thread that paces the queued frames by their
// time stamps and decodes them. Every engine uses it: the stream engine starts
// its thread; the file engines drive DecodeStep from their own threads.
//
// Threading: the input calls (PutFrame, InputAudio, InputRegion), the sound and
// setting calls may come from any thread. DecodeStep runs on the decode thread
// (or on the one thread of an engine that drives it). Callbacks (frame info,
// binary frame, the pre-step hook) run on the decode thread with no lock of this
// object held. Locks: m_soundLock and m_callbackLock are leaves apart from the
// wave-out device and the buffers' own locks.
#pragma once

#include "QUOLAN_Decoder.h"
#include "audio/AudioFrameBuffer.h"
#include "audio/WaveOutDevice.h"
#include "video/buffer/CVideoBuffer.h"
#include "video/display/ChannelVideo.h"

#include "ql/event.h"
#include "ql/thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CChDecoder {
public:
    // Frames above this queue length make the decode thread skip to a key frame.
    static constexpr int kSkipToKeyFrames = 470;
    static constexpr int kSkipLeaveFrames = 5;
    static constexpr int64_t kReadyWaitMs = 3000;
    static constexpr int64_t kStopWaitMs = 3000;
    static constexpr int kIdleSleepMs = 5;
    static constexpr int kAudioTrimAbove = 20;
    static constexpr int kAudioTrimTo = 15;

    // type 1..6 and kind fix the audio format and the video decoder.
    CChDecoder(int type, int kind);
    ~CChDecoder();
    CChDecoder(const CChDecoder &) = delete;
    CChDecoder &operator=(const CChDecoder &) = delete;

    // Allocates the frame queue and the audio ring; false when memory is short.
    bool Init();

    // Settings, taken before start (or at any time where stated).
    void SetChannel(int channel) { m_nChannel = channel; }
    void SetDeviceName(const char *name);
    void SetNoCatchUp(bool noCatchUp) { m_bNoCatchUp = noCatchUp; }
    void SetDrawWindowMode(int mode);
    void SetMirror(bool mirror);
    void SetWindow(QL_HWND window);
    void SetFrameCallBack(void *user, FrameInfoCallback callback);
    void SetBFrameCallBack(void *user, BinaryFrameCallback callback);
    // Forgets every callback of the application (frame, side data, draw); safe
    // from inside any of them.
    void DropCallbacks();
    // Runs on the decode thread before each pacing step (the stream engine drains
    // its source buffer there).
    void SetPreStep(std::function<void()> hook);
    // The engine the decode thread works for (before StartThread).
    void SetEngine(const void *engine) { m_pEngine = engine; }

    // Starts the decode thread; waits up to 3 s for it to report ready (a late
    // thread does not fail the start). 0 when no thread could be created.
    int StartThread();
    // Asks the thread to stop without waiting.
    void RequestStop();
    // Stops the thread within the bound. False when it did not end in time (it
    // is then left running detached and this object must not be destroyed).
    bool StopThread();
    bool ThreadRunning() const;
    bool OnDecodeThread() const;

    // Input from the parsers and readers.
    void PutFrame(const uint8_t *data, int length, uint32_t tag, uint64_t time);
    // An audio payload, decoded as the type asks (appended, MPEG, ADPCM or voice).
    void InputAudio(const uint8_t *data, int length);
    void InputRegion(const uint8_t *data, int length);
    int GetFrameCount() const { return m_frames.GetFrameCount(); }
    // Empties the frame queue and the audio ring; with resync, frames are then
    // dropped up to the next key frame.
    void ResetBuffers(bool resync);
    // Frames stamped before timeUs are decoded but neither shown nor reported, so
    // play can go on after a picture that was shown some other way (a step back).
    // Ends at the first video frame at or after that time, or at ResetBuffers.
    void SetPresentFrom(uint64_t timeUs) { m_nPresentFromUs = timeUs; }

    // One step of decoding: takes a frame and shows it. True when a frame was taken.
    bool DecodeStep();
    // Pictures shown by DecodeStep so far, and the time stamp of the last one.
    uint64_t ShownCount() const { return m_nShownCount; }
    uint64_t LastShownUs() const { return m_nLastShownUs; }
    // Fed by the file engine from an older recording, in file order: every
    // picture decoded for showing is reported to the frame callback with its
    // time (channel word bit 24 set, as for type 6), so a caller's clock follows
    // play on every recording type (type 4 key frames still report their
    // information block, bit 24 clear); and a key frame keeps the sound queued
    // with it, which came from the same stretch of the file (a live stream drops
    // the sound queued before its first key frame). Seeks clear it explicitly.
    void SetFileFed(bool fileFed) { m_bFileFed = fileFed; }
    // A recording stamps its frames from the start of the file; the time shown
    // on the picture adds the file's start (seconds since 1970) so it reads the
    // recorded date and time. Frame reports keep the file's own stamps.
    void SetClockBase(int64_t startSeconds) { m_nClockBaseS = startSeconds; }
    // Types 5 and 6 carry H.264; a recording from a general-purpose writer may
    // hold MPEG-4 Part 2 pictures instead (set before decoding starts).
    void SetMpeg4Video(bool mpeg4) { m_bMpeg4Video = mpeg4; }

    // Sound of this channel.
    void SoundOn();
    void SoundOff();
    bool SoundIsOn() const;
    int SetVolume(uint32_t volume);
    // Playback speed (0 = normal); a non-normal speed keeps the device closed.
    void SetSpeed(int speed);

    int PictureWidth() const { return m_video.pictureWidth(); }
    int PictureHeight() const { return m_video.pictureHeight(); }
    bool HasH264() const { return m_video.hasH264(); }
    int ExceptionCount() const { return m_video.exceptionCount(); }

    ql::ChannelVideo &Video() { return m_video; }
    CVideoBuffer &Frames() { return m_frames; }
    AudioFrameBuffer &Audio() { return m_audio; }
    WaveOutDevice &Wave() { return m_wave; }

    // Wave-out format of a type and kind, or -1 for none.
    static int WaveFormatOf(int type, int kind);

private:
    void ThreadBody(const ql::Event &stop);
    static int64_t NowUs();
    bool TakeFrame(int &length, uint32_t &tag, uint64_t &time, uint64_t &nextTime);
    void UpdateTimes(uint64_t time, uint64_t nextTime);
    // Type 4 header: clock, frame info, header size. Returns the header size.
    int HandleType4Header(const uint8_t *frame, int length, bool key);
    struct FrameTarget {
        FrameInfoCallback callback = nullptr;
        void *user = nullptr;
        char name[16] = {};
    };
    // The frame callback, its user value and the device name, read together.
    FrameTarget FrameInfoTarget() const;
    void ReportFrameInfo(uint64_t time, uint32_t tag);
    // The recorder's clock as the on-screen time line.
    void ShowClock(int year, int month, int day, int hour, int minute, int second);
    void OpenWaveLocked();

    const int m_nType;
    const int m_nKind;
    std::atomic<int> m_nChannel{0};
    std::atomic<bool> m_bNoCatchUp{false};

    CVideoBuffer m_frames;
    AudioFrameBuffer m_audio;
    WaveOutDevice m_wave;
    ql::ChannelVideo m_video;

    // Decode-thread state (touched by DecodeStep's thread only).
    std::vector<uint8_t> m_work;
    bool m_bHasShown = false;
    uint64_t m_nShownTime = 0;
    uint64_t m_nNextTime = 0;
    int m_nFramesSinceKey = 0;
    uint32_t m_nLastFormatWord = 0;
    bool m_bFormatWordSet = false;
    bool m_bHaveDate = false;
    int m_nDate[3] = {0, 0, 0};

    const void *m_pEngine = nullptr;
    std::atomic<bool> m_bResync{false};
    std::atomic<uint64_t> m_nPresentFromUs{0};
    std::atomic<uint64_t> m_nShownCount{0};
    std::atomic<uint64_t> m_nLastShownUs{0};
    std::atomic<bool> m_bFileFed{false};
    std::atomic<bool> m_bMpeg4Video{false};
    std::atomic<bool> m_bOwnThread{false};
    std::atomic<int64_t> m_nClockBaseS{0};

    ql::Thread m_thread;
    ql::Event m_ready;

    mutable std::mutex m_callbackLock;
    // guarded by m_callbackLock
    char m_szDeviceName[16] = {};
    FrameInfoCallback m_pFrameCallback = nullptr;
    void *m_pFrameUser = nullptr;
    BinaryFrameCallback m_pBFrameCallback = nullptr;
    void *m_pBFrameUser = nullptr;
    std::function<void()> m_preStep;

    mutable std::mutex m_soundLock;
    // guarded by m_soundLock
    bool m_bSoundOn = false;
    int m_nSpeed = 0;
    uint32_t m_nVolume = 0xFFFFFFFFu;
};
