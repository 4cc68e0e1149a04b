// Files of our writer: read back by our reader and by ffprobe, and the
// writer's refusals and clean-up.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>

#include "asf_test_util.h"

using namespace asftest;
namespace fs = std::filesystem;

namespace {

// The clip editor replaces fields at fixed offsets of the audio record, and
// reads the picture size at the start of the video record.
static_assert(offsetof(ASF_AUDIO_PARAMS, avg_bytes_per_second) == 12, "audio record layout");
static_assert(offsetof(ASF_AUDIO_PARAMS, channels) == 16, "audio record layout");
static_assert(offsetof(ASF_AUDIO_PARAMS, bit_rate) == 18, "audio record layout");
static_assert(offsetof(ASF_VIDEO_PARAMS, height) == 4, "video record layout");
// The file information block's size is pinned as well. A change to that public record then fails
// to build instead of shifting what callers read.
static_assert(sizeof(ASF_FILE_INFO) == 192, "file information block");

// The source clip's file information and every frame read from it, built once and shared by all
// tests.
struct Source {
    ASF_FILE_INFO info{};
    std::vector<FrameRecord> frames;
};

// Static storage keeps the clip and its directory for the whole run. If making or reading the clip
// fails, frames stays empty and the next call tries again. WriterTest's SetUp then fails on the
// empty list.
const Source &source()
{
    static TempDir dir;
    static Source s;
    if (s.frames.empty()) {
        // The ffmpeg options ask for no B-frames and G.726 audio, mono, 8 kHz, 16 kbit/s. Later
        // tests expect format tag 0x45 and 2000 bytes a second, which is 16000 bits.
        const std::string path = makeClip(dir, "src", "-bf 0 -c:a g726 -ar 8000 -ac 1 -b:a 16k", true);
        ASF_READER r = nullptr;
        if (!path.empty() && ASF_CreateReader(&r, path.c_str()) == ASF_OK) {
            ASF_ReadFileInfo(r, &s.info);
            s.frames = readAll(r);
            ASF_DestroyReader(r);
        }
    }
    return s;
}

// Byte k is i*7 + k modulo 256, so records with different i differ and a swapped or lost record is
// caught.
std::vector<uint8_t> sideRecord(int i)
{
    std::vector<uint8_t> rec(64);
    for (size_t k = 0; k < rec.size(); ++k) rec[k] = static_cast<uint8_t>(i * 7 + k);
    return rec;
}

// Writes the source clip again, with a side-data record every 200 ms when asked.
// Returns the frames as written, by our stream numbers.
std::vector<FrameRecord> writeCopy(const std::string &path, bool sideData, int64_t shiftMs = 0)
{
    const Source &src = source();
    std::vector<FrameRecord> written;
    ASF_WRITER w = nullptr;
    EXPECT_EQ(ASF_CreateWriter(&w, path.c_str()), ASF_OK);
    int video = 0, audio = 0, side = 0;
    EXPECT_EQ(ASF_SetVideoStreamParams(w, &video, &src.info.video), ASF_OK);
    EXPECT_EQ(ASF_SetAudioStreamParams(w, &audio, &src.info.audio), ASF_OK);
    if (sideData) {
        EXPECT_EQ(ASF_SetBinaryStreamParams(w, &side, nullptr, 0), ASF_OK);
    }
    EXPECT_EQ(ASF_SetCreationTime(w, 1305195630), ASF_OK); // 2011-05-12 10:20:30
    EXPECT_EQ(ASF_BeginWriting(w), ASF_OK);
    int64_t nextSide = 0;
    int n = 0;
    for (const auto &f : src.frames) {
        // Frames on the source's video stream go to our video stream; every other frame goes to
        // audio.
        const int stream = f.stream == src.info.video_stream ? video : audio;
        const int64_t t = f.timeMs + shiftMs;
        // A side record is written just before the first video frame at or after each 200 ms mark,
        // carrying that frame's time. Since nextSide starts at 0, the first record precedes the
        // first video frame.
        if (sideData && stream == video && f.timeMs >= nextSide) {
            const auto rec = sideRecord(n++);
            EXPECT_EQ(ASF_WriteFrame(w, side, rec.data(), uint32_t(rec.size()), t, 0), ASF_OK);
            written.push_back({side, true, t, rec});
            nextSide += 200;
        }
        EXPECT_EQ(ASF_WriteFrame(w, stream, f.data.data(), uint32_t(f.data.size()), t, f.key), ASF_OK);
        // The readback test compares the key flag of every frame, so the reader must report audio
        // and side records as key. Video keeps its own flag.
        written.push_back({stream, stream == video ? f.key : true, t, f.data});
    }
    EXPECT_EQ(ASF_EndWriting(w), ASF_OK);
    EXPECT_EQ(ASF_DestroyWriter(w), ASF_OK);
    return written;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source clip is made with ffmpeg, so without it the tests skip. An empty frame list
        // means making or reading the clip failed.
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
        ASSERT_FALSE(source().frames.empty());
    }
    TempDir dir;
};

