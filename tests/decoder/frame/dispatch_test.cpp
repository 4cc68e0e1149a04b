// Every export that takes a decoder handle: null and never-issued handles, the
// engine each export reaches on each kind of handle, the order in which engines
// are asked, and arguments out of range, which reach no engine and return 0.
#include "FakeEngines.h"

#include "QUOLAN_Decoder.h"
#include "frame/Library.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Call = std::function<int32_t(QL_HDECODER)>;

// One line of the dispatch table. All three tests that use the table read expect with Expected or
// ExpectedForAll.
struct Row {
    // Shown by SCOPED_TRACE. It includes the argument when one export has more than one row.
    const char *name;
    // A null call makes the table tests skip the row; that export is checked by its own test.
    Call call;
    // Space-separated, in dispatch order. "E.Op=r": on a handle holding engine E the
    // export calls E's Op and returns r. "E:r": it returns r without calling E.
    // Handles with an engine not listed get 0 and no call.
    const char *expect;
    // On a handle holding all three engines: nullptr = the first token, "-" = 0 and no call.
    const char *all = nullptr;
};

// Shared arguments for the table lambdas, kept at namespace scope so the pointers they pass stay
// valid.
PlayTime g_time{2024, 5, 6, 7, 8, 9, 0, 0};
PlayTime g_start, g_end;
int32_t g_a, g_b, g_c;
uint8_t g_buffer[64];
float g_levels[32];
char g_path[QL_PATH_BUFFER_SIZE];
BmpInfoEntry g_entries[16];
const QL_HWND g_windows[4] = {};
const FolderSearchParameters g_search{};
const DecoderParameterBlock g_block{1, 2};
const uint8_t g_data[16] = {};

// A valid index-list callback, so the in-range QL_ShowIndexList row differs from the out-of-range
// one only by the handle.
int32_t IndexItem(const uint8_t *, void *, void *)
{
    return 1;
}

