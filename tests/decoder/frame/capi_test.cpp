// The C interface as an application sees it: linked against libQUOLAN_Decoder.so
// with nothing but the public header.
#include "../../TempDir.h"
#include "QUOLAN_Decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Call = std::function<int32_t(QL_HDECODER)>;

// Every export that takes a decoder handle, with arguments that are otherwise valid.
std::vector<std::pair<const char *, Call>> HandleExports()
{
    // The arguments are static so the pointers the lambdas pass stay valid after this function
    // returns. t has fixed fields, while s, e and the other statics start zeroed.
    static PlayTime t{2024, 1, 2, 3, 4, 5, 0, 0}, s, e;
    static int32_t a, b, c;
    static uint8_t buffer[16];
    static float levels[10];
    static char path[QL_PATH_BUFFER_SIZE];
    static BmpInfoEntry entry;
    // The zero-filled constants are valid-looking inputs. The exports must still refuse them
    // because of the handle alone.
    static const QL_HWND windows[4] = {};
    static const FolderSearchParameters search = {};
    static const DecoderParameterBlock block = {1, 2};
    static const uint8_t data[16] = {};
    // A non-null callback, so QL_ShowIndexList is refused for its handle and not for a missing
    // callback.
    auto item = [](const uint8_t *, void *, void *) -> int32_t { return 1; };
    // Each row pairs an export name, used for tracing, with a call that takes only the handle. The
    // three callback setters return nothing, so their lambdas return 0 and only show that the call
    // comes back.
    return {
        {"QL_GetFileHeadInfo", [](QL_HDECODER h) { return QL_GetFileHeadInfo(h, 0); }},
        {"QL_CloseDecoder", [](QL_HDECODER h) { return QL_CloseDecoder(h); }},
        {"QL_CloseFileDecoder", [](QL_HDECODER h) { return QL_CloseFileDecoder(h); }},
        {"QL_OpenMulFile", [](QL_HDECODER h) { return QL_OpenMulFile(h); }},
        {"QL_StartDecode", [](QL_HDECODER h) { return QL_StartDecode(h, 0, nullptr, 0, 0); }},
        {"QL_StopDecode", [](QL_HDECODER h) { return QL_StopDecode(h, 0); }},
        {"QL_OpenStreamSound", [](QL_HDECODER h) { return QL_OpenStreamSound(h, 0); }},
        {"QL_CloseStreamSound", [](QL_HDECODER h) { return QL_CloseStreamSound(h, 0); }},
        {"QL_SetStreamVolume", [](QL_HDECODER h) { return QL_SetStreamVolume(h, 0, 100); }},
        {"QL_InputDataToDecodeBuffer", [](QL_HDECODER h) { return QL_InputDataToDecodeBuffer(h, data, 16); }},
        {"QL_InputFrameToDecodeBuffer",
         [](QL_HDECODER h) { return QL_InputFrameToDecodeBuffer(h, QL_TAG_VIDEO_KEY, data, 16); }},
        {"QL_VOD_GetBufferFrameNum", [](QL_HDECODER h) { return QL_VOD_GetBufferFrameNum(h); }},
        {"QL_SetVodPlayRate", [](QL_HDECODER h) { return QL_SetVodPlayRate(h, 1); }},
        {"QL_SetDecoderDeviceInfo", [](QL_HDECODER h) { return QL_SetDecoderDeviceInfo(h, "dev", 1, 2); }},
        {"QL_SetStreamMode", [](QL_HDECODER h) { return QL_SetStreamMode(h, 1); }},
        {"QL_SetStreamBufferLen", [](QL_HDECODER h) { return QL_SetStreamBufferLen(h, 1048576); }},
        {"QL_GetSourceBufferRemain", [](QL_HDECODER h) { return QL_GetSourceBufferRemain(h); }},
        {"QL_ResetSourceBufFlag", [](QL_HDECODER h) { return QL_ResetSourceBufFlag(h); }},
        {"QL_ResetSourceBuffer", [](QL_HDECODER h) { return QL_ResetSourceBuffer(h); }},
        {"QL_SetSourceBufCallBack", [](QL_HDECODER h) { return QL_SetSourceBufCallBack(h, 10, nullptr, h, h); }},
        {"QL_SetH246DecoderType", [](QL_HDECODER h) { return QL_SetH246DecoderType(h, 0, 1); }},
        {"QL_GetExceptionCount", [](QL_HDECODER h) { return QL_GetExceptionCount(h, 0, &a); }},
        {"QL_DrawBMPInfo", [](QL_HDECODER h) { return QL_DrawBMPInfo(h, 0, &entry, 1); }},
        {"QL_FileStartPlay", [](QL_HDECODER h) { return QL_FileStartPlay(h, nullptr); }},
        {"QL_FileStartPlayEx", [](QL_HDECODER h) { return QL_FileStartPlayEx(h, nullptr, nullptr, nullptr, nullptr); }},
        {"QL_FileStopPlay", [](QL_HDECODER h) { return QL_FileStopPlay(h); }},
        {"QL_FileStopPlayEx", [](QL_HDECODER h) { return QL_FileStopPlayEx(h); }},
        {"QL_MulFileStartPlay", [](QL_HDECODER h) { return QL_MulFileStartPlay(h, windows, 4); }},
        {"QL_MulFileStopPlay", [](QL_HDECODER h) { return QL_MulFileStopPlay(h); }},
        {"QL_PausePlay", [](QL_HDECODER h) { return QL_PausePlay(h, 1); }},
        {"QL_SetPlayRate", [](QL_HDECODER h) { return QL_SetPlayRate(h, 1, 0); }},
        {"QL_SetMulFileSpeed", [](QL_HDECODER h) { return QL_SetMulFileSpeed(h, 1); }},
        {"QL_GetPlayRate", [](QL_HDECODER h) { return QL_GetPlayRate(h, &a, &b); }},
        {"QL_SetPlayFrameInterval", [](QL_HDECODER h) { return QL_SetPlayFrameInterval(h, 40, 0); }},
        {"QL_GetFileTimeRange", [](QL_HDECODER h) { return QL_GetFileTimeRange(h, &s, &e, &a); }},
        {"QL_SetFilePlayTimePos", [](QL_HDECODER h) { return QL_SetFilePlayTimePos(h, &t, 0); }},
        {"QL_SetFilePlayPos", [](QL_HDECODER h) { return QL_SetFilePlayPos(h, 0); }},
        {"QL_SetFileFramePos", [](QL_HDECODER h) { return QL_SetFileFramePos(h, 0); }},
        {"QL_FilePlayOneByOne", [](QL_HDECODER h) { return QL_FilePlayOneByOne(h); }},
        {"QL_FilePlayOneByOneBack", [](QL_HDECODER h) { return QL_FilePlayOneByOneBack(h); }},
        {"QL_SetFramePlayType", [](QL_HDECODER h) { return QL_SetFramePlayType(h, 0); }},
        {"QL_SetPlayIFrame", [](QL_HDECODER h) { return QL_SetPlayIFrame(h, 1); }},
        {"QL_CorrectJumpTimeEx", [](QL_HDECODER h) { return QL_CorrectJumpTimeEx(h, &t, 1, 0, 0); }},
        {"QL_PreFile", [](QL_HDECODER h) { return QL_PreFile(h, 0, 2000); }},
        {"QL_NextFile", [](QL_HDECODER h) { return QL_NextFile(h, 0, 2000); }},
        {"QL_SetFolderTime", [](QL_HDECODER h) { return QL_SetFolderTime(h, 0); }},
        {"QL_GetChildCount", [](QL_HDECODER h) { return QL_GetChildCount(h); }},
        {"QL_SetbDecodeVideo", [](QL_HDECODER h) { return QL_SetbDecodeVideo(h, 1); }},
        {"QL_SetFileNameParam", [](QL_HDECODER h) { return QL_SetFileNameParam(h, &search); }},
        {"QL_ShowIndexList", [item](QL_HDECODER h) { return QL_ShowIndexList(h, nullptr, nullptr, item); }},
        {"QL_SetSelectIndexItem", [](QL_HDECODER h) { return QL_SetSelectIndexItem(h, 0, 1); }},
        {"QL_CopySelectToDir", [](QL_HDECODER h) { return QL_CopySelectToDir(h, "/tmp"); }},
        {"QL_GetFilePathByTime", [](QL_HDECODER h) { return QL_GetFilePathByTime(h, 0, 0, path); }},
        {"QL_CloseIndexFile", [](QL_HDECODER h) { return QL_CloseIndexFile(h); }},
        {"QL_GetFileType", [](QL_HDECODER h) { return QL_GetFileType(h, &a, &b); }},
        {"QL_RegistFilePlayInfoMsg", [](QL_HDECODER h) { return QL_RegistFilePlayInfoMsg(h, nullptr, 1, 0); }},
        {"QL_RegistFilePlayInfoCallBack", [](QL_HDECODER h) { return QL_RegistFilePlayInfoCallBack(h, 0, nullptr); }},
        {"QL_RegistFolderPlayInfoMsg", [](QL_HDECODER h) { return QL_RegistFolderPlayInfoMsg(h, nullptr, 1, 0); }},
        {"QL_OpenFileSound", [](QL_HDECODER h) { return QL_OpenFileSound(h); }},
        {"QL_CloseFileSound", [](QL_HDECODER h) { return QL_CloseFileSound(h); }},
        {"QL_SetFileVolume", [](QL_HDECODER h) { return QL_SetFileVolume(h, 1); }},
        {"QL_OpenFileSoundEx", [](QL_HDECODER h) { return QL_OpenFileSoundEx(h, 0); }},
        {"QL_CloseFileSoundEx", [](QL_HDECODER h) { return QL_CloseFileSoundEx(h, 0); }},
        {"QL_SetFileVolumeEx", [](QL_HDECODER h) { return QL_SetFileVolumeEx(h, 0, 100); }},
        {"QL_PauseLocalSound", [](QL_HDECODER h) { return QL_PauseLocalSound(h, 1); }},
        {"QL_SetEQValue", [](QL_HDECODER h) { return QL_SetEQValue(h, 1.0f, 1); }},
        {"QL_GetEQLevelMeter", [](QL_HDECODER h) { return QL_GetEQLevelMeter(h, levels, 10, 0, 0); }},
        {"QL_GetVideoSize", [](QL_HDECODER h) { return QL_GetVideoSize(h, &a, &b, 0); }},
        {"QL_SetDrawWindowMode", [](QL_HDECODER h) { return QL_SetDrawWindowMode(h, 1); }},
        {"QL_SetPicUpturn", [](QL_HDECODER h) { return QL_SetPicUpturn(h, 0, 1); }},
        {"QL_SetDecoderParameter", [](QL_HDECODER h) { return QL_SetDecoderParameter(h, &block); }},
        {"QL_SetFrameCallBack", [](QL_HDECODER h) { QL_SetFrameCallBack(h, nullptr, nullptr); return 0; }},
        {"QL_SetDrawCallBack", [](QL_HDECODER h) { QL_SetDrawCallBack(h, 0, nullptr, nullptr); return 0; }},
        {"QL_SetBFrameCallBack", [](QL_HDECODER h) { QL_SetBFrameCallBack(h, nullptr, nullptr); return 0; }},
        {"QL_SetOsd", [](QL_HDECODER h) { return QL_SetOsd(h, 0, "12:00", 0, 0, 1); }},
        {"QL_SetOSDString", [](QL_HDECODER h) { return QL_SetOSDString(h, "text"); }},
        {"QL_CaptureVideoImage", [](QL_HDECODER h) { return QL_CaptureVideoImage(h, 0, buffer, &a, &b, &c, 0); }},
        {"QL_CaptureImage", [](QL_HDECODER h) { return QL_CaptureImage(h, 0, "/tmp/x.jpg", 80, 15, 0); }},
    };
}

