// QL_CaptureImage on multi-file handles: JPEG files at the quality asked for,
// with one channel open and with the channel masks of the player (15) and the
// clip editor (one bit); a path too long for the capture writes nothing.
#include "../../TempDir.h"

#include "MarkWindow.h"

#include "QUOLAN_Decoder.h"
#include "gen/demo_disk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first value of the first quantisation table (the luminance DC step);
// -1 when the file is no JPEG or holds none.
int firstQuantStep(const fs::path &p)
{
    const std::string b = slurp(p);
    if (b.size() < 4 || b.compare(0, 2, "\xFF\xD8") != 0)
        return -1;
    for (size_t i = 2; i + 5 < b.size();) {
        if (static_cast<uint8_t>(b[i]) != 0xFF)
            return -1;
        const uint8_t marker = static_cast<uint8_t>(b[i + 1]);
        const size_t length = static_cast<uint8_t>(b[i + 2]) << 8 | static_cast<uint8_t>(b[i + 3]);
        if (marker == 0xDB)
            return static_cast<uint8_t>(b[i + 5]);
        i += 2 + length;
    }
    return -1;
}

class MulPlayCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        recgen::DemoDiskOptions o;
        o.days = 1;
        o.channels = 4;
        o.minutes = 6.0 / 60;
        o.periodsPerDay = 1;
        o.smallPictures = true;
        o.audio = false;
        s_files = recgen::WriteDemoDisk((s_dir->path() / "disk").string(), o);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Opens the first `count` channel files and plays until every window shows
    // pictures, then pauses.
    QL_HDECODER OpenAndPause(int count)
    {
        std::vector<char> names(static_cast<size_t>(count) * QL_FILE_NAME_SIZE, '\0');
        for (int i = 0; i < count; ++i)
            std::strncpy(names.data() + static_cast<size_t>(i) * QL_FILE_NAME_SIZE,
                         s_files[static_cast<size_t>(i)].path.c_str(), QL_FILE_NAME_SIZE - 1);
        int32_t total = 0;
        QL_HDECODER h = QL_OpenMulFileDecoder(names.data(), count, &total);
        if (!h)
            return nullptr;
        const QL_HWND handles[4] = {windows[0]->handle(), windows[1]->handle(), windows[2]->handle(),
                                    windows[3]->handle()};
        EXPECT_EQ(QL_MulFileStartPlay(h, handles, 0), 1);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(windows[static_cast<size_t>(i)]->waitForPictures(5, 10000));
        EXPECT_EQ(QL_PausePlay(h, 1), 1);
        return h;
    }

    std::array<std::unique_ptr<MarkWindow>, 4> windows{std::make_unique<MarkWindow>(), std::make_unique<MarkWindow>(),
                                                       std::make_unique<MarkWindow>(), std::make_unique<MarkWindow>()};
    TempDir out;
    static TempDir *s_dir;
    static std::vector<recgen::DemoFile> s_files;
};
TempDir *MulPlayCapture::s_dir = nullptr;
std::vector<recgen::DemoFile> MulPlayCapture::s_files;

TEST_F(MulPlayCapture, OneChannelWritesAJpegAtTheQualityAsked)
{
    QL_HDECODER h = OpenAndPause(1);
    ASSERT_NE(h, nullptr);
    // The quality sets the quantisation: libjpeg's luminance DC step 16 scaled
    // by 200 - 2q percent above 50, by 5000 / q below.
    EXPECT_EQ(QL_CaptureImage(h, 0, out.file("q80.jpg").c_str(), 80, 0, 0), 1);
    EXPECT_EQ(firstQuantStep(out.file("q80.jpg")), 6);
    EXPECT_EQ(QL_CaptureImage(h, 0, out.file("q30.jpg").c_str(), 30, 0, 0), 1);
    EXPECT_EQ(firstQuantStep(out.file("q30.jpg")), 27);
    // The player's mask: only the channel with a picture is written, under the
    // name given.
    EXPECT_EQ(QL_CaptureImage(h, 0, out.file("all.jpg").c_str(), 80, 15, 0), 1);
    EXPECT_EQ(firstQuantStep(out.file("all.jpg")), 6);
    for (int n = 2; n <= 4; ++n)
        EXPECT_FALSE(fs::exists(out.file("all_" + std::to_string(n) + ".jpg"))) << n;
    // A mask naming only a channel that is not open writes nothing.
    EXPECT_EQ(QL_CaptureImage(h, 0, out.file("none.jpg").c_str(), 80, 4, 0), 0);
    EXPECT_FALSE(fs::exists(out.file("none.jpg")));
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}

TEST_F(MulPlayCapture, MasksWriteOneJpegPerChannel)
{
    QL_HDECODER h = OpenAndPause(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QL_CaptureImage(h, 0, out.file("shot.jpg").c_str(), 80, 15, 0), 1);
    EXPECT_EQ(firstQuantStep(out.file("shot.jpg")), 6);
    for (int n = 2; n <= 4; ++n)
        EXPECT_EQ(firstQuantStep(out.file("shot_" + std::to_string(n) + ".jpg")), 6) << n;
    EXPECT_FALSE(fs::exists(out.file("shot_1.jpg")));
    // The clip editor's masks: one channel each, under the name given.
    for (int bit = 0; bit < 4; ++bit) {
        const std::string name = "ch" + std::to_string(bit + 1) + ".jpg";
        EXPECT_EQ(QL_CaptureImage(h, 0, out.file(name).c_str(), 50, 1 << bit, 0), 1) << name;
        EXPECT_EQ(firstQuantStep(out.file(name)), 16) << name;
    }
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}

// A path of 512 characters or more is refused whole: nothing is written, also
// not under the first 511 characters of it.
TEST_F(MulPlayCapture, TooLongAPathWritesNothing)
{
    QL_HDECODER h = OpenAndPause(1);
    ASSERT_NE(h, nullptr);
    fs::path folder = fs::path(out.path()) / std::string(200, 'b') / std::string(200, 'c');
    fs::create_directories(folder);
    std::string path = (folder / std::string(100, 'a')).string() + ".jpg";
    ASSERT_GE(path.size(), 512u);
    EXPECT_EQ(QL_CaptureImage(h, 0, path.c_str(), 80, 1, 0), 0);
    EXPECT_TRUE(fs::is_empty(folder));
    // Just short enough: written.
    path = (folder / std::string(511 - folder.string().size() - 5, 'a')).string() + ".jpg";
    ASSERT_EQ(path.size(), 511u);
    EXPECT_EQ(QL_CaptureImage(h, 0, path.c_str(), 80, 1, 0), 1);
    EXPECT_EQ(firstQuantStep(path), 6);
    EXPECT_EQ(QL_CloseFileDecoder(h), 1);
}

} // namespace