const std::vector<Row> &InRangeRows()
{
    // Built once and then reused by two tests. Boundary arguments sit at the accepted edges: play
    // rate ±4, stream buffer 51200 and 102400000, frame interval 2 and 20000, volume 0 and 65535,
    // EQ band 0 and 32. OutOfRangeRows uses the next value outward for each.
    static const std::vector<Row> rows = {
        {"QL_GetFileHeadInfo", [](QL_HDECODER h) { return QL_GetFileHeadInfo(h, 1); }, "F.GetFileHeadInfo=7"},
        {"QL_CloseFileDecoder", nullptr, ""}, // own test below
        {"QL_OpenMulFile", [](QL_HDECODER h) { return QL_OpenMulFile(h); }, "M.OpenMulFile=7"},
        // live stream
        {"QL_StartDecode", [](QL_HDECODER h) { return QL_StartDecode(h, 3, nullptr, 0, 1); }, "S.StartDecode=7"},
        {"QL_StopDecode", [](QL_HDECODER h) { return QL_StopDecode(h, 0); }, "S.StopDecode=7"},
        {"QL_OpenStreamSound", [](QL_HDECODER h) { return QL_OpenStreamSound(h, 0); }, "S.OpenSound=7"},
        {"QL_CloseStreamSound", [](QL_HDECODER h) { return QL_CloseStreamSound(h, 0); }, "S.CloseSound=7"},
        {"QL_SetStreamVolume", [](QL_HDECODER h) { return QL_SetStreamVolume(h, 16, 0xFFFFFFFFu); }, "S.SetVolume=7"},
        {"QL_InputDataToDecodeBuffer", [](QL_HDECODER h) { return QL_InputDataToDecodeBuffer(h, g_data, 16); },
         "S.InputData=7"},
        {"QL_InputFrameToDecodeBuffer",
         [](QL_HDECODER h) { return QL_InputFrameToDecodeBuffer(h, QL_TAG_AUDIO, g_data, 16); }, "S.InputFrame=7"},
        {"QL_VOD_GetBufferFrameNum", [](QL_HDECODER h) { return QL_VOD_GetBufferFrameNum(h); },
         "S.GetBufferFrameNum=7"},
        {"QL_SetVodPlayRate", [](QL_HDECODER h) { return QL_SetVodPlayRate(h, 2); }, "S.SetVodPlayRate=7"},
        {"QL_SetDecoderDeviceInfo", [](QL_HDECODER h) { return QL_SetDecoderDeviceInfo(h, "bus 12", 1, 2); },
         "S.SetDeviceInfo=7"},
        {"QL_SetStreamMode 0", [](QL_HDECODER h) { return QL_SetStreamMode(h, 0); }, "S.SetStreamMode=7"},
        {"QL_SetStreamMode 1", [](QL_HDECODER h) { return QL_SetStreamMode(h, 1); }, "S.SetStreamMode=7"},
        {"QL_SetStreamBufferLen 51200", [](QL_HDECODER h) { return QL_SetStreamBufferLen(h, 51200); },
         "S.SetStreamBufferLen=0"},
        {"QL_SetStreamBufferLen 102400000", [](QL_HDECODER h) { return QL_SetStreamBufferLen(h, 102400000); },
         "S.SetStreamBufferLen=0"},
        {"QL_GetSourceBufferRemain", [](QL_HDECODER h) { return QL_GetSourceBufferRemain(h); },
         "S.GetSourceBufferRemain=7"},
        {"QL_ResetSourceBufFlag", [](QL_HDECODER h) { return QL_ResetSourceBufFlag(h); }, "S.ResetSourceBufFlag=7"},
        {"QL_ResetSourceBuffer", [](QL_HDECODER h) { return QL_ResetSourceBuffer(h); }, "S.ResetSourceBuffer=7"},
        {"QL_SetSourceBufCallBack", [](QL_HDECODER h) { return QL_SetSourceBufCallBack(h, 1000, nullptr, h, h); },
         "S.SetSourceBufCallBack=7"},
        {"QL_SetH246DecoderType", [](QL_HDECODER h) { return QL_SetH246DecoderType(h, 3, 1); },
         "S.SetH264DecoderType=7"},
        {"QL_GetExceptionCount", [](QL_HDECODER h) { return QL_GetExceptionCount(h, 3, &g_a); },
         "S.GetExceptionCount=7"},
        {"QL_DrawBMPInfo", [](QL_HDECODER h) { return QL_DrawBMPInfo(h, 3, g_entries, 16); }, "S.DrawBMPInfo=7", "-"},
        // playback control
        {"QL_FileStartPlay", [](QL_HDECODER h) { return QL_FileStartPlay(h, nullptr); }, "F.StartPlay=7"},
        {"QL_FileStartPlayEx", [](QL_HDECODER h) { return QL_FileStartPlayEx(h, nullptr, nullptr, nullptr, nullptr); },
         "F.StartPlayEx=7"},
        {"QL_FileStopPlay", [](QL_HDECODER h) { return QL_FileStopPlay(h); }, "F.StopPlay=7"},
        {"QL_FileStopPlayEx", [](QL_HDECODER h) { return QL_FileStopPlayEx(h); }, "F.StopPlayEx=7"},
        {"QL_MulFileStartPlay", [](QL_HDECODER h) { return QL_MulFileStartPlay(h, g_windows, 4); }, "M.StartPlay=7"},
        {"QL_MulFileStopPlay", [](QL_HDECODER h) { return QL_MulFileStopPlay(h); }, "M.StopPlay=7"},
        {"QL_PausePlay", [](QL_HDECODER h) { return QL_PausePlay(h, 1); }, "F.Pause=1 M.Pause=7"},
        {"QL_SetPlayRate 4", [](QL_HDECODER h) { return QL_SetPlayRate(h, 4, 0); },
         "F.SetPlayRate=7 M.SetPlayRate=7 S.SetPlayRate=7"},
        {"QL_SetPlayRate -4", [](QL_HDECODER h) { return QL_SetPlayRate(h, -4, 1); },
         "F.SetPlayRate=7 M.SetPlayRate=7 S.SetPlayRate=7"},
        {"QL_SetMulFileSpeed", [](QL_HDECODER h) { return QL_SetMulFileSpeed(h, -4); }, "M.SetSpeed=7"},
        {"QL_GetPlayRate", [](QL_HDECODER h) { return QL_GetPlayRate(h, &g_a, &g_b); },
         "F.GetPlayRate=7 M.GetPlayRate=7"},
        {"QL_SetPlayFrameInterval 2", [](QL_HDECODER h) { return QL_SetPlayFrameInterval(h, 2, 0); },
         "F.SetPlayFrameInterval=7"},
        {"QL_SetPlayFrameInterval 20000", [](QL_HDECODER h) { return QL_SetPlayFrameInterval(h, 20000, 0); },
         "F.SetPlayFrameInterval=7"},
        {"QL_GetFileTimeRange", [](QL_HDECODER h) { return QL_GetFileTimeRange(h, &g_start, &g_end, nullptr); },
         "F.GetFileTimeRange=7 M.GetFileTimeRange=7"},
        {"QL_SetFilePlayTimePos", [](QL_HDECODER h) { return QL_SetFilePlayTimePos(h, &g_time, 1); },
         "F.SetFilePlayTimePos=7 M.SetFilePlayTimePos=7"},
        {"QL_SetFilePlayPos", [](QL_HDECODER h) { return QL_SetFilePlayPos(h, 10); },
         "F.SetFilePlayPos=7 M.SetFilePlayPos=7"},
        {"QL_SetFileFramePos", [](QL_HDECODER h) { return QL_SetFileFramePos(h, 10); }, "F.SetFileFramePos=7"},
        {"QL_FilePlayOneByOne", [](QL_HDECODER h) { return QL_FilePlayOneByOne(h); },
         "F.PlayOneByOne=7 M.PlayOneByOne=7"},
        {"QL_FilePlayOneByOneBack", [](QL_HDECODER h) { return QL_FilePlayOneByOneBack(h); },
         "F.PlayOneByOneBack=7 M.PlayOneByOneBack=7"},
        {"QL_SetFramePlayType", [](QL_HDECODER h) { return QL_SetFramePlayType(h, 2); },
         "F.SetFramePlayType=1 M.SetFramePlayType=7"},
        {"QL_SetPlayIFrame", [](QL_HDECODER h) { return QL_SetPlayIFrame(h, 1); }, "M.SetPlayIFrame=1"},
        {"QL_CorrectJumpTimeEx", [](QL_HDECODER h) { return QL_CorrectJumpTimeEx(h, &g_time, 4, 0, 0); },
         "M.CorrectJumpTimeEx=7"},
        {"QL_PreFile", [](QL_HDECODER h) { return QL_PreFile(h, 0, 2000); }, "M.PreFile=1"},
        {"QL_NextFile", [](QL_HDECODER h) { return QL_NextFile(h, 2, 2000); }, "M.NextFile=1"},
        {"QL_SetFolderTime", [](QL_HDECODER h) { return QL_SetFolderTime(h, 30); }, "M.SetFolderTime=7"},
        {"QL_GetChildCount", [](QL_HDECODER h) { return QL_GetChildCount(h); }, "M.GetChildCount=7"},
        {"QL_SetbDecodeVideo", [](QL_HDECODER h) { return QL_SetbDecodeVideo(h, 0); }, "M.SetbDecodeVideo=1"},
        {"QL_SetFileNameParam", [](QL_HDECODER h) { return QL_SetFileNameParam(h, &g_search); },
         "M.SetFileNameParam=7"},
        {"QL_ShowIndexList", [](QL_HDECODER h) { return QL_ShowIndexList(h, h, nullptr, IndexItem); },
         "M.ShowIndexList=7"},
        {"QL_SetSelectIndexItem", [](QL_HDECODER h) { return QL_SetSelectIndexItem(h, 0, 1); },
         "M.SetSelectIndexItem=7"},
        {"QL_CopySelectToDir", [](QL_HDECODER h) { return QL_CopySelectToDir(h, "/tmp/backup"); },
         "M.CopySelectToDir=7"},
        {"QL_GetFilePathByTime", [](QL_HDECODER h) { return QL_GetFilePathByTime(h, 0, 1, g_path); },
         "M.GetFilePathByTime=7"},
        {"QL_CloseIndexFile", [](QL_HDECODER h) { return QL_CloseIndexFile(h); }, "M.CloseIndexFile=7"},
        {"QL_GetFileType", [](QL_HDECODER h) { return QL_GetFileType(h, &g_a, &g_b); }, "F.GetFileType=7"},
        {"QL_RegistFilePlayInfoMsg", [](QL_HDECODER h) { return QL_RegistFilePlayInfoMsg(h, nullptr, 5200, 5201); },
         "F.RegistPlayInfoMsg=1 M.RegistFilePlayInfoMsg=0"},
        {"QL_RegistFilePlayInfoCallBack",
         [](QL_HDECODER h) { return QL_RegistFilePlayInfoCallBack(h, 5, nullptr); }, "F.RegistPlayInfoCallBack=1"},
        {"QL_RegistFolderPlayInfoMsg",
         [](QL_HDECODER h) { return QL_RegistFolderPlayInfoMsg(h, nullptr, 5200, 0); },
         "F.RegistPlayInfoMsg=1 M.RegistFolderPlayInfoMsg=0"},
        // sound, picture, text, capture
        {"QL_OpenFileSound", [](QL_HDECODER h) { return QL_OpenFileSound(h); }, "F.OpenSound=7"},
        {"QL_CloseFileSound", [](QL_HDECODER h) { return QL_CloseFileSound(h); }, "F.CloseSound=7"},
        {"QL_SetFileVolume", [](QL_HDECODER h) { return QL_SetFileVolume(h, 100); }, "F.SetVolume=7"},
        {"QL_OpenFileSoundEx", [](QL_HDECODER h) { return QL_OpenFileSoundEx(h, 2); },
         "F.OpenSoundEx=7 M.OpenSoundEx=7"},
        {"QL_CloseFileSoundEx", [](QL_HDECODER h) { return QL_CloseFileSoundEx(h, 2); },
         "F.CloseSoundEx=7 M.CloseSoundEx=7"},
        {"QL_SetFileVolumeEx 65535", [](QL_HDECODER h) { return QL_SetFileVolumeEx(h, 1, 65535); },
         "F.SetVolumeEx=7 M.SetVolumeEx=7"},
        {"QL_SetFileVolumeEx 0", [](QL_HDECODER h) { return QL_SetFileVolumeEx(h, 1, 0); },
         "F.SetVolumeEx=7 M.SetVolumeEx=7"},
        {"QL_PauseLocalSound", [](QL_HDECODER h) { return QL_PauseLocalSound(h, 1); },
         "F.PauseLocalSound=1 M.PauseLocalSound=1"},
        {"QL_SetEQValue 32", [](QL_HDECODER h) { return QL_SetEQValue(h, 12.0f, 32); }, "M.SetEQValue=7"},
        {"QL_SetEQValue 0", [](QL_HDECODER h) { return QL_SetEQValue(h, -12.0f, 0); }, "M.SetEQValue=7"},
        {"QL_GetEQLevelMeter", [](QL_HDECODER h) { return QL_GetEQLevelMeter(h, g_levels, 31, 3, 0); },
         "M.GetEQLevelMeter=7"},
        {"QL_GetVideoSize", [](QL_HDECODER h) { return QL_GetVideoSize(h, &g_a, &g_b, 0); },
         "S.GetVideoSize=7 F.GetVideoSize=7"},
        {"QL_SetDrawWindowMode", [](QL_HDECODER h) { return QL_SetDrawWindowMode(h, 0); },
         "S.SetDrawWindowMode=7 F.SetDrawWindowMode=7 M.SetDrawWindowMode=7"},
        {"QL_SetPicUpturn", [](QL_HDECODER h) { return QL_SetPicUpturn(h, 3, 1); }, "M.SetPicUpturn=1 F:1 S:1"},
        {"QL_SetDecoderParameter", [](QL_HDECODER h) { return QL_SetDecoderParameter(h, &g_block); },
         "F.SetDecoderParameter=1 M.SetDecoderParameter=7"},
        {"QL_SetFrameCallBack",
         [](QL_HDECODER h) {
             // The setter returns nothing, so the lambda's 0 is the result. The expected "0
             // S.SetFrameCallBack" on a stream handle therefore checks only which engine was
             // called.
             QL_SetFrameCallBack(h, nullptr, nullptr);
             return 0;
         },
         "S.SetFrameCallBack=0 F.SetFrameCallBack=0 M.SetFrameCallBack=0"},
        {"QL_SetDrawCallBack",
         [](QL_HDECODER h) {
             QL_SetDrawCallBack(h, 0, nullptr, nullptr);
             return 0;
         },
         "S.SetDrawCallBack=0 F.SetDrawCallBack=0 M.SetDrawCallBack=0"},
        {"QL_SetBFrameCallBack",
         [](QL_HDECODER h) {
             QL_SetBFrameCallBack(h, nullptr, nullptr);
             return 0;
         },
         "M.SetBFrameCallBack=0 F.SetBFrameCallBack=0 S.SetBFrameCallBack=0"},
        {"QL_SetOsd line 16", [](QL_HDECODER h) { return QL_SetOsd(h, 16, "ABCDEFGHIJKLMNOP", 3, 255, 1); },
         "F.SetOsd=7 S.SetOsd=7"},
        {"QL_SetOsd 16 Chinese characters in UTF-8",
         [](QL_HDECODER h) {
             // Sixteen three-byte UTF-8 sequences make 48 bytes. They are accepted, so the 16
             // limit counts characters and not bytes.
             std::string text;
             for (int i = 0; i < 16; ++i)
                 text += "\xE4\xB8\xAD";
             return QL_SetOsd(h, 0, text.c_str(), 0, 0, 1);
         },
         "F.SetOsd=7 S.SetOsd=7"},
        {"QL_SetOsd disable, null text", [](QL_HDECODER h) { return QL_SetOsd(h, 0, nullptr, 0, 999, 0); },
         "F.SetOsd=7 S.SetOsd=7"},
        {"QL_SetOSDString", [](QL_HDECODER h) { return QL_SetOSDString(h, std::string(1023, 'x').c_str()); },
         "S.SetOSDString=1 F.SetOSDString=1 M.SetOSDString=7"},
        {"QL_CaptureVideoImage",
         [](QL_HDECODER h) { return QL_CaptureVideoImage(h, 0, g_buffer, &g_a, &g_b, &g_c, 1); },
         "S.CaptureVideoImage=7 F.CaptureVideoImage=7 M.CaptureVideoImage=7"},
        {"QL_CaptureImage", [](QL_HDECODER h) { return QL_CaptureImage(h, 0, "/tmp/x.jpg", 80, 15, 0); },
         "M.CaptureImage=1 S.CaptureImage=7", "-"},
    };
    // Returned by reference to the static table, which lives for the whole program.
    return rows;
}

