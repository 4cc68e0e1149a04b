// The background index job over generated older recordings: the entries it finds
// (one per key frame with a clock), the header and terminator, its progress
// posts, refusals, and stopping it part-way.
#include "../../TempDir.h"

#include "MarkWindow.h"

#include "QUOLAN_Decoder.h"
#include "gen/legacy_recording.h"
#include "playback/CCreateFileIndex.h"
#include "playback/IndexJobFormat.h"
#include "recording/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using ql::index::ClockHit;

namespace {

// Every recording here starts at this whole-hour time or at a fixed offset from it, and the header
// and entry times are checked against it.
constexpr int64_t kStart = 1715508000; // 2024-05-12 10:00:00
// Id of the message the index job posts to report its progress.
constexpr uint32_t kProgressMsg = 0x0600;

// A missing file reads as empty, which parseJobFile turns into an unterminated, empty JobFile.
std::vector<uint8_t> readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A job file's layout as parsed: header bytes, then (file index, clock hit) entries, then a
// terminator.
struct JobFile {
    std::vector<uint8_t> header;
    std::vector<std::pair<int, ClockHit>> entries;
    bool terminated = false;
};

// The size must be a header, a whole number of entries and a 4-byte tail; any other size returns
// the default JobFile, whose terminated is false, so the callers' ASSERT fails.
JobFile parseJobFile(const std::vector<uint8_t> &bytes)
{
    JobFile f;
    if (bytes.size() < ql::index::kJobHeaderSize + 4 ||
        (bytes.size() - ql::index::kJobHeaderSize - 4) % ql::index::kJobEntrySize != 0)
        return f;
    f.header.assign(bytes.begin(), bytes.begin() + ql::index::kJobHeaderSize);
    const size_t n = (bytes.size() - ql::index::kJobHeaderSize - 4) / ql::index::kJobEntrySize;
    for (size_t i = 0; i < n; ++i) {
        int file = 0;
        ClockHit hit;
        ql::index::ParseJobEntry(bytes.data() + ql::index::kJobHeaderSize + i * ql::index::kJobEntrySize,
                                 ql::index::kJobEntrySize, &file, &hit);
        f.entries.emplace_back(file, hit);
    }
    // The last four bytes, read little-endian, must equal kJobTerminator.
    f.terminated = GetLe32(bytes.data() + bytes.size() - 4) == ql::index::kJobTerminator;
    return f;
}

class IndexJobTest : public ::testing::Test {
protected:
    // Writes one older recording without sound, named by LegacyFileName from its start and end
    // seconds; stats, if given, returns what was written, such as the number of key frames.
    std::string write(recgen::LegacyKind kind, int channels, double seconds, int64_t start,
                      recgen::LegacyStats *stats = nullptr)
    {
        recgen::LegacyPlan plan;
        plan.kind = kind;
        plan.channels = channels;
        plan.durationSeconds = seconds;
        plan.startUnixSeconds = start;
        plan.audio = false;
        plan.path = dir.file(recgen::LegacyFileName(kind, start, start + static_cast<int64_t>(seconds), 1));
        const recgen::LegacyStats s = recgen::WriteLegacyRecording(plan);
        if (stats)
            *stats = s;
        return plan.path;
    }

