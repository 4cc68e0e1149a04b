// The exports' argument checks and counted start-up, without any device.
#include <gtest/gtest.h>

#include "WireLib.h"

TEST(WireLibApi, ArgumentRanges)
{
    // Accepted range is 300 to 30000 inclusive: each bound passes, and one past either bound is
    // refused.
    EXPECT_EQ(QLN_SetConnectTimeOut(299), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SetConnectTimeOut(30001), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SetConnectTimeOut(300), QLN_OK);
    EXPECT_EQ(QLN_SetConnectTimeOut(30000), QLN_OK);
    EXPECT_EQ(QLN_SetConnectTimeOut(5000), QLN_OK);

    // The accepted pair differs by 200. The refused pairs differ by 4000 and by 199.
    EXPECT_EQ(QLN_SetPortRange(1001, 1201), QLN_OK);
    EXPECT_EQ(QLN_SetPortRange(1000, 5000), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SetPortRange(2000, 2199), QLN_E_INVALID_ARGUMENT);
}

TEST(WireLibApi, HandlesAreChecked)
{
    // null and pointers never handed out are refused before anything happens
    int notADevice = 0;
    for (QLN_HDEVICE h : {static_cast<QLN_HDEVICE>(nullptr), reinterpret_cast<QLN_HDEVICE>(&notADevice)}) {
        EXPECT_EQ(QLN_Close_DeviceEx(h), QLN_E_INVALID_ARGUMENT);
        EXPECT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_E_INVALID_ARGUMENT);
        EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_E_INVALID_ARGUMENT);
        EXPECT_EQ(QLN_SetBinaryCallBackFlag(h, 1), QLN_E_INVALID_ARGUMENT);
        EXPECT_EQ(QLN_SearchDVSRecFile(h, nullptr), QLN_E_INVALID_ARGUMENT);
    }
    // No device with this ID is connected, yet opening yields a handle, and a second open returns
    // that same handle.
    QLN_HDEVICE h = QLN_Open_DeviceEx("EAPI1", 0, 0, 0, 0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QLN_Open_DeviceEx("EAPI1", 0, 0, 0, 0, 0), h); // the same session
    EXPECT_EQ(QLN_Open_DeviceEx(nullptr, 0, 0, 0, 0, 0), nullptr);
    // -1 and 4 are refused as channels; channels 0 to 3 are used elsewhere in these tests.
    for (int channel : {-1, 4}) {
        EXPECT_EQ(QLN_StartRealAV(h, 0, channel, nullptr, 0, 0, 0, 0), QLN_E_INVALID_ARGUMENT);
        EXPECT_EQ(QLN_StartRemotePlayBack(h, nullptr, 0, channel, nullptr, 0, 0, 0, 0), QLN_E_INVALID_ARGUMENT);
        EXPECT_EQ(QLN_StopAVAlarm(h, channel, 1), QLN_E_INVALID_ARGUMENT);
    }
    // a device that never registered has no command link
    EXPECT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_E_NO_COMMAND_LINK);
    // Stopping a stream that was never started is reported as busy, not as a missing link.
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_E_BUSY);
    ControlParams params{};
    // 0 and 15 fail the argument check, while 0x101 passes it and only then fails on the missing
    // command link.
    EXPECT_EQ(QLN_SendCtrlCommond(h, 0, &params), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SendCtrlCommond(h, 15, &params), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SendCtrlCommond(h, 0x101, &params), QLN_E_NO_COMMAND_LINK); // low byte 1
    EXPECT_EQ(QLN_SaveRealData(h, 0, "/tmp/x", 0), QLN_E_NO_STREAM);
    EXPECT_EQ(QLN_StopSaveRealData(h, 0), QLN_E_NOT_SAVING);
    EXPECT_EQ(QLN_OpenStreamSound(h, 0), QLN_E_NO_STREAM);
    EXPECT_EQ(QLN_StopRemoteDownLoad(h, nullptr, 0, 1), QLN_E_BUSY);
    RecordFileEntry entry{};
    // An empty local path is refused.
    EXPECT_EQ(QLN_StartRemoteDownLoad(h, &entry, 0, 0, "", 0, 0), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_Close_DeviceEx(h), QLN_OK);
    // Closing a handle that is already closed still returns QLN_OK.
    EXPECT_EQ(QLN_Close_DeviceEx(h), QLN_OK);
}

TEST(WireLibApi, FileListsAndStartUp)
{
    EXPECT_EQ(QLN_FreeFileList(nullptr), QLN_E_INVALID_ARGUMENT);
    RecordFileEntry *sentinel[1] = {nullptr};
    // Count 0 with a non-null entries array.
    RecordFileList empty{0, 0, sentinel};
    EXPECT_EQ(QLN_FreeFileList(&empty), QLN_OK);
    EXPECT_EQ(empty.entries, sentinel); // count 0: the array is left alone

    EXPECT_EQ(QLN_CleanUp(), QLN_OK); // without a start-up: nothing happens
    // Start-ups are counted: two QLN_StartUp calls take two QLN_CleanUp calls.
    EXPECT_EQ(QLN_StartUp(), QLN_OK);
    EXPECT_EQ(QLN_StartUp(), QLN_OK);
    EXPECT_EQ(QLN_CleanUp(), QLN_OK);
    EXPECT_EQ(QLN_CleanUp(), QLN_OK);
    int32_t stopped = -1;
    // Works with no start-up and no device; the stopped flag comes back as 1.
    EXPECT_EQ(QLN_GetbStopAlarm(0, &stopped), QLN_OK);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(QLN_GetbStopAlarm(0, nullptr), QLN_E_INVALID_ARGUMENT);
    // After the last clean-up nothing is listening.
    EXPECT_EQ(QLN_StopListen(), QLN_E_NOT_LISTENING);
}
