// The mode 0 conversion over a scripted reader: chunk padding and the index, the
// per-channel outputs and their names, progress, stops and failures, and what is
// left on disk afterwards.
#include "AviInspect.h"
#include "WorkFolders.h"
#include "convert/AviConversion.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace ql;
namespace fs = std::filesystem;

// One step of the script: the channel it belongs to, the kind of chunk, and the payload length.
struct ScriptedChunk {
    int channel;
    AviChunkKind kind;
    size_t size;
};

// A reader that hands out a script of chunks. It can set the stop event or fail
// the read after a number of chunks, as a stop or a damaged source would.
class ScriptedReader : public CAviFile {
public:
    std::vector<ScriptedChunk> script;
    // SIZE_MAX means never: no chunk index reaches it.
    size_t stopAfter = SIZE_MAX;
    size_t failAfter = SIZE_MAX;
    Event *stop = nullptr;

    // Every stated video size is 352x288 so layouts can be built. The source name is only a path
    // and is never opened.
    explicit ScriptedReader(int channels, bool lastChunkFlag = false)
    {
        m_nChannels = channels;
        m_bLastChunkFlag = lastChunkFlag;
        m_strSource = "/recordings/F102030P3c1K0.asf";
        for (AviStatedVideo &s : m_stated) s.width = 352, s.height = 288;
    }
    bool Open(const std::string &) override { return true; }
    SplitResult Split(AviChunkSink &sink) override
    {
        std::vector<uint8_t> payload;
        for (size_t i = 0; i < script.size(); ++i) {
            // The stop is checked before it is set, so a stop set at step i is only seen at step i
            // + 1, after that chunk has been written.
            if (sink.Stopped()) return SplitResult::Stopped;
            if (i == stopAfter && stop) stop->set();
            if (i == failAfter) return SplitResult::ReadFailed;
            const ScriptedChunk &c = script[i];
            // The payload bytes are the step number, so the chunks differ in content.
            payload.assign(c.size, static_cast<uint8_t>(i));
            if (!sink.Chunk(c.channel, c.kind, payload.data(), payload.size())) return SplitResult::WriteFailed;
            sink.Progress(i + 1, script.size());
        }
        // A stop set at the last step still ends as Stopped.
        return sink.Stopped() ? SplitResult::Stopped : SplitResult::Done;
    }

protected:
    // Every channel gets a 40000 µs picture interval and 8000 Hz mono PCM, whatever the script
    // holds.
    void AdjustLayout(int, AviLayout &layout) const override
    {
        layout.video.SetInterval(40000);
        layout.audioFormat.SetPcm(8000, 1);
    }
};

// Sizes cycle through 100..150 (for example, i = 1 gives 137). There is a key picture every 25th,
// and a 1600-byte audio chunk before every 4th picture's successor. So 100 pictures give 125
// chunks and keys at 0, 25, 50 and 75.
std::vector<ScriptedChunk> OneChannel(int pictures)
{
    std::vector<ScriptedChunk> s;
    for (int i = 0; i < pictures; ++i) {
        s.push_back({0, i % 25 == 0 ? AviChunkKind::VideoKey : AviChunkKind::Video, size_t(100 + (i * 37) % 51)});
        if (i % 4 == 0) s.push_back({0, AviChunkKind::Audio, 1600});
    }
    return s;
}