// Arguments outside the ranges the exports name, and required pointers left null.
const std::vector<std::pair<const char *, Call>> &OutOfRangeRows()
{
    // Seventeen characters is one past the 16 accepted by QL_SetOsd. 1024 is one past the 1023
    // accepted by QL_SetOSDString in InRangeRows.
    static const std::string text17(17, 'A');
    static const std::string text1024(1024, 'x');
    // Every row must return 0 and log no engine call, whatever engines the handle holds.
    static const std::vector<std::pair<const char *, Call>> rows = {
        {"QL_SetPlayRate 5", [](QL_HDECODER h) { return QL_SetPlayRate(h, 5, 0); }},
        {"QL_SetPlayRate -5", [](QL_HDECODER h) { return QL_SetPlayRate(h, -5, 0); }},
        {"QL_SetMulFileSpeed 5", [](QL_HDECODER h) { return QL_SetMulFileSpeed(h, 5); }},
        {"QL_SetMulFileSpeed -5", [](QL_HDECODER h) { return QL_SetMulFileSpeed(h, -5); }},
        {"QL_SetPlayFrameInterval 1", [](QL_HDECODER h) { return QL_SetPlayFrameInterval(h, 1, 0); }},
        {"QL_SetPlayFrameInterval 20001", [](QL_HDECODER h) { return QL_SetPlayFrameInterval(h, 20001, 0); }},
        {"QL_SetStreamBufferLen 51199", [](QL_HDECODER h) { return QL_SetStreamBufferLen(h, 51199); }},
        {"QL_SetStreamBufferLen 102400001", [](QL_HDECODER h) { return QL_SetStreamBufferLen(h, 102400001); }},
        {"QL_SetStreamMode 2", [](QL_HDECODER h) { return QL_SetStreamMode(h, 2); }},
        {"QL_SetStreamMode -1", [](QL_HDECODER h) { return QL_SetStreamMode(h, -1); }},
        {"QL_SetStreamVolume channel 17", [](QL_HDECODER h) { return QL_SetStreamVolume(h, 17, 100); }},
        {"QL_SetStreamVolume channel -1", [](QL_HDECODER h) { return QL_SetStreamVolume(h, -1, 100); }},
        {"QL_SetFileVolumeEx 65536", [](QL_HDECODER h) { return QL_SetFileVolumeEx(h, 0, 65536); }},
        {"QL_SetFileVolumeEx -1", [](QL_HDECODER h) { return QL_SetFileVolumeEx(h, 0, -1); }},
        {"QL_SetOsd line 17", [](QL_HDECODER h) { return QL_SetOsd(h, 17, "A", 0, 0, 1); }},
        {"QL_SetOsd line -1", [](QL_HDECODER h) { return QL_SetOsd(h, -1, "A", 0, 0, 1); }},
        {"QL_SetOsd 17 characters", [](QL_HDECODER h) { return QL_SetOsd(h, 0, text17.c_str(), 0, 0, 1); }},
        {"QL_SetOsd 17 Chinese characters in UTF-8",
         [](QL_HDECODER h) {
             // Seventeen three-byte sequences make 51 bytes, one character past the limit.
             std::string text;
             for (int i = 0; i < 17; ++i)
                 text += "\xE4\xB8\xAD";
             return QL_SetOsd(h, 0, text.c_str(), 0, 0, 1);
         }},
        {"QL_SetOsd null text", [](QL_HDECODER h) { return QL_SetOsd(h, 0, nullptr, 0, 0, 1); }},
        {"QL_SetOsd colour 256", [](QL_HDECODER h) { return QL_SetOsd(h, 0, "A", 0, 256, 1); }},
        {"QL_SetOsd colour -1", [](QL_HDECODER h) { return QL_SetOsd(h, 0, "A", 0, -1, 1); }},
        {"QL_SetOSDString 1024", [](QL_HDECODER h) { return QL_SetOSDString(h, text1024.c_str()); }},
        {"QL_SetOSDString null", [](QL_HDECODER h) { return QL_SetOSDString(h, nullptr); }},
        {"QL_SetEQValue band 33", [](QL_HDECODER h) { return QL_SetEQValue(h, 1.0f, 33); }},
        {"QL_SetEQValue band -1", [](QL_HDECODER h) { return QL_SetEQValue(h, 1.0f, -1); }},
        {"QL_GetEQLevelMeter count 32", [](QL_HDECODER h) { return QL_GetEQLevelMeter(h, g_levels, 32, 0, 0); }},
        {"QL_GetEQLevelMeter player 4", [](QL_HDECODER h) { return QL_GetEQLevelMeter(h, g_levels, 10, 4, 0); }},
        {"QL_GetEQLevelMeter player -1", [](QL_HDECODER h) { return QL_GetEQLevelMeter(h, g_levels, 10, -1, 0); }},
        {"QL_GetEQLevelMeter null levels", [](QL_HDECODER h) { return QL_GetEQLevelMeter(h, nullptr, 10, 0, 0); }},
        {"QL_SetPicUpturn channel 4", [](QL_HDECODER h) { return QL_SetPicUpturn(h, 4, 1); }},
        {"QL_SetPicUpturn channel -1", [](QL_HDECODER h) { return QL_SetPicUpturn(h, -1, 1); }},
        {"QL_SetH246DecoderType channel 4", [](QL_HDECODER h) { return QL_SetH246DecoderType(h, 4, 1); }},
        {"QL_GetExceptionCount channel 4", [](QL_HDECODER h) { return QL_GetExceptionCount(h, 4, &g_a); }},
        {"QL_GetExceptionCount null count", [](QL_HDECODER h) { return QL_GetExceptionCount(h, 0, nullptr); }},
        {"QL_DrawBMPInfo channel 4", [](QL_HDECODER h) { return QL_DrawBMPInfo(h, 4, g_entries, 1); }},
        {"QL_DrawBMPInfo count 17", [](QL_HDECODER h) { return QL_DrawBMPInfo(h, 0, g_entries, 17); }},
        {"QL_DrawBMPInfo null entries", [](QL_HDECODER h) { return QL_DrawBMPInfo(h, 0, nullptr, 1); }},
        {"QL_CorrectJumpTimeEx channel 0", [](QL_HDECODER h) { return QL_CorrectJumpTimeEx(h, &g_time, 0, 0, 0); }},
        {"QL_CorrectJumpTimeEx channel 5", [](QL_HDECODER h) { return QL_CorrectJumpTimeEx(h, &g_time, 5, 0, 0); }},
        {"QL_CorrectJumpTimeEx null time", [](QL_HDECODER h) { return QL_CorrectJumpTimeEx(h, nullptr, 1, 0, 0); }},
        {"QL_SetFilePlayTimePos null", [](QL_HDECODER h) { return QL_SetFilePlayTimePos(h, nullptr, 0); }},
        {"QL_GetFileTimeRange null start", [](QL_HDECODER h) { return QL_GetFileTimeRange(h, nullptr, &g_end, nullptr); }},
        {"QL_GetFileTimeRange null end", [](QL_HDECODER h) { return QL_GetFileTimeRange(h, &g_start, nullptr, nullptr); }},
        {"QL_GetPlayRate null", [](QL_HDECODER h) { return QL_GetPlayRate(h, nullptr, &g_b); }},
        {"QL_GetFileType null", [](QL_HDECODER h) { return QL_GetFileType(h, &g_a, nullptr); }},
        {"QL_GetVideoSize null", [](QL_HDECODER h) { return QL_GetVideoSize(h, nullptr, &g_b, 0); }},
        {"QL_SetDecoderParameter null", [](QL_HDECODER h) { return QL_SetDecoderParameter(h, nullptr); }},
        {"QL_MulFileStartPlay null windows", [](QL_HDECODER h) { return QL_MulFileStartPlay(h, nullptr, 4); }},
        {"QL_ShowIndexList null callback", [](QL_HDECODER h) { return QL_ShowIndexList(h, h, nullptr, nullptr); }},
        {"QL_CopySelectToDir null", [](QL_HDECODER h) { return QL_CopySelectToDir(h, nullptr); }},
        {"QL_GetFilePathByTime null", [](QL_HDECODER h) { return QL_GetFilePathByTime(h, 0, 0, nullptr); }},
        {"QL_SetFileNameParam null", [](QL_HDECODER h) { return QL_SetFileNameParam(h, nullptr); }},
        {"QL_SetDecoderDeviceInfo null", [](QL_HDECODER h) { return QL_SetDecoderDeviceInfo(h, nullptr, 0, 0); }},
        {"QL_InputDataToDecodeBuffer null",
         [](QL_HDECODER h) { return QL_InputDataToDecodeBuffer(h, nullptr, 10); }},
        {"QL_InputFrameToDecodeBuffer null",
         [](QL_HDECODER h) { return QL_InputFrameToDecodeBuffer(h, QL_TAG_VIDEO, nullptr, 10); }},
        {"QL_CaptureVideoImage null buffer",
         [](QL_HDECODER h) { return QL_CaptureVideoImage(h, 0, nullptr, &g_a, &g_b, &g_c, 0); }},
        {"QL_CaptureVideoImage null size",
         [](QL_HDECODER h) { return QL_CaptureVideoImage(h, 0, g_buffer, nullptr, &g_b, &g_c, 0); }},
        {"QL_CaptureImage null path", [](QL_HDECODER h) { return QL_CaptureImage(h, 0, nullptr, 80, 15, 0); }},
    };
    // Built once like InRangeRows, so the static strings outlive every call.
    return rows;
}

