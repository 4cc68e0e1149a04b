// The single-file engine: plays one recording file (up to four channels). One per
// decoder handle opened by QL_OpenFileDecoder[Ex]; the multi-file engine uses one
// per channel. Each operation returns what its export returns; the exports have
// already checked the handle and the argument ranges.
#pragma once

#include "QUOLAN_Decoder.h"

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
};
