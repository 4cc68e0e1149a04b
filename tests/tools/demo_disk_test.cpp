// A small demo disk: folders, names, "index0.conf" and what the files hold.
#include "../decoder/recording/asf_fixture.h"
#include "gen/demo_disk.h"
#include "playback/IndexRecord.h"
#include "recording/CQLAsfFile.h"
#include "recording/RecordingName.h"
#include "vehicle/vehicle_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// The base options each test here starts from. It gives 2 days × 2 channels × 3 periods = 12
// files, and 4.0 / 60 minutes is four seconds per recording.
recgen::DemoDiskOptions smallDisk()
{
    recgen::DemoDiskOptions o;
    o.days = 2;
    o.channels = 2;
    o.minutes = 4.0 / 60;
    o.periodsPerDay = 3;
    o.smallPictures = true;
    return o;
}

TEST(DemoDisk, FileNamesHaveTheRecorderShapes)
{
    EXPECT_EQ(recgen::RecordingFileName(8, 0, 0, 1, 1), "F08000000c100.asf");
    EXPECT_EQ(recgen::RecordingFileName(8, 1, 6, 2, 2), "F08010600A200.asf");
    EXPECT_EQ(recgen::RecordingFileName(23, 59, 58, 4, 7), "F23595800A40070.asf");
    // The generator and the recorder's name parser must agree: IsRecordingFileName accepts every
    // generated name, RecordingKind returns the kind passed in, and the fourth argument shows up
    // as the digit at index 10.
    for (int kind : {1, 2, 7, 12}) {
        const std::string n = recgen::RecordingFileName(10, 20, 30, 3, kind);
        EXPECT_TRUE(IsRecordingFileName(n)) << n;
        EXPECT_EQ(RecordingKind(n), kind) << n;
        EXPECT_EQ(n[10], '3');
    }
}

TEST(DemoDisk, FoldersFilesAndIndex)
{
    TempDir dir;
    const auto files = recgen::WriteDemoDisk(dir.path().string(), smallDisk());
    // Twelve files, the product of the days, channels and periods of smallDisk.
    ASSERT_EQ(files.size(), 12u);
    EXPECT_TRUE(fs::is_directory(dir.path() / "2024-05-12"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "2024-05-13"));

    std::ifstream in(dir.path() / "index0.conf", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The index is a fixed header followed by one fixed-size record per file, in the same order as
    // the returned files; the loop below depends on that order.
    ASSERT_EQ(bytes.size(), kIndexHeaderSize + 12 * kIndexRecordSize);
    // The first four bytes are read little-endian. The top byte is cast to uint32_t before the
    // shift, so a set high bit cannot overflow int.
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24, 0x12345678u);
    std::map<int, int> kinds;
    for (size_t i = 0; i < files.size(); ++i) {
        IndexRecord r;
        ASSERT_TRUE(ParseIndexRecord(bytes.data() + kIndexHeaderSize + i * kIndexRecordSize, kIndexRecordSize, &r));
        EXPECT_TRUE(IsLiveIndexRecord(r));
        const recgen::DemoFile &f = files[i];
        EXPECT_EQ(r.path, f.diskPath);
        // Index paths start with "/sd/". Dropping those four characters gives a path relative to
        // the disk folder, which must exist on disk.
        ASSERT_EQ(r.path.compare(0, 4, "/sd/"), 0);
        EXPECT_TRUE(fs::exists(dir.path() / r.path.substr(4))) << r.path;
        EXPECT_EQ(r.name, fs::path(f.path).filename().string());
        EXPECT_EQ(r.kind, RecordingKind(r.name));
        EXPECT_EQ(r.length, 5); // 4 s of pictures: last at 3.96 s, + 2
        ++kinds[r.kind];

        CQLAsfFile reader;
        int channels = 4, channel = 0;
        // Open returns 1 on success and writes the file's channel through the third argument,
        // which must match the channel the generator used.
        ASSERT_EQ(reader.Open(f.path.c_str(), &channels, &channel), 1) << f.path;
        EXPECT_EQ(channel, f.channel);
        PlayTime start{}, end{};
        ASSERT_EQ(reader.GetTimeRange(&start, &end, nullptr), 1);
        // The start time must agree three ways: the generator's Unix seconds, the index record's
        // fields, and the header fields read back from the file.
        EXPECT_EQ(PlayTimeToSeconds(start), f.startUnixSeconds);
        EXPECT_EQ(start.year, r.year);
        EXPECT_EQ(start.day, r.day);
        EXPECT_EQ(start.hour, r.hour);
        EXPECT_EQ(start.minute, r.minute);
        // the date stored in the file agrees with the folder
        const ASF_FILE_INFO &info = reader.GetFileInfo();
        // The file keeps the year as an offset from 2000.
        EXPECT_EQ(info.start_year + 2000, r.year);
        EXPECT_EQ(info.start_hour, r.hour);
    }
    // The 12 files split evenly over kinds 1, 2 and 7, four of each.
    EXPECT_EQ(kinds[1], 4);
    EXPECT_EQ(kinds[2], 4);
    EXPECT_EQ(kinds[7], 4);
}