// Fixture that builds registered handles from fake engines, all of which write to the shared
// m_log. It closes every handle it built when the test ends.
class Dispatch : public ::testing::Test {
protected:
    // A live handle holding the fake engines named by letters F, S, M.
    QL_HDECODER MakeHandle(const std::string &engines)
    {
        // The handle is assembled here directly, so a test can choose exactly which engines it
        // holds.
        auto handle = std::make_unique<CDecoderHanlde>();
        if (engines.find('F') != std::string::npos) {
            // EXPECT rather than ASSERT, so a failed attach still leaves the handle registered and
            // closed in TearDown.
            EXPECT_TRUE(handle->AttachFileProce(std::make_unique<FakeFileProce>(m_log)));
        }
        if (engines.find('S') != std::string::npos) {
            EXPECT_TRUE(handle->AttachDataProc(std::make_unique<FakeDataProc>(m_log)));
        }
        if (engines.find('M') != std::string::npos) {
            EXPECT_TRUE(handle->AttachMulPlay(std::make_unique<FakeMulPlay>(m_log)));
        }
        // Registering the handle returns the value the exports accept. Handles that were never
        // added here must be refused.
        QL_HDECODER h = ql::DecoderHandles().Add(std::move(handle));
        m_vecOpen.push_back(h);
        return h;
    }

