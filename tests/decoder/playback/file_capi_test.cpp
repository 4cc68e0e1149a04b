// File handles through the shared library and its public header, as an
// application uses them. The recording comes from the orx tool's demo disk.
#include "PlayInfoCalls.h"

#include "../recording/asf_fixture.h"
#include "QUOLAN_Decoder.h"
#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The end-of-play test counts window messages carrying this number.
constexpr uint32_t kInfoMsg = 0x0777;

// The recordings are generated once for the whole suite and shared by every test. Files a test
// copies go into the same folder, which teardown removes.
class FileHandles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the folder name keeps two runs of the suite at once from sharing or
        // deleting each other's files.
        s_dir = fs::temp_directory_path() / ("orx_filecapi_" + std::to_string(::getpid()));
        // Both paths are single-quoted for the shell, so a temp folder with spaces still works.
        // Output is discarded, so only the exit status tells of a failure.
        const std::string command = std::string("'") + ORX_TOOL + "' demo '" + s_dir.string() +
                                    "' --days 1 --channels 1 --minutes 0.05 --per-day 1 --small --legacy >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // If several files match an extension, the last one the iterator yields is kept, and
        // directory iteration order is unspecified.
        for (const auto &e : fs::recursive_directory_iterator(s_dir))
            if (e.path().extension() == ".asf")
                s_path = e.path().string();
            else if (e.path().extension() == ".mad")
                s_madPath = e.path().string();
        // Only the .asf recording is required for setup to pass.
        ASSERT_FALSE(s_path.empty());
    }
    // remove_all deletes the generated recordings together with any copies tests wrote into the
    // folder.
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static fs::path s_dir;
    static std::string s_path;
    static std::string s_madPath; // an older recording of the demo disk
};

fs::path FileHandles::s_dir;
std::string FileHandles::s_path;
std::string FileHandles::s_madPath;

} // namespace

// Ten open and close cycles on the same file. After each close, the handle must be refused by both
// close and query calls. A missing file or a null channel pointer makes open return null.
TEST_F(FileHandles, OpenAndCloseRepeatedly)
{
    for (int i = 0; i < 10; ++i) {
        int32_t channels = 1;
        QL_HDECODER h = QL_OpenFileDecoderEx(s_path.c_str(), &channels);
        ASSERT_NE(h, nullptr) << i;
        int32_t type = 0, sub = 0;
        EXPECT_EQ(QL_GetFileType(h, &type, &sub), 1);
        EXPECT_EQ(type, 6);
        EXPECT_EQ(sub, 10);
        EXPECT_EQ(QL_CloseFileDecoder(h), 1);
        EXPECT_EQ(QL_CloseFileDecoder(h), 0) << "closing twice is harmless";
        EXPECT_EQ(QL_GetFileType(h, &type, &sub), 0) << "a closed handle is refused";
    }
    int32_t channels = 1;
    EXPECT_EQ(QL_OpenFileDecoderEx((s_dir / "none.asf").c_str(), &channels), nullptr);
    EXPECT_EQ(QL_OpenFileDecoderEx(s_path.c_str(), nullptr), nullptr);
}

TEST_F(FileHandles, PositionsAndRegistrations)
{
    int32_t channels = 1;
    QL_HDECODER h = QL_OpenFileDecoderEx(s_path.c_str(), &channels);
    ASSERT_NE(h, nullptr);
    PlayTime start{}, end{};
    ASSERT_EQ(QL_GetFileTimeRange(h, &start, &end, nullptr), 1);
    // Play positions -1 and 1000 lie on either side of the accepted 1 and return 0.
    EXPECT_EQ(QL_SetFilePlayPos(h, -1), 0);
    EXPECT_EQ(QL_SetFilePlayPos(h, 1000), 0);
    EXPECT_EQ(QL_SetFilePlayPos(h, 1), 1);
    EXPECT_EQ(QL_SetFileFramePos(h, 5), 0);
    EXPECT_EQ(QL_SetPlayFrameInterval(h, 1, 0), 0);
    EXPECT_EQ(QL_SetPlayRate(h, 5, 0), 0);
    // Pausing succeeds on a handle that is not playing, while stopping it does not.
    EXPECT_EQ(QL_PausePlay(h, 1), 1);
    EXPECT_EQ(QL_FileStopPlay(h), 0) << "not playing";
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}

