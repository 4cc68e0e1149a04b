// Damaged files: cut short at many points, or with bytes flipped, open with a
// clear failure or read up to the damage; never a crash, hang or overread
// (this program also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <random>

#include "asf_reader.h"
#include "asf_test_util.h"
#include "byte_source.h"

using namespace asftest;

namespace {

const std::string kCorpus = std::string(ORX_SOURCE_DIR) + "/tests/asf/corpus/";

struct Outcome {
    int open = ASF_E_FORMAT;
    std::vector<FrameRecord> frames;
};

// Opens the bytes as a file and exercises every reading call.
Outcome exercise(const std::vector<uint8_t> &bytes)
{
    Outcome o;
    std::unique_ptr<asf::Reader> reader;
    std::string error;
    o.open = asf::Reader::open(asf::memorySource(bytes.data(), bytes.size()), reader, error);
    if (o.open != ASF_OK) {
        EXPECT_FALSE(error.empty());
        return o;
    }
    ASF_FRAME f;
    int rc;
    while ((rc = reader->readFrame(f)) == ASF_OK) {
        EXPECT_TRUE(f.size == 0 || f.data != nullptr);
        o.frames.push_back({f.stream_number, f.key_frame == 1, f.time_ms, {f.data, f.data + f.size}});
        reader->freeFrame(f);
        if (o.frames.size() > 100000) break;
    }
    EXPECT_TRUE(rc == ASF_END || rc == ASF_E_IO) << rc;
    for (int64_t t : {int64_t(0), int64_t(300), int64_t(1000), int64_t(1 << 30)}) {
        if (reader->seek(t) == ASF_OK && reader->readFrame(f) == ASF_OK) reader->freeFrame(f);
    }
    reader->seekToEnd();
    for (int i = 0; i < 50 && reader->stepKeyFrame(f, -1) == ASF_OK; ++i) reader->freeFrame(f);
    for (int i = 0; i < 50 && reader->stepKeyFrame(f, 1) == ASF_OK; ++i) reader->freeFrame(f);
    return o;
}

class Damage : public ::testing::TestWithParam<const char *> {};

TEST_P(Damage, TruncatedFilesReadUpToTheCut)
{
    const auto whole = readBytes(kCorpus + GetParam());
    ASSERT_GT(whole.size(), 1000u);
    const Outcome full = exercise(whole);
    ASSERT_EQ(full.open, ASF_OK);
    ASSERT_FALSE(full.frames.empty());

    // 16 cuts spread over the file, and the first bytes.
    std::vector<size_t> cuts{0, 1, 16, 29, 30, 100};
    for (int i = 1; i <= 16; ++i) cuts.push_back(whole.size() * i / 17);
    cuts.push_back(whole.size() - 1);
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        const Outcome o = exercise(part);
        if (o.open != ASF_OK) {
            EXPECT_EQ(o.open, ASF_E_FORMAT);
            continue;
        }
        // Whatever is read is what the whole file holds, in the same order.
        ASSERT_LE(o.frames.size(), full.frames.size());
        for (size_t k = 0; k < o.frames.size(); ++k) {
            EXPECT_EQ(o.frames[k].stream, full.frames[k].stream) << k;
            EXPECT_EQ(o.frames[k].timeMs, full.frames[k].timeMs) << k;
            EXPECT_TRUE(o.frames[k].data == full.frames[k].data) << k;
        }
    }
    // A file cut in the middle of its data opens and yields frames through the C interface too.
    TempDir dir;
    const std::string half = dir.file("half.asf");
    writeBytes(half, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() * 2 / 3));
    int rc = 0;
    const auto frames = readAllFile(half, &rc);
    EXPECT_EQ(rc, ASF_END);
    EXPECT_FALSE(frames.empty());
    EXPECT_LT(frames.size(), full.frames.size());
    // It tells that it was cut short; the whole file does not.
    const std::string wholePath = dir.file("whole.asf");
    writeBytes(wholePath, whole);
    for (const auto &[path, cut] : {std::pair{half, 1}, std::pair{wholePath, 0}}) {
        ASF_READER r = nullptr;
        ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
        EXPECT_EQ(ASF_IsCutShort(r), cut) << path;
        ASF_DestroyReader(r);
    }
    EXPECT_EQ(ASF_IsCutShort(nullptr), ASF_E_ARGUMENT);
}

TEST_P(Damage, FlippedBytesNeverBreakTheReader)
{
    const auto whole = readBytes(kCorpus + GetParam());
    std::mt19937 rng(12345);
    int opened = 0;
    for (int round = 0; round < 1000; ++round) {
        auto bytes = whole;
        // Mostly single flips, some rounds with a burst of them.
        const int flips = round % 10 == 9 ? 50 : 1;
        for (int k = 0; k < flips; ++k)
            bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        const Outcome o = exercise(bytes);
        if (o.open == ASF_OK) ++opened;
    }
    EXPECT_GT(opened, 500); // most single flips hit data, and the data reads on
}