    void TearDown() override
    {
        // Closes every handle built, including ones a test already closed; for those,
        // QL_CloseDecoder returns 0.
        for (QL_HDECODER h : m_vecOpen)
            QL_CloseDecoder(h);
    }

    // Calls the export on a fresh handle and returns "result calls...".
    std::string Observe(const Call &call, const std::string &engines)
    {
        // The log is cleared after the handle is built so that only calls made by the export are
        // compared.
        QL_HDECODER h = MakeHandle(engines);
        m_log.calls.clear();
        const int32_t result = call(h);
        // Gives the result first, then each logged call in order. For example, 7 and one call give
        // "7 F.GetFileHeadInfo".
        std::string seen = std::to_string(result);
        for (const std::string &c : m_log.calls)
            seen += " " + c;
        return seen;
    }

    // Shared by every fake engine. It holds the call list and lastBlock, the last parameter block
    // an engine received.
    CallLog m_log;
    // Every handle MakeHandle returned, for TearDown.
    std::vector<QL_HDECODER> m_vecOpen;
};

// "E.Op=r" -> "r E.Op"; "E:r" -> "r"; absent -> "0".
std::string Expected(const Row &row, char engine)
{
    // The first token starting with the engine letter decides; later tokens for the same letter
    // are never reached.
    std::istringstream tokens(row.expect);
    std::string token;
    while (tokens >> token) {
        if (token[0] != engine)
            continue;
        // "F:1" gives "1": the export returns 1 without calling F.
        if (token[1] == ':')
            return token.substr(2);
        const size_t eq = token.find('=');
        // "F.Pause=1": eq is 7, so the result is "1" + " " + "F.Pause" = "1 F.Pause".
        return token.substr(eq + 1) + " " + token.substr(0, eq);
    }
    // An engine missing from the string means 0 and no call.
    return "0";
}

