// Pauses in generated recordings: every stream resumes later by the pause, the
// pictures keep their numbers, and pauses that do not fit are refused before
// anything is written.
#include "../decoder/recording/asf_fixture.h"
#include "gen/demo_disk.h"
#include "gen/recording_writer.h"
#include "playback/IndexRecord.h"
#include "recording/CQLAsfFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

struct Stamps {
    std::vector<int64_t> pictures; // us, in file order
    std::map<FrameType, std::vector<int64_t>> others;
};

Stamps ReadStamps(const std::string &path)
{
    Stamps s;
    CQLAsfFile reader;
    int channels = 4;
    EXPECT_EQ(reader.Open(path.c_str(), &channels, nullptr), 1) << path;
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    int length = 0;
    while (reader.ReadFrame(buffer.data(), buffer.size(), &length) == 1) {
        MediaFrameHeader h;
        EXPECT_TRUE(ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h));
        if (h.tag == kFrameVideoKey || h.tag == kFrameVideo)
            s.pictures.push_back(h.timestampUs);
        else
            s.others[h.tag].push_back(h.timestampUs);
    }
    return s;
}

TEST(RecordingGaps, EveryStreamResumesAfterThePause)
{
    TempDir dir;
    recgen::RecordingPlan plan;
    plan.durationSeconds = 2;
    plan.path = (dir.path() / "F10000000c100.asf").string();
    recgen::WriteRecording(plan);
    const Stamps plain = ReadStamps(plan.path);

    plan.path = (dir.path() / "F10000000c101.asf").string();
    plan.gaps = {{10, 4960}, {30, 1960}, {31, 7}};
    const recgen::RecordingStats stats = recgen::WriteRecording(plan);
    const Stamps paused = ReadStamps(plan.path);

    ASSERT_EQ(paused.pictures.size(), 50u);
    EXPECT_EQ(stats.videoFrames, 50u);
    for (size_t i = 0; i < paused.pictures.size(); ++i) {
        const int64_t shiftUs = (i >= 10 ? 4960000 : 0) + (i >= 30 ? 1960000 : 0) + (i >= 31 ? 7000 : 0);
        EXPECT_EQ(paused.pictures[i], plain.pictures[i] + shiftUs) << "picture " << i;
    }
    // The same sound and side data, none of it recorded during a pause.
    ASSERT_EQ(paused.others.size(), 2u);
    for (const auto &[tag, stamps] : paused.others) {
        ASSERT_EQ(stamps.size(), plain.others.at(tag).size()) << tag;
        for (const int64_t at : stamps)
            for (const recgen::RecordingGap &gap : plan.gaps) {
                const int64_t pauseFromUs = paused.pictures[gap.frame - 1] + 40000;
                EXPECT_FALSE(at > pauseFromUs && at < paused.pictures[gap.frame])
                    << tag << " at " << at << " us lies in the pause before picture " << gap.frame;
            }
        for (size_t i = 1; i < stamps.size(); ++i)
            EXPECT_GE(stamps[i], stamps[i - 1]) << tag;
    }
}

TEST(RecordingGaps, GapsThatDoNotFitAreRefusedBeforeWriting)
{
    TempDir dir;
    const std::vector<std::vector<recgen::RecordingGap>> refused = {
        {{0, 100}},                   // before the first picture
        {{50, 100}},                  // after the last of 50
        {{20, 100}, {10, 100}},       // not ascending
        {{10, 100}, {10, 100}},       // twice the same picture
        {{10, 0}},                    // no length
        {{10, -40}},                  // backward
        {{10, 0xFFFFFFFFLL}},         // past the latest time a file holds
        {{10, 0x7FFFFFFFFFFFFFFFLL}}, // and far past it
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        recgen::RecordingPlan plan;
        plan.durationSeconds = 2;
        plan.path = (dir.path() / ("refused" + std::to_string(i) + ".asf")).string();
        plan.gaps = refused[i];
        EXPECT_THROW(recgen::WriteRecording(plan), std::runtime_error) << "case " << i;
        EXPECT_FALSE(fs::exists(plan.path)) << "case " << i;
    }
    // 50 pictures span 2000 ms; the pauses may take the rest up to 2^32 - 1 ms.
    recgen::RecordingPlan plan;
    plan.durationSeconds = 2;
    for (const auto &[gaps, fit] : {std::pair{std::vector<recgen::RecordingGap>{{49, 0xFFFFFFFFLL - 2000}}, true},
                                    {{{49, 0xFFFFFFFFLL - 1999}}, false},
                                    {{{10, 0xFFFFFFFFLL - 3000}, {20, 1000}}, true},
                                    {{{10, 0xFFFFFFFFLL - 3000}, {20, 1001}}, false}}) {
        plan.gaps = gaps;
        if (fit) {
            EXPECT_NO_THROW(recgen::CheckGaps(plan)) << gaps.back().extraMs;
        } else {
            EXPECT_THROW(recgen::CheckGaps(plan), std::runtime_error) << gaps.back().extraMs;
        }
    }
}

TEST(RecordingGaps, ADemoDiskLeavesAMinuteAfterThePausedRecording)
{
    TempDir dir;
    recgen::DemoDiskOptions o;
    o.days = 1;
    o.channels = 1;
    o.minutes = 4.0 / 60;
    o.periodsPerDay = 2;
    o.smallPictures = true;
    o.gaps = {{50, 9500}};
    const auto files = recgen::WriteDemoDisk(dir.path().string(), o);
    ASSERT_EQ(files.size(), 2u);
    // 4 s of pictures and 9.5 s of pause, rounded up: 14 s, then a minute.
    EXPECT_EQ(files[1].startUnixSeconds - files[0].startUnixSeconds, 14 + 60);
    EXPECT_EQ(fs::path(files[1].path).filename(), "F08011400A100.asf");
    std::ifstream in(dir.path() / "index0.conf", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kIndexHeaderSize + 2 * kIndexRecordSize);
    IndexRecord r;
    ASSERT_TRUE(ParseIndexRecord(bytes.data() + kIndexHeaderSize, kIndexRecordSize, &r));
    EXPECT_EQ(r.length, 15); // last picture at 13.46 s, + 2

    o.gaps = {{100, 500}}; // a recording of 4 s has pictures 0 to 99
    const fs::path other = dir.path() / "other";
    EXPECT_THROW(recgen::WriteDemoDisk(other.string(), o), std::runtime_error);
    EXPECT_FALSE(fs::exists(other));
}

} // namespace