TEST(DemoDisk, StreamsOfARecording)
{
    TempDir dir;
    recgen::DemoDiskOptions o = smallDisk();
    o.days = 1;
    o.channels = 1;
    o.periodsPerDay = 1;
    // One day, one channel and one period leave a single file, so the counts below belong to one
    // four-second recording.
    const auto files = recgen::WriteDemoDisk(dir.path().string(), o);
    ASSERT_EQ(files.size(), 1u);
    CQLAsfFile reader;
    int channels = 4;
    ASSERT_EQ(reader.Open(files[0].path.c_str(), &channels, nullptr), 1);
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    std::map<FrameType, int> counts;
    int length = 0;
    double lastSpeed = -1;
    HI_VOICE_STATE voice{};
    // The decoder state carries from frame to frame, so it is reset once and every voice frame is
    // decoded through it in file order.
    ASSERT_EQ(HI_VOICE_DecReset(&voice, 4), 0);
    int loudest = 0;
    while (reader.ReadFrame(buffer.data(), buffer.size(), &length) == 1) {
        MediaFrameHeader h;
        ASSERT_TRUE(ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h));
        ++counts[h.tag];
        // Each frame read into the buffer begins with a 16-byte header, and its payload follows
        // directly.
        const uint8_t *payload = buffer.data() + 16;
        if (h.tag == kFrameSideData) {
            vehicle::VehicleRecord r;
            ASSERT_TRUE(vehicle::ParseVehicleRecord(payload, h.payloadSize(), &r));
            EXPECT_EQ(r.flags, 0x0F);
            EXPECT_EQ(r.gps.fix, 'A');
            EXPECT_LE(r.gps.speed, 6000);
            EXPECT_LT(r.gps.course, 36000);
            // Speed is kept in hundredths, so for example 1234 becomes 12.34; the bound of 6000
            // keeps it at or under 60.
            lastSpeed = r.gps.speed / 100.0;
        }
        if (h.tag == kFrameAudio) {
            // five G.726 16 kbit/s voice frames of 160 samples, which the kit decodes
            ASSERT_EQ(h.payloadSize(), 5u * 44);
            for (int f = 0; f < 5; ++f) {
                const uint8_t *frame = payload + 44 * f;
                EXPECT_EQ(frame[0], 0x00);
                EXPECT_EQ(frame[1], 0x01);
                EXPECT_EQ(frame[2], 20);
                EXPECT_EQ(frame[3], 0);
                int16_t pcm[HI_VOICE_MAX_DECODED_SAMPLES];
                int16_t samples = 0;
                ASSERT_EQ(HI_VOICE_DecodeFrame(&voice, frame, pcm, &samples), 0);
                ASSERT_EQ(samples, 160);
                for (int i = 0; i < samples; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(pcm[i])));
            }
        }
    }
    // Four seconds at one picture per 40 ms is 100 pictures: one key frame a second (4) plus 96
    // others. The 40 audio frames × 5 voice frames × 160 samples give 32000 samples, which is 8000
    // a second.
    EXPECT_EQ(counts[kFrameVideoKey], 4);
    EXPECT_EQ(counts[kFrameVideo], 96);
    EXPECT_EQ(counts[kFrameSideData], 20);
    EXPECT_EQ(counts[kFrameAudio], 40);
    EXPECT_GE(lastSpeed, 0);
    EXPECT_GT(loudest, 2000); // the tone, not silence
}

TEST(DemoDisk, RefusesImpossibleOptions)
{
    TempDir dir;
    recgen::DemoDiskOptions o = smallDisk();
    // o is reset to smallDisk before each case, so only one field is out of range at a time, and
    // each one alone must make WriteDemoDisk throw.
    o.channels = 5;
    EXPECT_THROW(recgen::WriteDemoDisk(dir.path().string(), o), std::runtime_error);
    o = smallDisk();
    o.periodsPerDay = 2000;
    EXPECT_THROW(recgen::WriteDemoDisk(dir.path().string(), o), std::runtime_error);
    o = smallDisk();
    o.minutes = 0;
    EXPECT_THROW(recgen::WriteDemoDisk(dir.path().string(), o), std::runtime_error);
}

} // namespace
