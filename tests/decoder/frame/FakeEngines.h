// Engines that record which operation reached them and return a marker value, so
// tests can see exactly which engine an export dispatched to and with what.
#pragma once

#include "stream/CAVDataProc.h"
#include "frame/DecoderHandle.h"
#include "playback/CAVFileProce.h"
#include "playback/CMulPlay.h"

#include <string>
#include <vector>

// What every fake int operation returns: neither 0 nor 1, so a test can tell the
// engine's result from a constant the export returns itself.
constexpr int32_t kEngineResult = 7;

// calls holds one "engine.op" entry per operation reached, such as "F.Pause", or "S.~" for a
// destroyed engine; lastBlock is written only by the SetDecoderParameter fakes.
struct CallLog {
    std::vector<std::string> calls;
    // Value-initialized, so a test that never reached SetDecoderParameter compares against a
    // default block.
    DecoderParameterBlock lastBlock{};
    // The engine tag keeps the same operation from two engines distinct, as in "F.Close" and
    // "M.Close".
    void Hit(const char *engine, const char *op) { calls.push_back(std::string(engine) + "." + op); }
};

// #Name turns the method name into the logged operation text. override makes any signature that no
// longer matches a base virtual a compile error, and static_cast lets the same body serve any
// numeric return type.
#define QL_FAKE(Ret, Name, Params)             \
    Ret Name Params override                   \
    {                                          \
        m_log.Hit(m_szEngine, #Name);          \
        return static_cast<Ret>(kEngineResult); \
    }
// Void operations show up only in the log.
#define QL_FAKE_VOID(Name, Params) \
    void Name Params override { m_log.Hit(m_szEngine, #Name); }

// Stands in for CAVDataProc; every operation is logged under the tag "S" and returns
// kEngineResult.
class FakeDataProc : public CAVDataProc {
public:
    explicit FakeDataProc(CallLog &log) : m_log(log) {}
    // The destructor logs "~", so a test can see when an export releases the engine.
    ~FakeDataProc() override { m_log.Hit(m_szEngine, "~"); }
    // Each entry overrides one base virtual; the parameter types must match the base exactly, or
    // override fails to compile.
    QL_FAKE(int32_t, Open, (int32_t, int32_t))
    QL_FAKE(int32_t, StartDecode, (int32_t, QL_HWND, int32_t, int32_t))
    QL_FAKE(int32_t, StopDecode, (int32_t))
    QL_FAKE(int32_t, OpenSound, (int32_t))
    QL_FAKE(int32_t, CloseSound, (int32_t))
    QL_FAKE(int32_t, SetVolume, (int32_t, uint32_t))
    QL_FAKE(int32_t, InputData, (const uint8_t *, uint32_t))
    QL_FAKE(int32_t, InputFrame, (uint32_t, const uint8_t *, uint32_t))
    QL_FAKE(int32_t, GetBufferFrameNum, ())
    QL_FAKE(int32_t, SetVodPlayRate, (int32_t))
    QL_FAKE(int32_t, SetDeviceInfo, (const char *, int32_t, int32_t))
    QL_FAKE(int32_t, SetStreamMode, (int32_t))
    QL_FAKE(int32_t, SetStreamBufferLen, (int32_t))
    QL_FAKE(int32_t, GetSourceBufferRemain, ())
    QL_FAKE(int32_t, ResetSourceBufFlag, ())
    QL_FAKE(int32_t, ResetSourceBuffer, ())
    QL_FAKE(int32_t, SetSourceBufCallBack, (int32_t, SourceBufferCallback, void *, void *))
    QL_FAKE(int32_t, SetH264DecoderType, (int32_t, int32_t))
    QL_FAKE(int32_t, GetExceptionCount, (int32_t, int32_t *))
    QL_FAKE(int32_t, DrawBMPInfo, (int32_t, const BmpInfoEntry *, int32_t))
    QL_FAKE(int32_t, SetPlayRate, (int32_t, int32_t))
    QL_FAKE(int32_t, GetVideoSize, (int32_t *, int32_t *, int32_t))
    QL_FAKE(int32_t, SetDrawWindowMode, (int32_t))
    QL_FAKE_VOID(SetFrameCallBack, (void *, FrameInfoCallback))
    QL_FAKE_VOID(SetDrawCallBack, (int32_t, DrawCallback, void *))
    QL_FAKE_VOID(SetBFrameCallBack, (void *, BinaryFrameCallback))
    QL_FAKE(int32_t, SetOsd, (int32_t, const char *, int32_t, int32_t, int32_t))
    QL_FAKE(int32_t, SetOSDString, (const char *))
    QL_FAKE(int32_t, CaptureVideoImage, (int32_t, uint8_t *, int32_t *, int32_t *, int32_t *, int32_t))
    QL_FAKE(int32_t, CaptureImage, (int32_t, const char *, int32_t, int32_t, int32_t))

private:
    // This is a reference, so the CallLog must outlive the fake, because the destructor still
    // writes to it.
    CallLog &m_log;
    // This tag prefixes every operation this engine logs.
    const char *m_szEngine = "S";
};

// Stands in for CAVFileProce under the tag "F".
class FakeFileProce : public CAVFileProce {
public:
    explicit FakeFileProce(CallLog &log) : m_log(log) {}
    ~FakeFileProce() override { m_log.Hit(m_szEngine, "~"); }
    // The operations listed here log and return 7; SetDecoderParameter is written out because it
    // also keeps the block.
    QL_FAKE(int32_t, Open, (const char *, uint32_t))
    QL_FAKE(int32_t, OpenEx, (const char *, int32_t *))
    QL_FAKE(int32_t, Close, ())
    QL_FAKE(int32_t, GetFileHeadInfo, (int32_t))
    QL_FAKE(int32_t, StartPlay, (QL_HWND))
    QL_FAKE(int32_t, StartPlayEx, (const QL_HWND *))
    QL_FAKE(int32_t, StopPlay, ())
    QL_FAKE(int32_t, StopPlayEx, ())
    QL_FAKE(int32_t, Pause, (int32_t))
    QL_FAKE(int32_t, SetPlayRate, (int32_t, int32_t))
    QL_FAKE(int32_t, GetPlayRate, (int32_t *, int32_t *))
    QL_FAKE(int32_t, SetPlayFrameInterval, (int32_t, int32_t))
    QL_FAKE(int32_t, GetFileTimeRange, (PlayTime *, PlayTime *, int32_t *))
    QL_FAKE(int32_t, SetFilePlayTimePos, (const PlayTime &))
    QL_FAKE(int32_t, SetFilePlayPos, (int32_t))
    QL_FAKE(int32_t, SetFileFramePos, (int32_t))
    QL_FAKE(int32_t, PlayOneByOne, ())
    QL_FAKE(int32_t, PlayOneByOneBack, ())
    QL_FAKE(int32_t, SetFramePlayType, (int32_t))
    QL_FAKE(int32_t, GetFileType, (int32_t *, int32_t *))
    QL_FAKE(int32_t, RegistPlayInfoMsg, (QL_HWND, uint32_t))
    QL_FAKE(int32_t, RegistPlayInfoCallBack, (intptr_t, FilePlayInfoCallback))
    QL_FAKE(int32_t, OpenSound, ())
    QL_FAKE(int32_t, CloseSound, ())
    QL_FAKE(int32_t, SetVolume, (int32_t))
    QL_FAKE(int32_t, OpenSoundEx, (int32_t))
    QL_FAKE(int32_t, CloseSoundEx, (int32_t))
    QL_FAKE(int32_t, SetVolumeEx, (int32_t, int32_t))
    QL_FAKE(int32_t, PauseLocalSound, (int32_t))
    QL_FAKE(int32_t, GetVideoSize, (int32_t *, int32_t *, int32_t))
    QL_FAKE(int32_t, SetDrawWindowMode, (int32_t))
    int32_t SetDecoderParameter(const DecoderParameterBlock &block) override
    {
        // Logged under the same name the macro would produce.
        m_log.Hit(m_szEngine, "SetDecoderParameter");
        // The block is copied into the log, so a test can check the parameters an export built
        // after the call returns.
        m_log.lastBlock = block;
        return kEngineResult;
    }
    QL_FAKE_VOID(SetFrameCallBack, (void *, FrameInfoCallback))
    QL_FAKE_VOID(SetDrawCallBack, (int32_t, DrawCallback, void *))
    QL_FAKE_VOID(SetBFrameCallBack, (void *, BinaryFrameCallback))
    QL_FAKE(int32_t, SetOsd, (int32_t, const char *, int32_t, int32_t, int32_t))
    QL_FAKE(int32_t, SetOSDString, (const char *))
    QL_FAKE(int32_t, CaptureVideoImage, (int32_t, uint8_t *, int32_t *, int32_t *, int32_t *, int32_t))

private:
    CallLog &m_log;
    const char *m_szEngine = "F";
};

// Stands in for CMulPlay under the tag "M", with the same logging rules as the other two fakes.
class FakeMulPlay : public CMulPlay {
public:
    explicit FakeMulPlay(CallLog &log) : m_log(log) {}
    ~FakeMulPlay() override { m_log.Hit(m_szEngine, "~"); }
    // Signatures differ from FakeFileProce's where CMulPlay's base does: for example,
    // SetFilePlayTimePos takes an extra int32_t and StartPlay takes a pointer.
    QL_FAKE(int32_t, OpenFiles, (const char *, int32_t, int32_t *))
    QL_FAKE(int32_t, Init, (const char *, const char *, int32_t, int32_t, const FolderSearchParameters *))
    QL_FAKE(int32_t, OpenMulFile, ())
    QL_FAKE(int32_t, Close, ())
    QL_FAKE(int32_t, StartPlay, (const QL_HWND *))
    QL_FAKE(int32_t, StopPlay, ())
    QL_FAKE(int32_t, Pause, (int32_t))
    QL_FAKE(int32_t, SetPlayRate, (int32_t, int32_t))
    QL_FAKE(int32_t, SetSpeed, (int32_t))
    QL_FAKE(int32_t, GetPlayRate, (int32_t *, int32_t *))
    QL_FAKE(int32_t, GetFileTimeRange, (PlayTime *, PlayTime *, int32_t *))
    QL_FAKE(int32_t, SetFilePlayTimePos, (const PlayTime &, int32_t))
    QL_FAKE(int32_t, SetFilePlayPos, (int32_t))
    QL_FAKE(int32_t, PlayOneByOne, ())
    QL_FAKE(int32_t, PlayOneByOneBack, ())
    QL_FAKE(int32_t, SetFramePlayType, (int32_t))
    QL_FAKE(int32_t, SetPlayIFrame, (int32_t))
    QL_FAKE(int32_t, CorrectJumpTimeEx, (const PlayTime &, int32_t))
    QL_FAKE(int32_t, PreFile, (int32_t, int32_t))
    QL_FAKE(int32_t, NextFile, (int32_t, int32_t))
    QL_FAKE(int32_t, SetFolderTime, (int32_t))
    QL_FAKE(int32_t, GetChildCount, ())
    QL_FAKE(int32_t, SetbDecodeVideo, (int32_t))
    QL_FAKE(int32_t, SetFileNameParam, (const FolderSearchParameters &))
    QL_FAKE(int32_t, ShowIndexList, (void *, void *, IndexListCallback))
    QL_FAKE(int32_t, SetSelectIndexItem, (int64_t, int32_t))
    QL_FAKE(int32_t, CopySelectToDir, (const char *))
    QL_FAKE(int32_t, GetFilePathByTime, (int64_t, int32_t, char *, size_t))
    QL_FAKE(int32_t, CloseIndexFile, ())
    QL_FAKE(int32_t, RegistFilePlayInfoMsg, (QL_HWND, uint32_t, uint32_t))
    QL_FAKE(int32_t, RegistFolderPlayInfoMsg, (QL_HWND, uint32_t, uint32_t))
    QL_FAKE(int32_t, OpenSoundEx, (int32_t))
    QL_FAKE(int32_t, CloseSoundEx, (int32_t))
    QL_FAKE(int32_t, SetVolumeEx, (int32_t, int32_t))
    QL_FAKE(int32_t, PauseLocalSound, (int32_t))
    QL_FAKE(int32_t, SetEQValue, (float, int32_t))
    QL_FAKE(int32_t, GetEQLevelMeter, (float *, int32_t, int32_t, int32_t))
    QL_FAKE(int32_t, SetDrawWindowMode, (int32_t))
    QL_FAKE(int32_t, SetPicUpturn, (int32_t, int32_t))
    int32_t SetDecoderParameter(const DecoderParameterBlock &block) override
    {
        m_log.Hit(m_szEngine, "SetDecoderParameter");
        // Kept here as in FakeFileProce, so tests see the last block from whichever engine
        // received it.
        m_log.lastBlock = block;
        return kEngineResult;
    }
    // These callback setters only log; the callback passed is neither stored nor called.
    QL_FAKE_VOID(SetFrameCallBack, (void *, FrameInfoCallback))
    QL_FAKE_VOID(SetDrawCallBack, (int32_t, DrawCallback, void *))
    QL_FAKE_VOID(SetBFrameCallBack, (void *, BinaryFrameCallback))
    QL_FAKE(int32_t, SetOSDString, (const char *))
    QL_FAKE(int32_t, CaptureVideoImage, (int32_t, uint8_t *, int32_t *, int32_t *, int32_t *, int32_t))
    QL_FAKE(int32_t, CaptureImage, (int32_t, const char *, int32_t, int32_t, int32_t))

private:
    CallLog &m_log;
    // Tag "M" for every entry this fake logs.
    const char *m_szEngine = "M";
};

#undef QL_FAKE
#undef QL_FAKE_VOID