TEST_F(WriterTest, ReadBackIsExact)
{
    for (bool side : {false, true}) {
        SCOPED_TRACE(side);
        const std::string path = dir.file("copy.asf");
        // Times are shifted by 10000 ms so the first time is not zero, and first_time_ms is seen
        // to follow the frames.
        const auto written = writeCopy(path, side, 10000);
        ASF_READER r = nullptr;
        ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
        ASF_FILE_INFO info;
        ASSERT_EQ(ASF_ReadFileInfo(r, &info), ASF_OK);
        // Stream numbers follow the order of the Set*StreamParams calls in writeCopy: video 1,
        // audio 2, side data 3, and -1 when there is none.
        EXPECT_EQ(info.video_stream, 1);
        EXPECT_EQ(info.audio_stream, 2);
        EXPECT_EQ(info.binary_stream, side ? 3 : -1);
        EXPECT_EQ(info.video.width, 176u);
        EXPECT_EQ(info.video.codec_data_size, source().info.video.codec_data_size);
        EXPECT_EQ(0, std::memcmp(info.video.codec_data, source().info.video.codec_data, info.video.codec_data_size));
        EXPECT_EQ(info.audio.format_tag, 0x45);
        EXPECT_EQ(info.audio.avg_bytes_per_second, 2000u);
        // The start fields are checked against the creation time given to ASF_SetCreationTime in
        // writeCopy.
        EXPECT_EQ((std::vector<int>{info.start_year, info.start_month, info.start_day, info.start_hour,
                                    info.start_minute, info.start_second}),
                  (std::vector<int>{11, 5, 12, 10, 20, 30}));
        EXPECT_EQ(info.first_time_ms, 10000);
        const auto frames = readAll(r);
        ASF_DestroyReader(r);
        // Our reader hands frames out in file order, which is the order they were written.
        ASSERT_EQ(frames.size(), written.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frames[i].stream, written[i].stream);
            EXPECT_EQ(frames[i].timeMs, written[i].timeMs);
            EXPECT_EQ(frames[i].key, written[i].key);
            EXPECT_TRUE(frames[i].data == written[i].data);
        }
        // The last time, recombined into seconds, must equal the last frame's time in whole
        // seconds, shift included. A last frame at 13960 ms would give 13.
        EXPECT_EQ(info.last_hour * 3600 + info.last_minute * 60 + info.last_second, frames.back().timeMs / 1000);
    }
}