INSTANTIATE_TEST_SUITE_P(Files, Damage,
                         ::testing::Values("ffmpeg_h264_g726.asf", "ffmpeg_h264_bframes.asf",
                                           "writer_video_audio_side.asf"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string n = i.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(Damage, MissingAndNonAsfFilesFailClearly)
{
    TempDir dir;
    ASF_READER r = reinterpret_cast<ASF_READER>(1);
    EXPECT_EQ(ASF_CreateReader(&r, dir.file("none.asf").c_str()), ASF_E_IO);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(ASF_CreateReader(&r, dir.path().c_str()), ASF_E_IO); // a folder
    writeBytes(dir.file("text.asf"), std::vector<uint8_t>(5000, 'x'));
    EXPECT_EQ(ASF_CreateReader(&r, dir.file("text.asf").c_str()), ASF_E_FORMAT);
    writeBytes(dir.file("empty.asf"), {});
    EXPECT_EQ(ASF_CreateReader(&r, dir.file("empty.asf").c_str()), ASF_E_FORMAT);
    EXPECT_EQ(ASF_CreateReader(&r, nullptr), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_CreateReader(nullptr, "x"), ASF_E_ARGUMENT);
}

} // namespace

namespace {

TEST(Frames, HeldFramesStayValidAndFreeingIsChecked)
{
    const std::string path = kCorpus + "writer_video_audio_side.asf";
    ASF_READER r = nullptr;
    ASSERT_EQ(ASF_CreateReader(&r, path.c_str()), ASF_OK);
    // Frames held at once keep their bytes while later ones are read.
    ASF_FRAME held[8];
    std::vector<std::vector<uint8_t>> copies;
    for (auto &f : held) {
        ASSERT_EQ(ASF_ReadFrame(r, &f), ASF_OK);
        copies.emplace_back(f.data, f.data + f.size);
    }
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(std::vector<uint8_t>(held[i].data, held[i].data + held[i].size) == copies[i]);
    ASF_FRAME copy = held[0];
    EXPECT_EQ(ASF_FreeFrame(r, &held[0]), ASF_OK);
    EXPECT_EQ(held[0].data, nullptr);
    EXPECT_EQ(ASF_FreeFrame(r, &held[0]), ASF_OK);        // an emptied frame: harmless
    EXPECT_EQ(ASF_FreeFrame(r, &copy), ASF_E_ARGUMENT);   // the same slot twice
    ASF_FRAME forged{};
    forged.slot = 999;
    EXPECT_EQ(ASF_FreeFrame(r, &forged), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_DestroyReader(r), ASF_OK);               // frees the frames still held
    EXPECT_EQ(ASF_FreeFrame(r, &held[1]), ASF_E_ARGUMENT); // the reader is gone
    EXPECT_EQ(ASF_DestroyReader(r), ASF_E_ARGUMENT);
}

} // namespace

namespace {

uint64_t get64(const std::vector<uint8_t> &b, size_t at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(b[at + i]) << (8 * i);
    return v;
}

void put64(std::vector<uint8_t> &b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(Damage, UnfinishedFileWithoutSizesOrIndexReadsAndSeeks)
{
    // A recording whose writer stopped before completing the header: no sizes,
    // no packet counts, no index after the data.
    const auto whole = readBytes(kCorpus + "writer_video_audio_side.asf");
    const Outcome full = exercise(whole);
    ASSERT_EQ(full.open, ASF_OK);
    auto bytes = whole;
    const size_t headerSize = static_cast<size_t>(get64(bytes, 16));
    const size_t filePropertiesAt = 30; // the first object of the header
    put64(bytes, filePropertiesAt + 40, 0);          // file size
    put64(bytes, filePropertiesAt + 56, 0);          // packet count
    const uint64_t dataSize = get64(bytes, headerSize + 16);
    put64(bytes, headerSize + 16, 0);                // data object size
    put64(bytes, headerSize + 40, 0);                // data packet count
    bytes.resize(headerSize + dataSize);             // the index is gone
    const Outcome o = exercise(bytes);
    ASSERT_EQ(o.open, ASF_OK);
    ASSERT_EQ(o.frames.size(), full.frames.size());
    {
        // No size stated: nothing says the file was cut.
        std::unique_ptr<asf::Reader> unfinished;
        std::string why;
        ASSERT_EQ(asf::Reader::open(asf::memorySource(bytes.data(), bytes.size()), unfinished, why), ASF_OK);
        EXPECT_FALSE(unfinished->cutShort());
    }
    for (size_t i = 0; i < o.frames.size(); ++i) EXPECT_TRUE(o.frames[i].data == full.frames[i].data) << i;

    // Seeking takes the packet scan and still lands on key frames.
    std::unique_ptr<asf::Reader> reader;
    std::string error;
    ASSERT_EQ(asf::Reader::open(asf::memorySource(bytes.data(), bytes.size()), reader, error), ASF_OK);
    ASF_FRAME f;
    ASSERT_EQ(reader->seek(1000), ASF_OK);
    ASSERT_EQ(reader->readFrame(f), ASF_OK);
    EXPECT_EQ(f.stream_number, 1);
    EXPECT_EQ(f.key_frame, 1);
    EXPECT_EQ(f.time_ms, 800); // key frames every 400 ms
    reader->freeFrame(f);
}

} // namespace