TEST(CApi, VersionText)
{
    // The exact version text the library reports.
    EXPECT_STREQ(QL_GetDecoderSDKVersion(), "1.00.02C.D");
}

TEST(CApi, EveryHandleExportRefusesNullAndForeignPointers)
{
    // Memory the library never handed out, filled with a pattern a careless
    // dereference would trip over.
    void *foreign = std::malloc(256);
    // Fills the block with 0xA5 so that any field read through this pointer holds the same
    // repeating byte.
    std::memset(foreign, 0xA5, 256);
    for (const auto &row : HandleExports()) {
        // Names the failing export in the gtest output.
        SCOPED_TRACE(row.first);
        // Every export in the table must return 0, first for a null handle and then for memory the
        // library never handed out.
        EXPECT_EQ(row.second(nullptr), 0);
        EXPECT_EQ(row.second(static_cast<QL_HDECODER>(foreign)), 0);
    }
    std::free(foreign);
}

TEST(CApi, LibraryAndStandaloneCalls)
{
    // These exports need no decoder handle. The expected values differ per call:
    // QL_SetAVAnalyCallBack returns 1 even with null arguments, while the others return 0 or null.
    EXPECT_EQ(QL_IsSystemSupport(), 1);
    EXPECT_EQ(QL_SetAlarmTranportInfo(nullptr, nullptr), 0);
    EXPECT_EQ(QL_SetAVAnalyCallBack(nullptr, nullptr), 1);
    EXPECT_EQ(QL_CloseAviHandle(nullptr), 0);
    EXPECT_EQ(QL_StopCreateFileIndex(nullptr), 0);
    EXPECT_EQ(QL_CloseAudioCapture(nullptr), 0);
    EXPECT_EQ(QL_StartCreateFileIndex(nullptr, 1, "/tmp/x", nullptr, 0), nullptr);
    // The buffer holds text beforehand. Only the return value 0 is checked.
    char out[QL_PATH_BUFFER_SIZE] = "stale";
    EXPECT_EQ(QL_CreateIndexFileBySort(nullptr, out), 0);
}

