// The stream engine: decodes a byte stream the caller pushes (live view and remote
// playback) into pictures and sound. One per decoder handle opened by QL_OpenDecoder.
// Each operation returns what its export returns; the exports have already checked
// the handle and the argument ranges.
//
// It owns the parse buffer, the optional source buffer (stream mode 1) and up to
// eight channel decoders (slots 0-3 in use; live decoding uses slot 0).
//
// Threading: pushes, start, stop and the setters come from callers' threads and
// take m_lock. In stream mode 1 slot 0's decode thread drains the source buffer
// under m_lock too. No thread is ever waited for while m_lock is held: channel
// decoders taken out of their slots are stopped and destroyed after it is
// released. The alarm and AV-analysis callbacks run on the pushing thread (or the
// draining thread) under m_lock; frame callbacks run on the decode threads.
#pragma once

#include "QUOLAN_Decoder.h"
#include "stream/StreamParser.h"
#include "video/buffer/CSourceBuffer.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CChDecoder;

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

    // True on the decode thread of one of the channel decoders.
    bool OnOwnThread() const;
    // Stops the channel decoders' threads and forgets the application's callbacks
    // (the handle is being released from one of those threads).
    void QuietForRelease();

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

    // The picture-mirror setting handed to new channel decoders (file playback).
    void SetPictureMirror(int32_t mirror);
    int32_t Type() const { return m_nType; }
    // The channel decoder of a slot, or null (tests and the file engines).
    CChDecoder *Slot(int32_t slot);
    // Frames the parsers dropped because they could never be completed.
    int64_t DroppedFrames() const;

    static constexpr int32_t kParseBufferSize = 1048576;
    static constexpr int32_t kSlotCount = 8;
    static constexpr int32_t kDrainChunk = 51200;
    static constexpr int32_t kDefaultSourceLength = 1048576;

private:
    class Sink;
    friend class Sink;
    using DecoderPtr = std::unique_ptr<CChDecoder>;

    // Appends and parses (under m_lock); false when the parse buffer lacks room.
    bool ParseLocked(const uint8_t *data, int32_t length);
    void DrainSourceBuffer(CChDecoder *caller);
    bool SetUpSourceBufferLocked(CChDecoder *d);
    // Takes the decoder out of its slot for destruction after m_lock is released.
    void RetireLocked(int32_t slot);
    // Stops and destroys retired decoders; never called with m_lock held.
    void DestroyRetired();
    CChDecoder *CreateSlotLocked(int32_t slot, QL_HWND window, int32_t noCatchUp);
    CChDecoder *SlotLocked(int32_t slot) const;
    int32_t SoundSlot(int32_t channel) const;

    mutable std::recursive_mutex m_lock;
    // guarded by m_lock
    std::array<DecoderPtr, kSlotCount> m_pChDecoder;
    std::vector<DecoderPtr> m_vRetired;
    int32_t m_nParseCapacity = kParseBufferSize;
    std::unique_ptr<uint8_t[]> m_pParseBuffer;
    int32_t m_nParseUsed = 0;
    int32_t m_nType = 0;
    int32_t m_nKind = 0;
    int32_t m_nPlayRate = 0;
    int32_t m_nCurrentChannel = 0;
    int32_t m_bSoundOn = 0;
    int32_t m_bAvAnalysisFired = 0;
    ql::StreamParserState m_parser;
    FrameInfoCallback m_pFrameCallback = nullptr;
    void *m_pFrameUser = nullptr;
    char m_szDeviceName[16] = {};
    int32_t m_nDeviceValueA = 0;
    int32_t m_nDeviceValueB = 0;
    uint32_t m_nLastTime[2] = {0, 0};
    int32_t m_nDrawWindowMode = 1;
    int32_t m_nStreamMode = 0;
    int32_t m_nSourceBufferLen = kDefaultSourceLength;
    int32_t m_bNoticeArmed = 1;
    SourceBufferCallback m_pSourceCallback = nullptr;
    void *m_pSourceUser1 = nullptr;
    void *m_pSourceUser2 = nullptr;
    int32_t m_nNoticeThreshold = 0;
    std::unique_ptr<uint8_t[]> m_pDrainScratch;
    CSourceBuffer m_sourceBuffer;
    BinaryFrameCallback m_pBFrameCallback = nullptr;
    void *m_pBFrameUser = nullptr;
    int32_t m_nPictureMirror = 0;
    std::array<DrawCallback, 4> m_drawCallbacks{};
    std::array<void *, 4> m_drawUsers{};
    QL_HWND m_hWindow = nullptr;
};