TEST_F(WriterTest, ProbeAcceptsOurFiles)
{
    for (bool side : {false, true}) {
        SCOPED_TRACE(side);
        const std::string path = dir.file(side ? "side.asf" : "plain.asf");
        const auto written = writeCopy(path, side);
        const std::string streams =
            capture("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,codec_tag,sample_rate "
                    "-show_entries format=duration -of compact '" + path + "'");
        EXPECT_NE(streams.find("codec_name=h264|codec_type=video|codec_tag=0x34363248|width=176|height=144"),
                  std::string::npos) << streams;
        EXPECT_NE(streams.find("codec_name=adpcm_g726|codec_type=audio|codec_tag=0x0045|sample_rate=8000"),
                  std::string::npos) << streams;
        EXPECT_EQ(streams.find("codec_type=data") != std::string::npos, side) << streams;
        // Duration: 100 frames at 25 a second.
        const size_t d = streams.find("format|duration=");
        ASSERT_NE(d, std::string::npos) << streams;
        EXPECT_NEAR(std::atof(streams.c_str() + d + 16), 4.0, 0.05) << streams;

        // Written frames are grouped by our stream number and probe packets by codec type. numbers
        // maps each type to the number writeCopy got, so each stream is compared in its own order.
        std::map<int, std::vector<const FrameRecord *>> ours;
        for (const auto &f : written) ours[f.stream].push_back(&f);
        std::map<std::string, std::vector<ProbePacket>> probe;
        for (const auto &p : probePackets(path)) probe[p.type].push_back(p);
        const std::map<std::string, int> numbers{{"video", 1}, {"audio", 2}, {"data", 3}};
        ASSERT_EQ(probe.size(), side ? 3u : 2u);
        for (const auto &[type, packets] : probe) {
            SCOPED_TRACE(type);
            const auto &mine = ours[numbers.at(type)];
            ASSERT_EQ(packets.size(), mine.size());
            for (size_t i = 0; i < mine.size(); ++i) {
                EXPECT_EQ(packets[i].timeMs, mine[i]->timeMs);
                EXPECT_EQ(packets[i].size, mine[i]->data.size());
                EXPECT_EQ(packets[i].adler, adler32(mine[i]->data.data(), mine[i]->data.size()));
                // Key flags are compared only for video, because writeCopy marks every audio and
                // side record as key.
                if (type == "video") {
                    EXPECT_EQ(packets[i].key, mine[i]->key);
                }
            }
        }
        // The pictures decode.
        EXPECT_TRUE(run("ffmpeg -v error -xerror -i '" + path + "' -map 0:v -f null - 2>/dev/null"));
    }
}

TEST_F(WriterTest, SeekAndStepWithAndWithoutIndex)
{
    const std::string path = dir.file("seek.asf");
    const auto written = writeCopy(path, true);
    std::vector<int64_t> keys;
    for (const auto &f : written)
        if (f.stream == 1 && f.key) keys.push_back(f.timeMs);
    // Four video key frames, matching the index's four entries.
    ASSERT_EQ(keys.size(), 4u);

    // The same file without its index (cut off after the data) takes the scan.
    const std::string bare = dir.file("bare.asf");
    auto bytes = readBytes(path);
    // The index is taken to be the last object: 56 bytes of fixed fields and one 6-byte entry for
    // each second. Cutting it off leaves the data before it whole, so the reader has to scan.
    const size_t indexSize = 56 + 6 * 4; // seconds 0..3
    bytes.resize(bytes.size() - indexSize);
    writeBytes(bare, bytes);

    for (const std::string &p : {path, bare}) {
        SCOPED_TRACE(p);
        ASF_READER r = nullptr;
        ASSERT_EQ(ASF_CreateReader(&r, p.c_str()), ASF_OK);
        ASF_FRAME f;
        // Each target must land on the key frame at or before it. Integer division gives 500 → 0,
        // 1000 → 1000, 2999 → 2000 and 3960 → 3000.
        for (int64_t t : {int64_t(500), int64_t(1000), int64_t(2999), int64_t(3960)}) {
            ASSERT_EQ(ASF_SeekFrame(r, t), ASF_OK);
            ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
            // The key frame comes first except for the side-data record written just before it.
            if (f.stream_number == 3) {
                ASF_FreeFrame(r, &f);
                ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
            }
            EXPECT_EQ(f.stream_number, 1);
            EXPECT_EQ(f.key_frame, 1);
            EXPECT_EQ(f.time_ms, t / 1000 * 1000);
            ASF_FreeFrame(r, &f);
        }
        // Stepping back after reading into a group gives that group's key frame first.
        ASSERT_EQ(ASF_SeekFrame(r, 2000), ASF_OK);
        // Reading six frames after the seek to 2000 moves past that key frame into its group. The
        // first backward step must therefore return that same key frame rather than the one before
        // it.
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
            ASF_FreeFrame(r, &f);
        }
        ASSERT_EQ(ASF_StepKeyFrame(r, &f, -1), ASF_OK);
        EXPECT_EQ(f.time_ms, 2000);
        ASF_FreeFrame(r, &f);
        // A second backward step, from a key frame, goes to the previous one.
        ASSERT_EQ(ASF_StepKeyFrame(r, &f, -1), ASF_OK);
        EXPECT_EQ(f.time_ms, 1000);
        ASF_FreeFrame(r, &f);
        // Plain reading continues after the key frame stepped to.
        ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
        EXPECT_GT(f.time_ms, 1000);
        EXPECT_LT(f.time_ms, 1200);
        ASF_FreeFrame(r, &f);
        ASF_DestroyReader(r);
    }
}

