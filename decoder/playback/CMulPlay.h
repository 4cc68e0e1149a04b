// The multi-file engine: plays up to four channel files, or a recording folder or
// disk through its index, in step. One per decoder handle opened by
// QL_OpenMulFileDecoder[Ex] or QL_InitMulFileDecoder. Each operation returns what
// its export returns; the exports have already checked the handle and the ranges.
#pragma once

#include "QUOLAN_Decoder.h"

#include <cstddef>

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
};