TEST(CApi, RefusedOpensReturnNull)
{
    // Five empty names of QL_FILE_NAME_SIZE bytes each.
    char names[5 * QL_FILE_NAME_SIZE] = {};
    int32_t total = 0;
    // Each refused open is repeated 100 times, so a refusal must keep returning null on every
    // later call.
    for (int round = 0; round < 100; ++round) {
        // Both argument pairs must be refused with null.
        EXPECT_EQ(QL_OpenDecoder(1, 3), nullptr);
        EXPECT_EQ(QL_OpenDecoder(7, 1), nullptr);
        EXPECT_EQ(QL_OpenFileDecoder("/nonexistent.asf", 4), nullptr);
        EXPECT_EQ(QL_OpenMulFileDecoder(names, 5, &total), nullptr);
    }
}

TEST(CApi, ConversionJobsOpenCloseAndRefuse)
{
    TempDir dir;
    const std::string dat = dir.file("rec.dat"), out = dir.file("o.avi");
    // Creates a source file whose content is plain text, so the conversion starts below have a
    // file that exists but is not a recording.
    FILE *f = std::fopen(dat.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a recording", f);
    std::fclose(f);
    for (int round = 0; round < 100; ++round) {
        // Every round needs a new handle, because the handle is closed at the end of the round.
        QL_HAVI avi = QL_OpenAviHandle();
        ASSERT_NE(avi, nullptr);
        int32_t channels = -1;
        // Both starts return 0 and leave channels at -1, showing it is not written on refusal. The
        // second start names a file that does not exist.
        EXPECT_EQ(QL_StartChangeAvi(avi, dat.c_str(), &channels, out.c_str(), nullptr, 0, 0, 1, 1), 0);
        EXPECT_EQ(QL_StartChangeAviEx(avi, "/nonexistent/F102030P3c1K0.asf", &channels, out.c_str(), nullptr, 0, 0,
                                      0, 1, 0),
                  0);
        EXPECT_EQ(channels, -1);
        // Stop returns 0 when no conversion is running.
        EXPECT_EQ(QL_StopChangeAvi(avi), 0);
        // The first close returns 1 and a second close of the same handle returns 0. Stop on the
        // closed handle also returns 0.
        EXPECT_EQ(QL_CloseAviHandle(avi), 1);
        EXPECT_EQ(QL_CloseAviHandle(avi), 0);
        EXPECT_EQ(QL_StopChangeAvi(avi), 0);
    }
    // No refused conversion, across all 100 rounds, may leave the output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CApi, SavesABitmap)
{
    TempDir dir;
    const std::string path = dir.file("p.bmp");
    const uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Twelve bytes are a 2x2 image at 3 bytes per pixel, written through the public header alone.
    EXPECT_EQ(QL_Save2BMPFile(path.c_str(), pixels, 0, 2, 2), 1);
}

} // namespace