// On a handle holding F, S and M, only the first listed engine answers. That is what checks the
// dispatch order.
std::string ExpectedForAll(const Row &row)
{
    if (row.all && std::string(row.all) == "-")
        return "0";
    // For "F.Pause=1 M.Pause=7" the FSM handle must give "1 F.Pause", and M.Pause must not be
    // called.
    return Expected(row, row.expect[0]);
}

// Each row is observed on four new handles: F, S and M alone, then all three together.
TEST_F(Dispatch, EachExportReachesItsEngineInTheTablesOrder)
{
    for (const Row &row : InRangeRows()) {
        if (!row.call)
            continue;
        SCOPED_TRACE(row.name);
        // Rows like "M.SetPicUpturn=1 F:1 S:1" show that an export can accept a handle but return
        // without reaching the engine.
        for (char engine : {'F', 'S', 'M'})
            EXPECT_EQ(Observe(row.call, std::string(1, engine)), Expected(row, engine)) << "handle " << engine;
        EXPECT_EQ(Observe(row.call, "FSM"), ExpectedForAll(row)) << "handle FSM";
    }
}

TEST_F(Dispatch, NullAndNeverIssuedHandlesGiveZeroAndReachNothing)
{
    // The result is ignored. This registered handle exists only so that a stray lookup through a
    // wrong pointer would reach something and log it.
    MakeHandle("FSM"); // a live handle that must not be reached through a wrong pointer
    // An object the library never handed out; its engines would log any call.
    CDecoderHanlde neverIssued;
    neverIssued.AttachFileProce(std::make_unique<FakeFileProce>(m_log));
    neverIssued.AttachDataProc(std::make_unique<FakeDataProc>(m_log));
    neverIssued.AttachMulPlay(std::make_unique<FakeMulPlay>(m_log));
    for (const Row &row : InRangeRows()) {
        if (!row.call)
            continue;
        SCOPED_TRACE(row.name);
        m_log.calls.clear();
        EXPECT_EQ(row.call(nullptr), 0);
        EXPECT_EQ(row.call(&neverIssued), 0);
        // The log is checked after both calls, so neither the null handle nor the foreign handle
        // may reach an engine.
        EXPECT_TRUE(m_log.calls.empty());
    }
    // The close exports must also refuse both handles. neverIssued's engines are destroyed only
    // when the test ends, after the last check.
    EXPECT_EQ(QL_CloseFileDecoder(nullptr), 0);
    EXPECT_EQ(QL_CloseFileDecoder(&neverIssued), 0);
    EXPECT_EQ(QL_CloseDecoder(nullptr), 0);
    EXPECT_EQ(QL_CloseDecoder(&neverIssued), 0);
    EXPECT_TRUE(m_log.calls.empty());
}

