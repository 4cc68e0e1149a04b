// The stream engine: decodes a byte stream the caller pushes (live view and remote
// playback) into pictures and sound. One per decoder handle opened by QL_OpenDecoder.
// Each operation returns what its export returns; the exports have already checked
// the handle and the argument ranges.
#pragma once

#include "QUOLAN_Decoder.h"

class CAVDataProc {
public:
    CAVDataProc();
    virtual ~CAVDataProc();
    CAVDataProc(const CAVDataProc &) = delete;
    CAVDataProc &operator=(const CAVDataProc &) = delete;

    // Fixes the decoder type and kind (already validated) and allocates the parse buffer.
    virtual int32_t Open(int32_t type, int32_t kind);

    virtual int32_t StartDecode(int32_t channel, QL_HWND window, int32_t reserved, int32_t noCatchUp);
    virtual int32_t StopDecode(int32_t channel);
    virtual int32_t OpenSound(int32_t channel);
    virtual int32_t CloseSound(int32_t channel);
    virtual int32_t SetVolume(int32_t channel, uint32_t volume);
    virtual int32_t InputData(const uint8_t *data, uint32_t length);
    virtual int32_t InputFrame(uint32_t tag, const uint8_t *frame, uint32_t length);
    virtual int32_t GetBufferFrameNum();
    virtual int32_t SetVodPlayRate(int32_t rate);
    virtual int32_t SetDeviceInfo(const char *name, int32_t valueA, int32_t valueB);
    virtual int32_t SetStreamMode(int32_t mode);
    virtual int32_t SetStreamBufferLen(int32_t length);
    virtual int32_t GetSourceBufferRemain();
    virtual int32_t ResetSourceBufFlag();
    virtual int32_t ResetSourceBuffer();
    virtual int32_t SetSourceBufCallBack(int32_t threshold, SourceBufferCallback callback, void *user1, void *user2);
    virtual int32_t SetH264DecoderType(int32_t channel, int32_t type);
    virtual int32_t GetExceptionCount(int32_t channel, int32_t *count);
    virtual int32_t DrawBMPInfo(int32_t channel, const BmpInfoEntry *entries, int32_t count);

    virtual int32_t SetPlayRate(int32_t rate, int32_t flag);
    virtual int32_t GetVideoSize(int32_t *width, int32_t *height, int32_t channel);
    virtual int32_t SetDrawWindowMode(int32_t mode);
    virtual void SetFrameCallBack(void *user, FrameInfoCallback callback);
    virtual void SetDrawCallBack(int32_t index, DrawCallback callback, void *user);
    virtual void SetBFrameCallBack(void *user, BinaryFrameCallback callback);
    virtual int32_t SetOsd(int32_t line, const char *text, int32_t position, int32_t colour, int32_t enable);
    // 0 when the engine has no display to take the text.
    virtual int32_t SetOSDString(const char *text);
    virtual int32_t CaptureVideoImage(int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width, int32_t *height,
                                      int32_t flip);
    virtual int32_t CaptureImage(int32_t channel, const char *path, int32_t quality, int32_t channelMask,
                                 int32_t extra);
};