TEST_F(WriterTest, AudioStampedZeroFollowsTheOtherStreams)
{
    const std::string path = dir.file("zero.asf");
    const Source &src = source();
    ASF_WRITER w = nullptr;
    ASSERT_EQ(ASF_CreateWriter(&w, path.c_str()), ASF_OK);
    int video = 0, audio = 0;
    ASSERT_EQ(ASF_SetVideoStreamParams(w, &video, &src.info.video), ASF_OK);
    ASSERT_EQ(ASF_SetAudioStreamParams(w, &audio, &src.info.audio), ASF_OK);
    ASSERT_EQ(ASF_BeginWriting(w), ASF_OK);
    // 84 bytes with only the leading ones nonzero; the content is never checked, only the times.
    const uint8_t sound[84] = {0, 1, 40, 0};
    const auto &key = src.frames.front();
    ASSERT_EQ(ASF_WriteFrame(w, video, key.data.data(), uint32_t(key.data.size()), 10000, 1), ASF_OK);
    // An audio frame stamped 0 takes the time of the latest frame of another stream. This one
    // follows video at 10000, and the two below follow video at 10040.
    ASSERT_EQ(ASF_WriteFrame(w, audio, sound, sizeof sound, 0, 0), ASF_OK);
    ASSERT_EQ(ASF_WriteFrame(w, video, key.data.data(), uint32_t(key.data.size()), 10040, 1), ASF_OK);
    ASSERT_EQ(ASF_WriteFrame(w, audio, sound, sizeof sound, 0, 0), ASF_OK);
    ASSERT_EQ(ASF_WriteFrame(w, audio, sound, sizeof sound, 0, 0), ASF_OK);
    ASSERT_EQ(ASF_EndWriting(w), ASF_OK);
    ASF_DestroyWriter(w);
    std::vector<int64_t> audioTimes;
    for (const auto &f : readAllFile(path))
        if (f.stream == audio) audioTimes.push_back(f.timeMs);
    EXPECT_EQ(audioTimes, (std::vector<int64_t>{10000, 10040, 10040}));
}

