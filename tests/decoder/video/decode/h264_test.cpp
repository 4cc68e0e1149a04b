/*
 * Tests ql::CH264 against generated H.264 clips in which each frame carries its own index as a
 * barcode in the luma plane, so reading the barcode back checks a decoded picture. A clip is
 * written to disk, read into memory and split into access units. Each unit goes to DecodeFrame by
 * offset and length, and the test then reads picture(), GetPacked, the error flag and the error
 * count. Other cases push a corrupted unit through ChannelVideo into a headless window, feed
 * random bytes, sweep picture sizes, and check that Create blocks while another thread holds the
 * shared library lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <random>
#include <thread>

#include <unistd.h>

#include "VideoTestSupport.h"
#include "ql/headless_window.h"
#include "ql/platform.h"
#include "video/decode/CH264.h"
#include "video/display/ChannelVideo.h"

using namespace qltest;

namespace {

// The access units index into bytes by offset and length, so the two must stay together.
struct Clip {
    std::vector<uint8_t> bytes;
    std::vector<AccessUnit> units;
};

// Returns an empty Clip when the clip cannot be generated, so a caller sees the failure through
// its unit-count assertion rather than through a separate flag.
Clip makeClip(const TempDir &dir, const std::string &name, int w, int h, int frames, int gop = 25)
{
    Clip clip;
    const std::string path = dir.file(name);
    if (!makeBarcodeClip(path, w, h, frames, gop))
        return clip;
    clip.bytes = readFile(path);
    clip.units = splitAccessUnits(clip.bytes);
    return clip;
}

}  // namespace

TEST(CH264, EveryFrameOfAMinuteClipDecodesToItsOwnNumber)
{
    TempDir dir;
    // With the default group of 25, 1500 frames hold 60 key frames, which the sum of au.key checks
    // at the end.
    const Clip clip = makeClip(dir, "minute.264", 352, 288, 1500);
    ASSERT_EQ(clip.units.size(), 1500u);
    std::recursive_mutex libraryLock;
    ql::CH264 decoder(libraryLock);
    ASSERT_TRUE(decoder.Create());
    int keys = 0;
    for (size_t i = 0; i < clip.units.size(); ++i) {
        const AccessUnit &au = clip.units[i];
        keys += au.key;
        ASSERT_TRUE(decoder.DecodeFrame(clip.bytes.data() + au.offset, au.length)) << "frame " << i;
        ASSERT_FALSE(decoder.errorFlag()) << "frame " << i;
        const ql::PlanarPicture p = decoder.picture();
        ASSERT_EQ(p.width, 352);
        ASSERT_EQ(p.height, 288);
        // Each picture must carry the barcode of its own index, so a dropped, repeated or
        // reordered frame fails here.
        ASSERT_EQ(readBarcode(p.y, p.strideY, p.width, p.height), static_cast<int>(i));
    }
    EXPECT_EQ(keys, 60);
    EXPECT_EQ(decoder.errorCount(), 0);
}

TEST(CH264, PackedPictureInterleavesThePlanesAsUyvy)
{
    TempDir dir;
    const Clip clip = makeClip(dir, "short.264", 64, 48, 2);
    ASSERT_EQ(clip.units.size(), 2u);
    std::recursive_mutex libraryLock;
    ql::CH264 decoder(libraryLock);
    // Before Create and any decode there is no packed picture.
    EXPECT_EQ(decoder.GetPacked(true), nullptr);
    ASSERT_TRUE(decoder.Create());
    ASSERT_TRUE(decoder.DecodeFrame(clip.bytes.data() + clip.units[0].offset, clip.units[0].length));
    const ql::PlanarPicture p = decoder.picture();
    const uint8_t *uyvy = decoder.GetPacked(true);
    ASSERT_NE(uyvy, nullptr);
    for (int r : {0, 1, 17, 47})
        for (int c : {0, 1, 2, 33, 63}) {
            // A UYVY row of 64 pixels is 128 bytes, and each pixel pair shares four bytes in U Y0
            // V Y1 order. For c = 33 the pair starts at byte 64 of the row and the luma is at
            // offset 3.
            const uint8_t *pair = uyvy + r * 128 + (c & ~1) * 2;
            EXPECT_EQ(pair[(c & 1) ? 3 : 1], p.y[r * p.strideY + c]);
            // Chroma is halved in both directions, so row 17, column 33 reads the chroma planes at
            // row 8, column 16.
            EXPECT_EQ(pair[0], p.u[(r / 2) * p.strideUV + c / 2]);
            EXPECT_EQ(pair[2], p.v[(r / 2) * p.strideUV + c / 2]);
        }
}

TEST(CH264, CorruptedAccessUnitIsCountedAndThePreviousPictureStays)
{
    TempDir dir;
    const Clip clip = makeClip(dir, "corrupt.264", 352, 288, 50);
    ASSERT_EQ(clip.units.size(), 50u);
    std::vector<uint8_t> bytes = clip.bytes;
    // Frame 10: keep the slice header, scramble the slice data.
    const AccessUnit &bad = clip.units[10];
    std::mt19937 random(7);
    // Starting 12 bytes in leaves the start of the unit intact, so only the data after it is
    // scrambled. Seed 7 makes the corruption the same on every run.
    for (size_t i = bad.offset + 12; i < bad.offset + bad.length; ++i)
        bytes[i] = static_cast<uint8_t>(random());

    std::recursive_mutex libraryLock;
    ql::ChannelVideo channel(libraryLock);
    ql::HeadlessWindow window(352, 288, true);
    channel.setWindow(window.handle());
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(channel.showH264(bytes.data() + clip.units[i].offset, clip.units[i].length, clip.units[i].key), 1);
    // Each good unit presents exactly one picture.
    ASSERT_EQ(window.present_count(), 10u);
    EXPECT_EQ(channel.exceptionCount(), 0);

    // libavcodec's complaints go to the library's trace, not to standard error.
    std::fflush(stderr);
    FILE *captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    // A duplicate of descriptor 2 lets standard error be restored afterwards. Meanwhile anything
    // written to standard error goes to the temporary file, whose size is measured once the bad
    // unit has been shown.
    const int savedStderr = dup(2);
    dup2(fileno(captured), 2);
    const int shownBad = channel.showH264(bytes.data() + bad.offset, bad.length, false);
    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    std::fseek(captured, 0, SEEK_END);
    const long written = std::ftell(captured);
    std::fclose(captured);
    EXPECT_EQ(shownBad, 0);
    // The silence on standard error is required only while library tracing is off.
    if (!ql_trace_enabled()) {
        EXPECT_EQ(written, 0) << "messages on standard error";
    }
    EXPECT_GE(channel.exceptionCount(), 1);
    // The bad unit presents nothing, so the count stays at ten.
    EXPECT_EQ(window.present_count(), 10u);
    std::vector<uint8_t> uyvy;
    int w = 0, h = 0;
    ASSERT_TRUE(channel.copyPicture(uyvy, w, h));
    std::vector<uint8_t> luma(size_t(w) * h);
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = uyvy[i * 2 + 1];
    // The held picture is still frame 9, the last one decoded before the corrupt unit.
    EXPECT_EQ(readBarcode(luma.data(), w, w, h), 9);
    EXPECT_EQ(channel.redraw(), 1);  // the last good picture is shown again

    // The next key frame brings the stream back.
    for (int i = 11; i <= 25; ++i)
        channel.showH264(bytes.data() + clip.units[i].offset, clip.units[i].length, clip.units[i].key);
    ASSERT_TRUE(channel.copyPicture(uyvy, w, h));
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = uyvy[i * 2 + 1];
    EXPECT_EQ(readBarcode(luma.data(), w, w, h), 25);
}

TEST(CH264, GarbageAndEmptyInputAreRefusedWithoutAPicture)
{
    std::recursive_mutex libraryLock;
    ql::CH264 decoder(libraryLock);
    // DecodeFrame refuses before Create, here with a null buffer and a nonzero length.
    EXPECT_FALSE(decoder.DecodeFrame(nullptr, 10));  // not created
    ASSERT_TRUE(decoder.Create());
    std::mt19937 random(1);
    std::vector<uint8_t> junk(5000);
    for (auto &b : junk)
        b = static_cast<uint8_t>(random());
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(decoder.DecodeFrame(junk.data(), junk.size()) && !decoder.errorFlag());
    EXPECT_FALSE(decoder.DecodeFrame(junk.data(), 0));
    EXPECT_EQ(decoder.GetPacked(true), nullptr);
    EXPECT_FALSE(decoder.picture().valid());
}

TEST(CH264, PictureSizeFollowsTheStreamUpToTheLargestSupported)
{
    TempDir dir;
    struct Case {
        int w, h;
        bool supported;
    };
    // The last case is expected to raise the error flag and add one to the error count, while
    // DecodeFrame still returns true.
    const Case cases[] = {{352, 288, true}, {704, 576, true}, {1920, 1080, true}, {4096, 2304, true},
                          {176, 144, true}, {4160, 64, false}};
    std::recursive_mutex libraryLock;
    ql::CH264 decoder(libraryLock);
    ASSERT_TRUE(decoder.Create());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The same file name is reused for every size. Each clip is a single frame whose barcode
        // reads 0.
        const Clip clip = makeClip(dir, "size.264", c.w, c.h, 1);
        ASSERT_EQ(clip.units.size(), 1u);
        // Taking the count before each decode keeps errors from earlier cases out of the
        // comparison.
        const int errorsBefore = decoder.errorCount();
        ASSERT_TRUE(decoder.DecodeFrame(clip.bytes.data(), clip.bytes.size()));
        EXPECT_EQ(decoder.errorFlag(), !c.supported);
        if (c.supported) {
            EXPECT_EQ(decoder.width(), c.w);
            EXPECT_EQ(decoder.height(), c.h);
            ASSERT_NE(decoder.GetPacked(true), nullptr);
            const ql::PlanarPicture p = decoder.picture();
            EXPECT_EQ(readBarcode(p.y, p.strideY, p.width, p.height), 0);
        } else {
            EXPECT_EQ(decoder.errorCount(), errorsBefore + 1);
        }
    }
}

TEST(CH264, CreationWaitsForTheLibraryLock)
{
    std::recursive_mutex libraryLock;
    ql::CH264 decoder(libraryLock);
    // The two promises order the threads: the holder signals once it owns the lock, then waits
    // until the test lets it go.
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(libraryLock);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    auto created = std::async(std::launch::async, [&] { return decoder.Create(); });
    // While the other thread holds the lock, Create must still be pending after 200 ms. Once the
    // lock is released, Create must complete and succeed.
    EXPECT_EQ(created.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    release.set_value();
    EXPECT_TRUE(created.get());
    holder.join();
}