    TempDir dir;
};

TEST_F(IndexJobTest, FindsEveryClockedKeyFrameAndWritesTheFile)
{
    recgen::LegacyStats car{}, m65{};
    // Two files: car with 2 channels for 6 s from kStart, and m65 with 1 channel for 4 s from
    // kStart + 20.
    const std::string a = write(recgen::LegacyKind::Car, 2, 6, kStart, &car);
    const std::string b = write(recgen::LegacyKind::M65, 1, 4, kStart + 20, &m65);
    MarkWindow window;
    const std::string out = dir.file("job.idx");
    {
        CCreateFileIndex job;
        ASSERT_TRUE(job.Start({a, b}, out, window.handle(), kProgressMsg));
        // A second Start on a running job is refused, and its output file is never written
        // (checked after the job ends).
        EXPECT_FALSE(job.Start({a}, dir.file("second.idx"), nullptr, 0)); // one job per object
        ASSERT_TRUE(window.waitForMessage(kProgressMsg, 5000));
        // Waits until the job has found one entry per key frame of both files.
        while (job.EntryCount() < car.keyFrames + m65.keyFrames)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(fs::exists(out)); // written when the job is stopped
        EXPECT_TRUE(job.Stop());
    }
    EXPECT_FALSE(fs::exists(dir.file("second.idx")));
    const JobFile f = parseJobFile(readAll(out));
    ASSERT_TRUE(f.terminated);
    ASSERT_EQ(f.entries.size(), car.keyFrames + m65.keyFrames);
    PlayTime start{}, end{};
    // The header's first 32 bytes hold the start PlayTime and the next 32 the end PlayTime.
    std::memcpy(&start, f.header.data(), 32);
    std::memcpy(&end, f.header.data() + 32, 32);
    EXPECT_EQ(PlayTimeToSeconds(start), kStart);
    EXPECT_EQ(PlayTimeToSeconds(end), f.entries.back().second.seconds);
    EXPECT_GE(PlayTimeToSeconds(end), kStart + 20 + 2);
    uint64_t lastOffset = 0;
    int lastFile = 0;
    // The file index follows the order given to Start: 0 for the car file, 1 for the m65 file.
    // Within one file, offsets never go back, and each entry's seconds match its clock and lie
    // within that file's six seconds.
    for (const auto &[file, hit] : f.entries) {
        EXPECT_TRUE(file == 0 || file == 1);
        if (file == lastFile) {
            EXPECT_GE(hit.offset, lastOffset);
        }
        lastFile = file;
        lastOffset = hit.offset;
        const int64_t base = file == 0 ? kStart : kStart + 20;
        EXPECT_GE(hit.seconds, base);
        EXPECT_LE(hit.seconds, base + 6);
        EXPECT_EQ(hit.seconds, PlayTimeToSeconds(hit.clock));
        // Only the top 24 bits of the tag are compared, so the byte below them may differ.
        EXPECT_EQ(hit.tag >> 8, static_cast<uint32_t>('0' | 'd' << 8 | 'c' << 16));
    }
    // Progress: the whole span, then what is left of it.
    const auto messages = window.messages();
    ASSERT_FALSE(messages.empty());
    // The first progress message carries the whole span, end minus kStart, as wparam; every
    // message's lparam stays between 0 and its wparam.
    EXPECT_EQ(messages.front().wparam, PlayTimeToSeconds(end) - kStart);
    for (const auto &m : messages) {
        EXPECT_GE(m.lparam, 0);
        EXPECT_LE(m.lparam, m.wparam);
    }
}

TEST_F(IndexJobTest, RefusalsLeaveNoJobAndNoFile)
{
    const std::string car = write(recgen::LegacyKind::Car, 1, 2, kStart);
    const std::string asf = dir.file("F10000000c100.asf");
    std::ofstream(asf) << "not an older recording";
    // Each row is one name of QL_FILE_NAME_SIZE bytes; names[0] is passed as the start of the
    // rows, and the count tells how many are read.
    char names[10][QL_FILE_NAME_SIZE] = {};
    for (auto &n : names)
        std::strcpy(n, car.c_str());
    const std::string out = dir.file("out.idx");
    // The refusals are ten files, zero files, a second file that is not an older recording, a
    // missing second file, and an output in a folder that does not exist; none may leave out.idx
    // behind.
    EXPECT_EQ(QL_StartCreateFileIndex(names[0], 10, out.c_str(), nullptr, 0), nullptr); // at most 9 files
    EXPECT_EQ(QL_StartCreateFileIndex(names[0], 0, out.c_str(), nullptr, 0), nullptr);
    std::strcpy(names[1], asf.c_str());
    EXPECT_EQ(QL_StartCreateFileIndex(names[0], 2, out.c_str(), nullptr, 0), nullptr);
    std::strcpy(names[1], dir.file("missing.car").c_str());
    EXPECT_EQ(QL_StartCreateFileIndex(names[0], 2, out.c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(QL_StartCreateFileIndex(names[0], 1, (dir.file("no/such/folder/out.idx")).c_str(), nullptr, 0),
              nullptr);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(QL_StopCreateFileIndex(nullptr), 0);
}

TEST_F(IndexJobTest, StoppedPartWayLeavesACompleteFile)
{
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i)
        files.push_back(write(recgen::LegacyKind::M65, 2, 10, kStart + 100 * i));
    char names[9][QL_FILE_NAME_SIZE] = {};
    for (size_t i = 0; i < files.size(); ++i)
        std::strcpy(names[i], files[i].c_str());
    const std::string out = dir.file("part.idx");
    QL_HINDEXJOB job = QL_StartCreateFileIndex(names[0], 9, out.c_str(), nullptr, 0);
    ASSERT_NE(job, nullptr);
    // Stopping right after Start must still leave a file with its header and terminator; the
    // second Stop returns 0 because the handle is already gone.
    EXPECT_EQ(QL_StopCreateFileIndex(job), 1);
    EXPECT_EQ(QL_StopCreateFileIndex(job), 0); // already stopped and gone
    const JobFile f = parseJobFile(readAll(out));
    ASSERT_TRUE(f.terminated);
    PlayTime start{}, end{};
    std::memcpy(&start, f.header.data(), 32);
    std::memcpy(&end, f.header.data() + 32, 32);
    EXPECT_EQ(PlayTimeToSeconds(start), kStart);
    // The ninth file starts at kStart + 800, so the end must be at least 8 s after that.
    EXPECT_GE(PlayTimeToSeconds(end), kStart + 800 + 8);
    for (const auto &entry : f.entries)
        EXPECT_LT(entry.first, 9);
}

TEST(IndexJobFormat, ClockedKeyFramesInABlock)
{
    // Two key frames, one cut by the block's end: found only when the bytes
    // after the block are given.
    std::vector<uint8_t> block(200, 0);
    const uint8_t clock[] = {'2', '0', 'd', 'c', 0, 0, 0, 0, 0x85, 0x24, 0x30, 0x15, 0x10, 0x12};
    std::memcpy(block.data() + 10, clock, sizeof clock);
    std::memcpy(block.data() + 190, clock, 10); // cut after the year
    std::vector<ClockHit> hits;
    // Arguments are the bytes, their size, the limit where a clock may start, and the offset added
    // to reported positions. The first copy at 10 is reported at 1010; the copy at 190 lacks its
    // last bytes in a 200-byte block and is not found.
    ql::index::FindClockedKeyFrames(block.data(), block.size(), block.size(), 1000, &hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].offset, 1010u);
    EXPECT_EQ(ComparePlayTime(hits[0].clock, PlayTime{2024, 5, 12, 10, 15, 30, 0, 0}), 0);
    std::vector<uint8_t> longer = block;
    longer.resize(300, 0);
    std::memcpy(longer.data() + 190, clock, sizeof clock);
    hits.clear();
    // The copy at 190 starts before the 200 limit and is completed by the bytes beyond it, so it
    // is found; the fuzz target likewise requires every offset to be below the limit.
    ql::index::FindClockedKeyFrames(longer.data(), longer.size(), 200, 0, &hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].offset, 190u);
    // Not a clock: a month of 13, a digit nibble above 9, a non-key tag.
    for (auto bad : {std::pair<int, uint8_t>{8, 0x93}, {10, 0x3A}, {1, '1'}}) {
        // Each case changes one byte of the clock at offset 10 in a 40-byte copy; bad.first is
        // that byte's index within the clock.
        std::vector<uint8_t> b(block.begin(), block.begin() + 40);
        b[static_cast<size_t>(10 + bad.first)] = bad.second;
        hits.clear();
        ql::index::FindClockedKeyFrames(b.data(), b.size(), b.size(), 0, &hits);
        EXPECT_TRUE(hits.empty()) << bad.first;
    }
    uint8_t entry[ql::index::kJobEntrySize];
    ClockHit h;
    // An offset above 32 bits, so the round trip shows the entry keeps the full offset; parsing
    // one byte short of an entry must fail.
    h.offset = 0x123456789;
    h.tag = 0x63643032;
    h.clock = PlayTime{2024, 5, 12, 10, 15, 30, 0, 0};
    h.seconds = PlayTimeToSeconds(h.clock);
    ql::index::PackJobEntry(3, h, entry);
    int file = 0;
    ClockHit back;
    ASSERT_TRUE(ql::index::ParseJobEntry(entry, sizeof entry, &file, &back));
    EXPECT_EQ(file, 3);
    EXPECT_EQ(entry[1], 2);
    EXPECT_EQ(back.offset, h.offset);
    EXPECT_EQ(back.seconds, h.seconds);
    EXPECT_FALSE(ql::index::ParseJobEntry(entry, sizeof entry - 1, &file, &back));
}

} // namespace