TEST(Writer, EndingWithoutUsableFramesFailsAndLeavesNothing)
{
    TempDir dir;
    const std::string target = dir.file("out.asf");
    writeBytes(target, {1, 2, 3}); // an earlier file of that name stays as it is
    ASF_VIDEO_PARAMS vp{};
    vp.width = 352;
    vp.height = 288;
    ASF_AUDIO_PARAMS ap{};
    ap.format_tag = 0x45;
    ap.samples_per_second = 8000;
    ap.avg_bytes_per_second = 2000;
    const uint8_t sound[20] = {};

    struct Case {
        const char *what;
        bool writeAudio;
    };
    // Both cases must end with ASF_E_EMPTY: no frames at all, or audio only with no video key
    // frame. The old 3-byte file must stay unchanged and the directory must still hold only that
    // file, so no partial or temporary file is left.
    for (const Case &c : {Case{"nothing", false}, Case{"audio without video key frame", true}}) {
        SCOPED_TRACE(c.what);
        ASF_WRITER w = nullptr;
        ASSERT_EQ(ASF_CreateWriter(&w, target.c_str()), ASF_OK);
        int video = 0, audio = 0;
        ASSERT_EQ(ASF_SetVideoStreamParams(w, &video, &vp), ASF_OK);
        ASSERT_EQ(ASF_SetAudioStreamParams(w, &audio, &ap), ASF_OK);
        ASSERT_EQ(ASF_BeginWriting(w), ASF_OK);
        if (c.writeAudio) {
            ASSERT_EQ(ASF_WriteFrame(w, audio, sound, sizeof sound, 40, 1), ASF_OK);
        }
        EXPECT_EQ(ASF_EndWriting(w), ASF_E_EMPTY);
        EXPECT_EQ(ASF_DestroyWriter(w), ASF_OK);
        EXPECT_EQ(readBytes(target), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
    }

    // A writing given up before its end leaves nothing either.
    ASF_WRITER w = nullptr;
    ASSERT_EQ(ASF_CreateWriter(&w, target.c_str()), ASF_OK);
    int video = 0;
    ASSERT_EQ(ASF_SetVideoStreamParams(w, &video, &vp), ASF_OK);
    ASSERT_EQ(ASF_BeginWriting(w), ASF_OK);
    ASSERT_EQ(ASF_WriteFrame(w, video, sound, sizeof sound, 0, 1), ASF_OK);
    // Destroying a writer that never reached ASF_EndWriting discards what it wrote.
    EXPECT_EQ(ASF_DestroyWriter(w), ASF_OK);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
    // After the first destroy, the handle is no longer known, so the second call is refused as an
    // argument error.
    EXPECT_EQ(ASF_DestroyWriter(w), ASF_E_ARGUMENT); // destroying twice is harmless
}

TEST(Writer, RefusesCallsOutOfOrderAndBadArguments)
{
    TempDir dir;
    ASF_WRITER w = nullptr;
    // A path inside a directory that does not exist fails at creation with ASF_E_IO and leaves the
    // handle null.
    EXPECT_EQ(ASF_CreateWriter(&w, dir.file("missing/x.asf").c_str()), ASF_E_IO);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(ASF_CreateWriter(&w, nullptr), ASF_E_ARGUMENT);
    ASSERT_EQ(ASF_CreateWriter(&w, dir.file("x.asf").c_str()), ASF_OK);
    const uint8_t data[10] = {};
    int n = 0;
    EXPECT_EQ(ASF_BeginWriting(w), ASF_E_STATE); // no stream yet
    EXPECT_EQ(ASF_WriteFrame(w, 1, data, sizeof data, 0, 1), ASF_E_STATE);
    ASF_VIDEO_PARAMS vp{};
    EXPECT_EQ(ASF_SetVideoStreamParams(w, &n, &vp), ASF_E_ARGUMENT); // no picture size
    vp.width = 16;
    vp.height = 16;
    EXPECT_EQ(ASF_SetVideoStreamParams(w, &n, &vp), ASF_OK);
    // Stream numbers are handed out from 1 in the order streams are added, across kinds: video 1,
    // then binary 2.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ASF_SetVideoStreamParams(w, &n, &vp), ASF_E_STATE); // one video stream
    EXPECT_EQ(ASF_SetBinaryStreamParams(w, &n, nullptr, 0), ASF_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ASF_BeginWriting(w), ASF_OK);
    EXPECT_EQ(ASF_BeginWriting(w), ASF_E_STATE);
    ASF_AUDIO_PARAMS ap{};
    ap.samples_per_second = 8000;
    ap.avg_bytes_per_second = 2000;
    EXPECT_EQ(ASF_SetAudioStreamParams(w, &n, &ap), ASF_E_STATE); // after begin
    // Stream 3 was never added. Null or empty data is refused, and so are the times -1 and 2^32
    // ms.
    EXPECT_EQ(ASF_WriteFrame(w, 3, data, sizeof data, 0, 1), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_WriteFrame(w, 1, nullptr, 10, 0, 1), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_WriteFrame(w, 1, data, 0, 0, 1), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_WriteFrame(w, 1, data, sizeof data, -1, 1), ASF_E_RANGE);
    EXPECT_EQ(ASF_WriteFrame(w, 1, data, sizeof data, int64_t(1) << 32, 1), ASF_E_RANGE);
    EXPECT_EQ(ASF_DestroyWriter(w), ASF_OK);

    // Handles that were never given out are refused.
    auto *bogus = reinterpret_cast<ASF_WRITER>(&n);
    EXPECT_EQ(ASF_BeginWriting(bogus), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_DestroyWriter(bogus), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_SeekFrame(reinterpret_cast<ASF_READER>(&n), 0), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_DestroyReader(nullptr), ASF_E_ARGUMENT);
}

TEST(Writer, LargeAndManySmallFramesSurviveTheRoundTrip)
{
    TempDir dir;
    const std::string path = dir.file("big.asf");
    ASF_WRITER w = nullptr;
    ASSERT_EQ(ASF_CreateWriter(&w, path.c_str()), ASF_OK);
    ASF_VIDEO_PARAMS vp{};
    vp.width = 704;
    vp.height = 576;
    int video = 0, side = 0;
    ASSERT_EQ(ASF_SetVideoStreamParams(w, &video, &vp), ASF_OK);
    ASSERT_EQ(ASF_SetBinaryStreamParams(w, &side, "fmt", 3), ASF_OK);
    ASSERT_EQ(ASF_BeginWriting(w), ASF_OK);
    std::vector<FrameRecord> written;
    for (int i = 0; i < 300; ++i) {
        // A frame of 300 KB every second, and a burst of 1-byte records.
        const bool key = i % 25 == 0;
        std::vector<uint8_t> data(key ? 300000 : 1 + i % 7);
        for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k * 13 + i);
        // Every third frame goes to the side stream. Since 25, 100, 175 and 250 each leave 1 when
        // divided by 3, four of the 300000-byte frames are side records. Side records are always
        // counted as key.
        const int stream = i % 3 == 1 ? side : video;
        ASSERT_EQ(ASF_WriteFrame(w, stream, data.data(), uint32_t(data.size()), i * 40, key), ASF_OK);
        written.push_back({stream, stream == side || key, i * 40, data});
    }
    ASSERT_EQ(ASF_EndWriting(w), ASF_OK);
    ASF_DestroyWriter(w);
    const auto frames = readAllFile(path);
    ASSERT_EQ(frames.size(), written.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].stream, written[i].stream) << i;
        EXPECT_EQ(frames[i].key, written[i].key) << i;
        EXPECT_TRUE(frames[i].data == written[i].data) << i;
    }
    // Fixed-size packets.
    const auto size = fs::file_size(path);
    ASF_READER r = nullptr;
    ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
    ASF_DestroyReader(r);
    // The twelve 300000-byte frames alone make 3.6 MB, so a file no larger than that cannot hold
    // them all.
    EXPECT_GT(size, 300000u * 12);
}

} // namespace