// Names only, found at any depth, so a leftover in a subfolder is counted too.
std::vector<std::string> FilesIn(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

class AviConversionTest : public ::testing::Test {
protected:
    // Run is called on this thread and returns the conversion's result: 1 on success and 0 on
    // failure or stop in the tests below.
    int Convert(CAviFile &reader, bool audio = true)
    {
        AviJob job;
        job.output = work.Out("clip.avi");
        job.window = window.handle();
        job.message = 0x8001;
        job.includeAudio = audio;
        AviConversion conversion(reader, job, stop);
        return conversion.Run();
    }
    std::string Out(const std::string &name) const { return work.Out(name); }
    std::vector<intptr_t> Percents() const
    {
        std::vector<intptr_t> p;
        for (const PostedMessage &m : window.messages()) p.push_back(m.lparam);
        return p;
    }
    bool NothingLeft() const { return work.NothingLeft(); }

    WorkFolders work;
    HeadlessWindow window;
    Event stop{Event::Reset::manual};
};

// Tracing: chunk 0 has 3 bytes padded to 4, so chunk 1 sits at 2060 + 8 + 4. The video chunks are
// VideoKey, Video, Video and VideoKey, giving key positions 0 and 3 and 4 frames. The audio is 5 +
// 0 bytes.
TEST_F(AviConversionTest, OddChunksArePaddedAndEveryChunkIndexed)
{
    ScriptedReader reader(1);
    reader.script = {{0, AviChunkKind::VideoKey, 3}, {0, AviChunkKind::Audio, 5},   {0, AviChunkKind::Video, 4},
                     {0, AviChunkKind::Video, 1},    {0, AviChunkKind::VideoKey, 7}, {0, AviChunkKind::Audio, 0}};
    ASSERT_EQ(Convert(reader), 1);
    const AviInfo avi = InspectAvi(Out("clip.avi"));
    EXPECT_TRUE(avi.faults.empty()) << ::testing::PrintToString(avi.faults);
    ASSERT_EQ(avi.chunks.size(), 6u);
    EXPECT_EQ(avi.chunks[0].id, "00db");
    EXPECT_EQ(avi.chunks[0].size, 3u);
    EXPECT_EQ(avi.chunks[1].offset, 2060u + 8 + 4); // 3 bytes padded to 4
    EXPECT_EQ(avi.index[0].id, "00dc");
    EXPECT_EQ(avi.index[0].flags, 0x10u);
    EXPECT_EQ(avi.index[0].offset, 4u);
    EXPECT_EQ(avi.index[1].id, "01wb");
    EXPECT_EQ(avi.index[4].flags, 0x10u);
    EXPECT_EQ(avi.KeyFramePositions(), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(avi.totalFrames, 4u);
    EXPECT_EQ(avi.streams, 2u);
    EXPECT_EQ(avi.audioLength, 2u); // 5 bytes of 16-bit samples
}

// With the reader's flag set, the last index entry names "00dc" although its chunk is audio.
// InspectAvi accepts that only for the last entry.
TEST_F(AviConversionTest, LastChunkFlagNamesTheLastEntryVideo)
{
    for (bool flag : {false, true}) {
        ScriptedReader reader(1, flag);
        reader.script = {{0, AviChunkKind::VideoKey, 10}, {0, AviChunkKind::Audio, 16}};
        ASSERT_EQ(Convert(reader), 1);
        const AviInfo avi = InspectAvi(Out("clip.avi"));
        EXPECT_TRUE(avi.faults.empty()) << ::testing::PrintToString(avi.faults);
        ASSERT_EQ(avi.index.size(), 2u);
        EXPECT_EQ(avi.index[1].id, flag ? "00dc" : "01wb");
        EXPECT_EQ(avi.chunks[1].id, "01wb");
    }
}

// The first message is 5 and the last six are fixed values. Between them the split's own messages
// rise with each chunk.
TEST_F(AviConversionTest, ProgressOfOneChannel)
{
    ScriptedReader reader(1);
    reader.script = OneChannel(100);
    ASSERT_EQ(Convert(reader), 1);
    const std::vector<intptr_t> p = Percents();
    ASSERT_GE(p.size(), 7u);
    EXPECT_EQ(p.front(), 5);
    EXPECT_EQ(std::vector<intptr_t>(p.end() - 6, p.end()), (std::vector<intptr_t>{35, 60, 70, 80, 90, 100}));
    for (size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1], p[i]);
    for (const PostedMessage &m : window.messages()) {
        EXPECT_EQ(m.msg, 0x8001u);
        EXPECT_EQ(m.wparam, 0);
    }
    // The split's messages lie between 5 and 35.
    EXPECT_GT(std::count_if(p.begin(), p.end(), [](intptr_t v) { return v > 5 && v < 35; }), 20);
}

// Channels 0, 1 and 3 have pictures and get files with suffixes 1 higher than the channel index
// (none for 0). Channel 2 has only sound, so no clip_3.avi appears.
TEST_F(AviConversionTest, ChannelsGoToNumberedFiles)
{
    ScriptedReader reader(4);
    for (int i = 0; i < 30; ++i)
        for (int ch : {0, 1, 3}) reader.script.push_back({ch, i == 0 ? AviChunkKind::VideoKey : AviChunkKind::Video, 64});
    reader.script.push_back({2, AviChunkKind::Audio, 320}); // sound alone makes no file
    ASSERT_EQ(Convert(reader), 1);
    for (const char *name : {"clip.avi", "clip_2.avi", "clip_4.avi"}) {
        SCOPED_TRACE(name);
        const AviInfo avi = InspectAvi(Out(name));
        EXPECT_TRUE(avi.faults.empty()) << ::testing::PrintToString(avi.faults);
        EXPECT_EQ(avi.totalFrames, 30u);
    }
    EXPECT_FALSE(fs::exists(Out("clip_3.avi")));
    EXPECT_EQ(FilesIn(work.out()).size(), 3u);
    EXPECT_TRUE(FilesIn(work.tmp()).empty());
    EXPECT_EQ(Percents().back(), 100);
}

// After chunk 120 the reader sets the stop. The run returns 0 and removes the partly written
// output and work files. Its last message is still 100 with wParam 0.
TEST_F(AviConversionTest, StopDuringTheSplitLeavesNothing)
{
    ScriptedReader reader(1);
    reader.script = OneChannel(200);
    reader.stopAfter = 120;
    reader.stop = &stop;
    EXPECT_EQ(Convert(reader), 0);
    EXPECT_TRUE(NothingLeft()) << ::testing::PrintToString(FilesIn(work.root()));
    const std::vector<PostedMessage> m = window.messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().wparam, 0);
    EXPECT_EQ(m.back().lparam, 100);
}