TEST_F(FileHandles, PlaysToTheEndReportedOnceToWindowAndCallback)
{
    int32_t channels = 1;
    QL_HDECODER h = QL_OpenFileDecoderEx(s_path.c_str(), &channels);
    ASSERT_NE(h, nullptr);
    ql::HeadlessWindow window(352, 288);
    PlayInfoCalls calls;
    EXPECT_EQ(QL_RegistFilePlayInfoMsg(h, window.handle(), kInfoMsg, 0), 1);
    EXPECT_EQ(QL_RegistFilePlayInfoCallBack(h, calls.user(), &PlayInfoCalls::Fn), 1);
    DecoderParameterBlock block{0, 0};
    EXPECT_EQ(QL_SetDecoderParameter(h, &block), 1);
    // A second start on a handle already playing returns 0.
    ASSERT_EQ(QL_FileStartPlay(h, window.handle()), 1);
    EXPECT_EQ(QL_FileStartPlay(h, window.handle()), 0);
    ql::PostedMessage end{};
    // Waits up to 20 s for the end-of-play message and keeps its parameters to compare with what
    // the callback received.
    ASSERT_TRUE(window.wait_for_message(kInfoMsg, 20000, &end));
    EXPECT_TRUE(window.has_picture());
    // The 200 ms wait gives a duplicate end report time to arrive before messages and calls are
    // counted.
    usleep(200000);
    int ends = 0;
    for (const auto &m : window.messages())
        ends += m.msg == kInfoMsg;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(calls.calls, 1);
    EXPECT_EQ(calls.wparam, end.wparam);
    EXPECT_EQ(calls.lparam, end.lparam);
    EXPECT_NE(end.lparam, 0);
    int32_t w = 0, hgt = 0;
    EXPECT_EQ(QL_GetVideoSize(h, &w, &hgt, 0), 1);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(hgt, 288);
    EXPECT_EQ(QL_FileStopPlay(h), 1);
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}

// Closes the handle from inside a callback the library makes on the handle's
// own thread, as applications do on the end of a file.
struct CloseFromCallback {
    QL_HDECODER handle = nullptr;
    // Starts at -1 so the polling loop can tell "not closed yet" apart from a close that returned
    // 0.
    std::atomic<int> result{-1};
    // Counts every callback, including any that arrive after the handle is closed.
    std::atomic<int> calls{0};
    void Close()
    {
        // Only the first callback closes the handle, and the test expects no second one.
        if (calls++ == 0)
            result = QL_CloseFileDecoder(handle);
    }
    // user is this object's address, passed as intptr_t when the end callback is registered.
    static void OnEnd(intptr_t user, intptr_t, intptr_t) { reinterpret_cast<CloseFromCallback *>(user)->Close(); }
    static void OnFrame(void *user, const void *, const char *, uint32_t, uint32_t)
    {
        static_cast<CloseFromCallback *>(user)->Close();
    }
};

TEST_F(FileHandles, ClosingFromItsOwnCallbacksIsSafe)
{
    // Runs once closing from the end report and once closing from the frame callback.
    for (const bool onEnd : {true, false}) {
        int32_t channels = 1;
        CloseFromCallback closer;
        closer.handle = QL_OpenFileDecoderEx(s_path.c_str(), &channels);
        ASSERT_NE(closer.handle, nullptr);
        ql::HeadlessWindow window(352, 288);
        if (onEnd)
            QL_RegistFilePlayInfoCallBack(closer.handle, reinterpret_cast<intptr_t>(&closer), &CloseFromCallback::OnEnd);
        else
            QL_SetFrameCallBack(closer.handle, &closer, &CloseFromCallback::OnFrame);
        ASSERT_EQ(QL_FileStartPlay(closer.handle, window.handle()), 1);
        // Polls every 50 ms for at most 400 rounds (20 s) until a close result is stored.
        for (int i = 0; i < 400 && closer.result < 0; ++i)
            usleep(50000);
        EXPECT_EQ(closer.result, 1) << (onEnd ? "end report" : "frame callback");
        int32_t type = 0, sub = 0;
        EXPECT_EQ(QL_GetFileType(closer.handle, &type, &sub), 0) << "the handle is gone";
        EXPECT_EQ(QL_CloseFileDecoder(closer.handle), 0);
        usleep(300000); // the engine is torn down on another thread meanwhile
        EXPECT_EQ(closer.calls, 1);
    }
}

TEST_F(FileHandles, OlderTypeRefusesSlowRatesWithTheFlag)
{
    // An older ".mad" recording renamed to a name that gives 30 frames a second.
    const fs::path old = s_dir / OlderMadName();
    fs::copy_file(s_madPath, old, fs::copy_options::overwrite_existing);
    QL_HDECODER h = QL_OpenFileDecoder(old.c_str(), 0);
    ASSERT_NE(h, nullptr);
    // With the flag set, rate -1 is refused for this older type. Without the flag it is accepted.
    EXPECT_EQ(QL_SetPlayRate(h, -1, 1), 0);
    EXPECT_EQ(QL_SetPlayRate(h, -1, 0), 1);
    // Both start at 9, so the checks fail if the getter leaves them unwritten.
    int32_t rate = 9, flag = 9;
    EXPECT_EQ(QL_GetPlayRate(h, &rate, &flag), 1);
    EXPECT_EQ(rate, -1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}
