// Files written by the ffmpeg program are read exactly as ffprobe reads them:
// same frames in the same order, key flags, times and bytes.
#include <gtest/gtest.h>

#include <map>

#include "asf_test_util.h"

using namespace asftest;

namespace {

struct Clip {
    const char *name;
    std::string args; // everything between the inputs and the output name
    bool audio;
};

class FfmpegClip : public ::testing::TestWithParam<Clip> {
protected:
    void SetUp() override
    {
        // A skip inside SetUp stops the test body from running, so machines without ffmpeg report
        // skips, not failures.
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
        // Each clip is made once and shared by the tests of its parameter.
        static TempDir clips;
        // The map and the folder are static, so they live until the program exits. A clip that
        // failed to be made keeps an empty entry and is tried again by the next test.
        static std::map<std::string, std::string> made;
        std::string &p = made[GetParam().name];
        if (p.empty()) p = makeClip(clips, GetParam().name, GetParam().args, GetParam().audio);
        path = p;
        ASSERT_FALSE(path.empty());
    }
    // A per-test folder for files a single test writes, apart from the shared clips.
    TempDir dir;
    std::string path;
};

// A stream that is neither the video nor the audio stream is named "data", matching the type names
// that ffprobe prints.
std::string typeOf(const ASF_FILE_INFO &info, int stream)
{
    if (stream == info.video_stream) return "video";
    if (stream == info.audio_stream) return "audio";
    return "data";
}

TEST_P(FfmpegClip, FramesMatchProbe)
{
    ASF_READER r = nullptr;
    ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
    ASF_FILE_INFO info;
    ASSERT_EQ(ASF_ReadFileInfo(r, &info), ASF_OK);
    EXPECT_GT(info.video_stream, 0);
    EXPECT_EQ(info.audio_stream > 0, GetParam().audio);
    EXPECT_EQ(info.binary_stream, -1);
    EXPECT_EQ(info.video.width, 176u);
    EXPECT_EQ(info.video.height, 144u);
    EXPECT_EQ(info.video.fourcc, 0x34363248u);
    EXPECT_GT(info.video.codec_data_size, 8);
    if (GetParam().audio) {
        EXPECT_EQ(info.audio.format_tag, 0x45);
        EXPECT_EQ(info.audio.samples_per_second, 8000u);
        EXPECT_EQ(info.audio.channels, 1);
    }
    const auto frames = readAll(r);
    ASF_DestroyReader(r);

    // ffprobe hands out frames of different streams in its own order; each
    // stream's sequence must be the same.
    std::map<std::string, std::vector<ProbePacket>> probe;
    // Packets are grouped by type, so the comparison below is per stream and ignores how the two
    // readers interleave streams.
    for (const auto &p : probePackets(path)) probe[p.type].push_back(p);
    std::map<std::string, std::vector<const FrameRecord *>> ours;
    // The largest time over all frames, not the time of the last frame read.
    int64_t lastTime = 0;
    for (const auto &f : frames) {
        ours[typeOf(info, f.stream)].push_back(&f);
        lastTime = std::max(lastTime, f.timeMs);
    }
    // Only types that actually have packets appear, so a clip with audio gives two groups and a
    // video-only clip gives one.
    ASSERT_EQ(probe.size(), GetParam().audio ? 2u : 1u);
    ASSERT_EQ(ours.size(), probe.size());
    for (const auto &[type, packets] : probe) {
        SCOPED_TRACE(type);
        const auto &mine = ours[type];
        ASSERT_EQ(mine.size(), packets.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE(i);
            // The dts column is compared directly against time_ms, so both must count in the same
            // milliseconds.
            EXPECT_EQ(mine[i]->timeMs, packets[i].timeMs);
            if (type == "video") {
                EXPECT_EQ(mine[i]->key, packets[i].key);
            }
            EXPECT_EQ(mine[i]->data.size(), packets[i].size);
            // Comparing checksums checks the payload bytes without keeping ffprobe's copy of them.
            EXPECT_EQ(adler32(mine[i]->data.data(), mine[i]->data.size()), packets[i].adler);
        }
    }
    EXPECT_EQ(info.first_time_ms, frames.front().timeMs);
    // The stated end time is in whole seconds, so the frame time is truncated. A last frame at
    // 3960 ms must be reported as 0 h 0 min 3 s.
    EXPECT_EQ(info.last_hour * 3600 + info.last_minute * 60 + info.last_second, lastTime / 1000);
}

TEST_P(FfmpegClip, VideoPayloadsAreTheElementaryStream)
{
    // The raw H.264 stream ffmpeg extracts is the video payloads back to back,
    // start codes (3- or 4-byte) included.
    const std::string es = dir.file("video.h264");
    // Stream copy to the raw h264 format writes the video payloads unchanged, which the loop below
    // rebuilds by joining our frames.
    ASSERT_TRUE(run("ffmpeg -v error -y -i '" + path + "' -map 0:v -c:v copy -f h264 '" + es + "'"));
    const auto expected = readBytes(es);
    ASF_READER r = nullptr;
    ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
    ASF_FILE_INFO info;
    ASF_ReadFileInfo(r, &info);
    std::vector<uint8_t> joined;
    for (const auto &f : readAll(r)) {
        if (f.stream != info.video_stream) continue;
        // At least four bytes are required so that the 4-byte start code test never reads past the
        // frame.
        ASSERT_GE(f.data.size(), 4u);
        EXPECT_TRUE((f.data[0] == 0 && f.data[1] == 0 && f.data[2] == 1) ||
                    (f.data[0] == 0 && f.data[1] == 0 && f.data[2] == 0 && f.data[3] == 1));
        joined.insert(joined.end(), f.data.begin(), f.data.end());
    }
    ASF_DestroyReader(r);
    EXPECT_EQ(joined.size(), expected.size());
    EXPECT_TRUE(joined == expected);
}

TEST_P(FfmpegClip, SeekLandsOnTheKeyFrameAtOrBefore)
{
    const auto probe = probePackets(path);
    std::vector<int64_t> keys;
    for (const auto &p : probe)
        if (p.type == "video" && p.key) keys.push_back(p.timeMs);
    ASSERT_GE(keys.size(), 3u);

    ASF_READER r = nullptr;
    ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
    ASF_FILE_INFO info;
    ASF_ReadFileInfo(r, &info);
    for (int64_t t : {int64_t(1), int64_t(999), int64_t(1000), int64_t(1500), int64_t(2040), int64_t(3960)}) {
        SCOPED_TRACE(t);
        ASSERT_EQ(ASF_SeekFrame(r, t), ASF_OK);
        // Keys come in ascending probe order, so the loop leaves the last key at or before t. With
        // keys at 0, 1000, 2000 and 3000: t = 999 gives 0, t = 1500 gives 1000, and t = 3960 gives
        // 3000.
        int64_t expect = keys.front();
        for (int64_t k : keys)
            if (k <= t) expect = k;
        ASF_FRAME f;
        ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
        // Audio frames can come first after a seek; they are freed until the first video frame
        // appears.
        while (f.stream_number != info.video_stream) {
            ASF_FreeFrame(r, &f);
            ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
        }
        EXPECT_EQ(f.time_ms, expect);
        EXPECT_EQ(f.key_frame, 1);
        ASF_FreeFrame(r, &f);
    }
    // Targets past the end of the 4-second clip, or below zero, are refused rather than clamped.
    EXPECT_EQ(ASF_SeekFrame(r, 60000), ASF_E_RANGE);
    EXPECT_EQ(ASF_SeekFrame(r, -1), ASF_E_RANGE);

    // From the end, stepping back visits every key frame in reverse, then ends.
    ASSERT_EQ(ASF_SeekToEnd(r), ASF_OK);
    ASF_FRAME f;
    // After SeekToEnd nothing is left to read, and stepping back starts from the last key frame.
    EXPECT_EQ(ASF_ReadFrame(r, &f), ASF_END);
    // The post-decrement counts i from keys.size() - 1 down to 0 without an unsigned underflow.
    for (size_t i = keys.size(); i-- > 0;) {
        ASSERT_EQ(ASF_StepKeyFrame(r, &f, -1), ASF_OK) << i;
        EXPECT_EQ(f.time_ms, keys[i]);
        EXPECT_EQ(f.key_frame, 1);
        EXPECT_EQ(f.stream_number, info.video_stream);
        ASF_FreeFrame(r, &f);
    }
    // Stepping back from the first key frame has nowhere to go.
    EXPECT_EQ(ASF_StepKeyFrame(r, &f, -1), ASF_END);
    // And forward again from the first.
    for (size_t i = 1; i < keys.size(); ++i) {
        ASSERT_EQ(ASF_StepKeyFrame(r, &f, 1), ASF_OK) << i;
        EXPECT_EQ(f.time_ms, keys[i]);
        ASF_FreeFrame(r, &f);
    }
    EXPECT_EQ(ASF_StepKeyFrame(r, &f, 1), ASF_END);
    ASF_DestroyReader(r);
}

// With -bf 0 the encoder makes no B-frames; the bframes clip keeps the encoder's default. A packet
// size of 800 bytes makes larger frames span several packets.
INSTANTIATE_TEST_SUITE_P(
    Clips, FfmpegClip,
    ::testing::Values(Clip{"g726_16k", "-bf 0 -c:a g726 -ar 8000 -ac 1 -b:a 16k", true},
                      Clip{"g726_32k_bframes", "-c:a g726 -ar 8000 -ac 1 -b:a 32k", true},
                      Clip{"video_only", "-bf 0 -an", false},
                      Clip{"small_packets", "-bf 0 -c:a g726 -ar 8000 -ac 1 -b:a 16k -packet_size 800", true}),
    [](const ::testing::TestParamInfo<Clip> &i) { return std::string(i.param.name); });

} // namespace