// A read failure differs from a stop only in the last message's wParam, -1 instead of 0.
TEST_F(AviConversionTest, ReadFailurePostsMinusOneAndLeavesNothing)
{
    ScriptedReader reader(1);
    reader.script = OneChannel(50);
    reader.failAfter = 30;
    EXPECT_EQ(Convert(reader), 0);
    EXPECT_TRUE(NothingLeft());
    const std::vector<PostedMessage> m = window.messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().wparam, -1);
    EXPECT_EQ(m.back().lparam, 100);
}

// The parent folder does not exist, so opening the output fails before any chunk is written.
TEST_F(AviConversionTest, OutputThatCannotBeCreatedFailsTheConversion)
{
    ScriptedReader reader(1);
    reader.script = OneChannel(10);
    AviJob job;
    job.output = (work.root() / "missing" / "clip.avi").string();
    job.window = window.handle();
    AviConversion conversion(reader, job, stop);
    EXPECT_EQ(conversion.Run(), 0);
    EXPECT_EQ(window.messages().back().wparam, -1);
    EXPECT_EQ(window.messages().back().lparam, 100);
    EXPECT_TRUE(NothingLeft());
}

// Sound without a single picture ends as a failure and leaves no file.
TEST_F(AviConversionTest, NoPicturesIsAFailure)
{
    ScriptedReader reader(1);
    reader.script = {{0, AviChunkKind::Audio, 100}};
    EXPECT_EQ(Convert(reader), 0);
    EXPECT_EQ(window.messages().back().wparam, -1);
    EXPECT_TRUE(NothingLeft());
}

// Without sound the "hdrl" list is 192 bytes and holds one stream list. InspectAvi skips the audio
// fields then.
TEST_F(AviConversionTest, WithoutSoundOneStream)
{
    ScriptedReader reader(1);
    reader.script = OneChannel(30);
    ASSERT_EQ(Convert(reader, false), 1);
    const AviInfo avi = InspectAvi(Out("clip.avi"));
    EXPECT_TRUE(avi.faults.empty()) << ::testing::PrintToString(avi.faults);
    EXPECT_EQ(avi.streams, 1u);
    EXPECT_EQ(avi.hdrlSize, 192u);
    EXPECT_EQ(avi.AudioBytes(), 0u);
}

// Index 0 keeps the path unchanged, and index n otherwise adds "_" and n + 1. A ".avi" extension
// in any case is replaced by lowercase ".avi". Another extension, or none, stays, and ".avi" is
// appended.
TEST(AviConversionNames, ChannelOutputPaths)
{
    const struct {
        const char *output;
        int index;
        const char *expected;
    } cases[] = {
        {"/v/clip.avi", 0, "/v/clip.avi"}, {"/v/clip.avi", 1, "/v/clip_2.avi"}, {"/v/clip.AVI", 3, "/v/clip_4.avi"},
        {"/v/clip", 2, "/v/clip_3.avi"},   {"/v/clip.mp4", 1, "/v/clip.mp4_2.avi"},
    };
    for (const auto &c : cases) EXPECT_EQ(AviConversion::ChannelOutputPath(c.output, c.index), c.expected);
}

// The writer goes out of scope after a chunk and WriteIndex(false) with no further call.
// Afterwards neither of its two files exists.
TEST(AviChannelWriterTest, UnfinishedWriterLeavesNothing)
{
    TempDir dir;
    {
        AviChannelWriter writer(dir.file("a.avi"), dir.file("a.idx"));
        ASSERT_TRUE(writer.Open());
        const uint8_t data[10] = {};
        EXPECT_TRUE(writer.AddChunk(AviChunkKind::VideoKey, data, sizeof data));
        EXPECT_TRUE(writer.WriteIndex(false));
    }
    EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(AviChannelWriterTest, RefusesWhatTheFormatCannotHold)
{
    TempDir dir;
    AviChannelWriter writer(dir.file("a.avi"), dir.file("a.idx"));
    ASSERT_TRUE(writer.Open());
    const uint8_t data[16] = {};
    // Refused before a byte of it is read: the 32-bit sizes would overflow.
    EXPECT_FALSE(writer.AddChunk(AviChunkKind::Video, data, 0xFFFFFF00u));
    // The refused chunk is not counted.
    EXPECT_EQ(writer.ChunkCount(), 0u);
}

} // namespace