TEST_F(Dispatch, OutOfRangeArgumentsGiveZeroAndReachNoEngine)
{
    for (const auto &row : OutOfRangeRows()) {
        SCOPED_TRACE(row.first);
        // Observe must return exactly "0", meaning a result of 0 and an empty log, for every mix
        // of engines.
        for (const char *engines : {"F", "S", "M", "FSM"})
            EXPECT_EQ(Observe(row.second, engines), "0") << "handle " << engines;
    }
}

// Only F and M are tried because the in-range table gives S no call for QL_SetDecoderParameter.
TEST_F(Dispatch, SkipThresholdAboveFourReachesTheEngineAsZero)
{
    for (const char *engines : {"F", "M"}) {
        QL_HDECODER h = MakeHandle(engines);
        const DecoderParameterBlock high{1, 5};
        // The return value is not checked here. lastBlock shows what the engine received: a
        // SkipFrameThreshold of 5 arrives as 0, while bIsKeepLastFrame passes through unchanged.
        QL_SetDecoderParameter(h, &high);
        EXPECT_EQ(m_log.lastBlock.bIsKeepLastFrame, 1);
        EXPECT_EQ(m_log.lastBlock.SkipFrameThreshold, 0);
        // Four is the highest threshold passed on unchanged.
        const DecoderParameterBlock kept{0, 4};
        QL_SetDecoderParameter(h, &kept);
        EXPECT_EQ(m_log.lastBlock.SkipFrameThreshold, 4);
    }
}

