// A generated recording read as MediaFrames and pushed as the network library
// pushes a live stream: each frame's 16-byte header, then its payload, into a
// type 6 decoder started on a headless window. Its own program, so the SDL disk
// audio driver is chosen before audio starts in this process.
#include "../../TempDir.h"
#include "StreamTestSupport.h"

#include "QUOLAN_Decoder.h"
#include "gen/demo_disk.h"
#include "gen/frame_pattern.h"
#include "gen/recording_writer.h"
#include "recording/CQLAsfFile.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using qltest::WaitFor;

namespace {

struct Shown {
    std::mutex lock;
    std::vector<int64_t> frames; // frame number of each drawn picture, -1 when unreadable
    static void Draw(const QL_DRAW_CONTEXT *dc, void *user)
    {
        auto *self = static_cast<Shown *>(user);
        const qltest::Bytes luma = qltest::DrawnLuma(dc);
        recgen::FrameMark mark;
        const bool ok = dc->format == QL_DRAW_FMT_UYVY &&
                        recgen::ReadFrameMark(luma.data(), dc->width, dc->height, dc->width, &mark);
        std::lock_guard<std::mutex> guard(self->lock);
        self->frames.push_back(ok ? static_cast<int64_t>(mark.frame) : -1);
    }
};

struct Side {
    std::atomic<int> records{0};
    std::atomic<int> wrongChannel{0};
    static void Callback(void *user, const uint8_t *, uint32_t length, int32_t channel)
    {
        auto *self = static_cast<Side *>(user);
        if (channel != 9 || length == 0)
            ++self->wrongChannel;
        ++self->records;
    }
};

} // namespace

TEST(RecordingPush, GeneratedRecordingIsShownInOrderAtItsPaceWithSideDataAndSound)
{
    TempDir tmp;
    const std::string dir = tmp.path().string();
    const std::string played = dir + "/played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);

    recgen::RecordingPlan plan;
    plan.path = dir + "/" + recgen::RecordingFileName(12, 0, 0, 1, 1);
    plan.durationSeconds = 3;
    plan.startUnixSeconds = 1767268800; // 2026-01-01 12:00:00
    const recgen::RecordingStats stats = recgen::WriteRecording(plan);
    ASSERT_GE(stats.videoFrames, 70u);
    ASSERT_GT(stats.audioFrames, 0u);
    ASSERT_GT(stats.sideDataFrames, 0u);

    CQLAsfFile reader;
    int channels = 1;
    ASSERT_EQ(reader.Open(plan.path.c_str(), &channels, nullptr), 1);

    ql::HeadlessWindow window(352, 288, true);
    QL_HDECODER h = QL_OpenDecoder(6, 12);
    ASSERT_NE(h, nullptr);
    Shown shown;
    Side side;
    QL_SetDrawCallBack(h, 0, &Shown::Draw, &shown);
    QL_SetBFrameCallBack(h, &side, &Side::Callback);
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 1), 1);
    ASSERT_EQ(QL_OpenStreamSound(h, 0), 1);

    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    int length = 0;
    uint32_t video = 0;
    while (reader.ReadFrame(buffer.data(), buffer.size(), &length) == 1) {
        ASSERT_GE(length, 16);
        const uint32_t tag = buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
        if (tag == QL_TAG_VIDEO_KEY || tag == QL_TAG_VIDEO)
            ++video;
        ASSERT_EQ(QL_InputDataToDecodeBuffer(h, buffer.data(), 16), 1);
        ASSERT_EQ(QL_InputDataToDecodeBuffer(h, buffer.data() + 16, static_cast<uint32_t>(length - 16)), 1);
    }
    ASSERT_EQ(video, stats.videoFrames);
    // The last frame is released by the next frame's bytes.
    const uint8_t tail[64] = {};
    uint8_t header[16] = {'0', '1', 'd', 'c', 72, 0, 0, 0};
    QL_InputDataToDecodeBuffer(h, header, 16);
    QL_InputDataToDecodeBuffer(h, tail, 64);

    ASSERT_TRUE(WaitFor([&] { return window.present_count() >= video; }, 30000));
    // Every picture in order, each once.
    {
        std::lock_guard<std::mutex> guard(shown.lock);
        ASSERT_GE(shown.frames.size(), video);
        for (uint32_t i = 0; i < video; ++i)
            ASSERT_EQ(shown.frames[i], static_cast<int64_t>(i)) << "picture " << i;
    }
    // At the pace of the stamps (25 fps, no catch-up): never faster than 40 ms a picture.
    const std::vector<int64_t> times = window.present_times_us();
    ASSERT_GE(times.size(), video);
    const double meanGap = static_cast<double>(times[video - 1] - times[0]) / (video - 1);
    EXPECT_GE(meanGap, 0.9 * 40000);
    // Side data reaches the binary-frame callback and is never drawn.
    EXPECT_EQ(side.records, static_cast<int>(stats.sideDataFrames));
    EXPECT_EQ(side.wrongChannel, 0);
    EXPECT_EQ(window.present_count(), video);
    // The sound reaches the wave-out device as 16-bit PCM.
    auto loud = [&] {
        FILE *f = std::fopen(played.c_str(), "rb");
        if (!f)
            return 0;
        int n = 0;
        int16_t s;
        while (std::fread(&s, 2, 1, f) == 1)
            n += s > 2000 || s < -2000;
        std::fclose(f);
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return loud() > 2000; }, 10000));

    EXPECT_EQ(QL_CloseStreamSound(h, 0), 1);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}