TEST_F(Dispatch, CloseFileDecoderClosesFileAndMultiFileHandlesOnly)
{
    QL_HDECODER stream = MakeHandle("S");
    m_log.calls.clear();
    // A stream-only handle is refused with 0 and no engine call, and stays registered.
    EXPECT_EQ(QL_CloseFileDecoder(stream), 0);
    EXPECT_TRUE(m_log.calls.empty());
    EXPECT_EQ(QL_VOD_GetBufferFrameNum(stream), kEngineResult) << "the stream handle stays open";

    QL_HDECODER file = MakeHandle("F");
    m_log.calls.clear();
    EXPECT_EQ(QL_CloseFileDecoder(file), 1);
    // The file engine is closed first and destroyed after, so the close runs on a live engine.
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"F.Close", "F.~"}));
    // The handle has left the registry, so later exports treat it as one never issued.
    EXPECT_EQ(QL_CloseFileDecoder(file), 0) << "closing twice is harmless";
    EXPECT_EQ(QL_FileStopPlay(file), 0) << "a closed handle is like a null one";

    QL_HDECODER mul = MakeHandle("M");
    m_log.calls.clear();
    EXPECT_EQ(QL_CloseFileDecoder(mul), 1);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"M.Close", "M.~"}));
    // The multi-file handle is already gone, so QL_CloseDecoder returns 0.
    EXPECT_EQ(QL_CloseDecoder(mul), 0);
}

TEST_F(Dispatch, CloseDecoderDeletesAnyHandleOnce)
{
    // The registry count before this test's handle, used to show the handle is removed.
    const size_t before = ql::DecoderHandles().Count();
    QL_HDECODER h = MakeHandle("FSM");
    m_log.calls.clear();
    EXPECT_EQ(QL_CloseDecoder(h), 1);
    // All three engines are destroyed, in the order F, S, M.
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"F.~", "S.~", "M.~"}));
    // A second close returns 0. TearDown's close of the same handle later returns 0 too.
    EXPECT_EQ(QL_CloseDecoder(h), 0);
    EXPECT_EQ(ql::DecoderHandles().Count(), before);
}

} // namespace
