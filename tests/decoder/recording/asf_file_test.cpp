// CQLAsfFile over small recordings written through libasf.
#include "asf_fixture.h"
#include "recording/CQLAsfFile.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int64_t k20110512 = 1305158400; // 2011-05-12 00:00:00 UTC

// Builds a PlayTime from calendar fields; everything else in it is value-initialised to zero.
PlayTime at(int y, int mo, int d, int h, int mi, int s)
{
    PlayTime t{};
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

// One frame as a reader delivers it: the parsed 16-byte header and a copy of the payload bytes
// that follow it.
struct Frame {
    MediaFrameHeader header;
    std::vector<uint8_t> payload;
};

// Cuts a reader's output buffer into frames. Each is a 16-byte MediaFrameHeader followed by
// payloadSize() bytes, and the walk steps 16 + n at a time until length is used up. Ten 220-byte
// audio frames, for example, fill 10 * 236 = 2360 bytes and come back as ten entries.
std::vector<Frame> splitFrames(const uint8_t *data, int length)
{
    std::vector<Frame> out;
    size_t at = 0;
    while (at < static_cast<size_t>(length)) {
        Frame f;
        EXPECT_TRUE(ReadMediaFrameHeader(data + at, length - at, &f.header));
        const size_t n = f.header.payloadSize();
        f.payload.assign(data + at + 16, data + at + 16 + n);
        at += 16 + n;
        out.push_back(std::move(f));
    }
    return out;
}

class AsfFileTest : public ::testing::Test {
protected:
    // Sized to the reader's own work-buffer constant; next() and most of the reads below write
    // here.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(CQLAsfFile::kWorkBufferSize);
    TempDir dir;

    // Writes a fixture recording under the temporary folder. The default creation time is
    // 2011-05-12 06:07:08 UTC, which is what the reader falls back to when the folder is not a
    // date or the file name is not a recording name.
    fs::path write(const std::string &relative, const std::vector<TestFrame> &frames,
                   int64_t created = k20110512 + 6 * 3600 + 7 * 60 + 8)
    {
        const fs::path p = dir.path() / relative;
        WriteFixtureAsf(p, frames, created);
        return p;
    }
    // Reads exactly one frame and splits it. The test fails if ReadFrame does not return 1 or if
    // the buffer holds other than one frame. In that case an empty Frame is returned, so callers
    // never index an empty vector.
    Frame next(CQLAsfFile &r)
    {
        int length = 0;
        EXPECT_EQ(r.ReadFrame(buffer.data(), buffer.size(), &length), 1);
        auto frames = splitFrames(buffer.data(), length);
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? Frame{} : frames[0];
    }
};

// Stamps are microseconds relative to the first key frame, which gets 1000. Here the key frame
// sits at 3000 ms and the audio at 2960 ms, so the audio is stamped 1000 - 40000, and the picture
// 40 ms after the key gets 41000. The stored order is audio 2960, key 3000, side data 3000, audio
// 3000, then video 3040.
TEST_F(AsfFileTest, FirstKeyFrameIsStampedOneMillisecond)
{
    // an audio frame stored before the first picture gets a smaller stamp
    std::vector<TestFrame> frames = {{Stream::Audio, 2960, true, 220}};
    for (const TestFrame &f : RegularFrames(3, 3000)) frames.push_back(f);
    const fs::path p = write("2011-05-12/F10203000c1xx.asf", frames);
    CQLAsfFile r;
    int channels = 4, channel = 0;
    // Channels starts at 4, so the check proves Open overwrites it; the name's "c1" gives channel
    // 1.
    ASSERT_EQ(r.Open(p.c_str(), &channels, &channel), 1);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(channel, 1);
    Frame audio = next(r);
    EXPECT_EQ(audio.header.tag, kFrameAudio);
    EXPECT_EQ(audio.header.timestampUs, 1000 - 40000);
    EXPECT_EQ(audio.payload, FixturePayload(0, 220));
    Frame key = next(r);
    EXPECT_EQ(key.header.tag, kFrameVideoKey);
    EXPECT_EQ(key.header.timestampUs, 1000);
    // The header's length field counts 8 bytes more than the 3000-byte payload.
    EXPECT_EQ(key.header.length, 3000u + 8);
    Frame side = next(r);
    EXPECT_EQ(side.header.tag, kFrameSideData);
    EXPECT_EQ(next(r).header.tag, kFrameAudio);
    Frame video = next(r);
    EXPECT_EQ(video.header.tag, kFrameVideo);
    EXPECT_EQ(video.header.timestampUs, 41000);
    // The position follows the last frame delivered: 41000 us reads back as 41 ms.
    EXPECT_EQ(r.GetPositionMs(), 41);
}

TEST_F(AsfFileTest, TimesFromFolderAndNameElseFromTheFile)
{
    const std::vector<TestFrame> frames = RegularFrames(4);
    const fs::path dated = write("2011-05-12/F10203000c3xx.asf", frames);
    const fs::path plain = write("video/F10203000c3xx.asf", frames);
    const fs::path odd = write("2040-01-01/F1020300c3xx.asf", frames);
    struct Case {
        fs::path path;
        PlayTime start;
        int channel;
    } cases[] = {
        {dated, at(2011, 5, 12, 10, 20, 30), 3},
        {plain, at(2011, 5, 12, 10, 20, 30), 3},  // date stored in the file: 2011-05-12 06:07:08
        {odd, at(2000, 1, 1, 6, 7, 8), 1},        // folder year clamped, 16-character name
    };
    // A fresh reader is made for each case, so nothing carries over from a previous open. The
    // channel pointer is passed as nullptr, which Open accepts, and the channel is read back
    // through GetChannel instead.
    for (const Case &c : cases) {
        CQLAsfFile r;
        int channels = 4;
        ASSERT_EQ(r.Open(c.path.c_str(), &channels, nullptr), 1) << c.path;
        PlayTime start{}, end{};
        int rate = 0;
        ASSERT_EQ(r.GetTimeRange(&start, &end, &rate), 1);
        EXPECT_EQ(PlayTimeToSeconds(start), PlayTimeToSeconds(c.start)) << c.path;
        EXPECT_EQ(r.GetChannel(), c.channel) << c.path;
        // last picture at 3.96 s: 3 + 2 seconds
        EXPECT_EQ(r.GetLength(), 5);
        EXPECT_EQ(PlayTimeToSeconds(end) - PlayTimeToSeconds(start), 5);
        EXPECT_EQ(rate, 25);
        EXPECT_EQ(r.GetFileType(), 6);
        EXPECT_EQ(r.GetSubType(), 10);
    }
}

TEST_F(AsfFileTest, SeekSecondBounds)
{
    const fs::path p = write("2011-05-12/F10203000c1xx.asf", RegularFrames(4));
    CQLAsfFile r;
    int channels = 4;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    ASSERT_EQ(r.GetLength(), 5);
    // Valid seconds run from 0 to GetLength() inclusive: with a length of 5, -1 and 6 fail, while
    // 5 succeeds further down.
    EXPECT_EQ(r.SeekSecond(-1), 0);
    EXPECT_EQ(r.SeekSecond(6), 0);
    // Thirty frames in, a seek to 0 still returns the first key frame with the payload of list
    // index 0, so a seek can move backwards as well as forwards.
    for (int i = 0; i < 30; ++i) next(r);
    ASSERT_EQ(r.SeekSecond(0), 1);
    Frame first = next(r);
    EXPECT_EQ(first.header.tag, kFrameVideoKey);
    EXPECT_EQ(first.header.timestampUs, 1000);
    EXPECT_EQ(first.payload, FixturePayload(0, 3000));
    // a seek lands on a key frame at or before the wanted time
    ASSERT_EQ(r.SeekSecond(3), 1);
    Frame key = next(r);
    EXPECT_EQ(key.header.tag, kFrameVideoKey);
    // Key frames are written every second from 0 ms and are stamped 1000, 1001000, 2001000 and
    // 3001000 us; a seek to second 3 may land on either of the last two.
    EXPECT_LE(key.header.timestampUs, 3001000);
    EXPECT_GE(key.header.timestampUs, 2001000);
    // within the length but after the last picture (3.96 s): played from the key
    // frames of the last second, as a seek to that second would be
    for (int second : {4, 5}) {
        ASSERT_EQ(r.SeekSecond(second), 1) << second;
        Frame last = next(r);
        EXPECT_EQ(last.header.tag, kFrameVideoKey) << second;
        EXPECT_LE(last.header.timestampUs, 3001000) << second;
        EXPECT_GE(last.header.timestampUs, 2001000) << second;
    }
}

TEST_F(AsfFileTest, KeyFrameSearchGivesUpAfterAHundredFrames)
{
    // Lays out one key frame, then 150 ordinary pictures, then two key frames at 6040 and 6080 ms.
    // The first search returns the key at 0 ms, stamped 1000.
    std::vector<TestFrame> frames = {{Stream::Video, 0, true, 500}};
    for (int i = 1; i <= 150; ++i) frames.push_back({Stream::Video, i * 40, false, 100});
    frames.push_back({Stream::Video, 151 * 40, true, 500});
    frames.push_back({Stream::Video, 152 * 40, true, 500});
    const fs::path p = write("v/F10203000c1xx.asf", frames);
    CQLAsfFile r;
    int channels = 4, length = -1;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    ASSERT_EQ(r.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1), 1);
    EXPECT_EQ(splitFrames(buffer.data(), length)[0].header.timestampUs, 1000);
    length = -1;
    // The second search scans 100 pictures without meeting a key, returns 2 and leaves length
    // untouched. The following call, asking for the second key ahead, returns the one at 6080 ms.
    EXPECT_EQ(r.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1), 2);
    EXPECT_EQ(length, -1); // nothing delivered
    // the search goes on from where it stopped: the second key frame after 50 more frames
    ASSERT_EQ(r.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 2), 1);
    EXPECT_EQ(splitFrames(buffer.data(), length)[0].header.timestampUs, 152 * 40000 + 1000);
    // With no key frame left, the search returns 0, zeroes length and leaves the position at the
    // end.
    EXPECT_EQ(r.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(r.IsEnd(), 1);
    EXPECT_EQ(r.GetPosition(), r.GetLength());
}

TEST_F(AsfFileTest, PreviousKeyFramesStepBackToTheStart)
{
    const fs::path p = write("v/F10203000c1xx.asf", RegularFrames(4));
    CQLAsfFile r;
    int channels = 4, length = 0;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    ASSERT_EQ(r.SeekToEnd(), 1);
    EXPECT_EQ(r.GetPositionMs(), 5000);
    std::vector<int64_t> stamps;
    // Starting from the end (5000 ms), each call steps back one key frame, from 3001000 down to
    // 1000 us. The call after the first frame returns other than 1, zeroes length and leaves the
    // position at 0 with IsEnd set.
    while (r.ReadPrevKeyFrame(buffer.data(), buffer.size(), &length, 1) == 1)
        stamps.push_back(splitFrames(buffer.data(), length)[0].header.timestampUs);
    EXPECT_EQ(stamps, (std::vector<int64_t>{3001000, 2001000, 1001000, 1000}));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_EQ(r.IsEnd(), 1);
    // two at a time
    ASSERT_EQ(r.SeekToEnd(), 1);
    // With n = 2 the nearest key back from the end is passed over, giving 2001000.
    ASSERT_EQ(r.ReadPrevKeyFrame(buffer.data(), buffer.size(), &length, 2), 1);
    EXPECT_EQ(splitFrames(buffer.data(), length)[0].header.timestampUs, 2001000);
}

TEST_F(AsfFileTest, AudioFramesOneOrTenAfterAJump)
{
    const fs::path p = write("v/F10203000c1xx.asf", RegularFrames(8));
    CQLAsfFile r;
    int channels = 4, length = 0;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    // n = 0 returns only the next audio frame. It is the one at 0 ms, stored after the key picture
    // and side data of that time, stamped 1000 us and 236 bytes with its header.
    ASSERT_EQ(r.ReadAudioFrames(buffer.data(), buffer.size(), &length, 0), 1);
    auto one = splitFrames(buffer.data(), length);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].header.tag, kFrameAudio);
    EXPECT_EQ(length, 220 + 16);
    EXPECT_EQ(one[0].header.timestampUs, 1000);
    // n = 2: three seconds further on (from the key frame at or before), ten frames
    ASSERT_EQ(r.ReadAudioFrames(buffer.data(), buffer.size(), &length, 2), 1);
    auto ten = splitFrames(buffer.data(), length);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(length, 10 * (220 + 16));
    // Consecutive audio frames are 100 ms apart, because the fixture writes one every 100 ms.
    for (size_t i = 0; i < ten.size(); ++i) {
        EXPECT_EQ(ten[i].header.tag, kFrameAudio);
        if (i) {
            EXPECT_EQ(ten[i].header.timestampUs - ten[i - 1].header.timestampUs, 100000);
        }
    }
    EXPECT_GE(ten[0].header.timestampUs, 2001000);
    EXPECT_LE(ten[0].header.timestampUs, 3101000);
    // a jump past the end fails and moves the position to 0
    EXPECT_EQ(r.ReadAudioFrames(buffer.data(), buffer.size(), &length, 100), 0);
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_EQ(r.IsEnd(), 1);
}

TEST_F(AsfFileTest, FrameLargerThanTheBufferIsSkippedNeverWritten)
{
    const fs::path p = write("v/F10203000c1xx.asf", RegularFrames(2));
    CQLAsfFile r;
    int channels = 4, length = 0;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    // The buffer holds 1064 bytes, but only 1000 are offered. The 64 spare bytes, all 0xA5, show
    // whether a read writes past the capacity it was given.
    std::vector<uint8_t> small(1000 + 64, 0xA5);
    // first frame: the 3000-byte key frame
    EXPECT_EQ(r.ReadFrame(small.data(), 1000, &length), CQLAsfFile::kReadTooLarge);
    EXPECT_EQ(length, 0);
    // The skipped frame is counted. The byte check covers all 1064 bytes, so not even a header was
    // written.
    EXPECT_EQ(r.GetOversizedFrames(), 1u);
    for (size_t i = 0; i < small.size(); ++i) ASSERT_EQ(small[i], 0xA5) << i;
    // the read goes on after it
    ASSERT_EQ(r.ReadFrame(small.data(), 1000, &length), 1);
    MediaFrameHeader h;
    ASSERT_TRUE(ReadMediaFrameHeader(small.data(), static_cast<size_t>(length), &h));
    EXPECT_EQ(h.tag, kFrameSideData);
    for (size_t i = static_cast<size_t>(length); i < small.size(); ++i) ASSERT_EQ(small[i], 0xA5) << i;
    // a buffer too small even for the header
    EXPECT_EQ(r.ReadFrame(small.data(), 15, &length), CQLAsfFile::kReadTooLarge);
    EXPECT_EQ(r.ReadFrame(nullptr, 0, &length), CQLAsfFile::kReadTooLarge);
    // payload reads and key-frame reads are guarded alike
    ASSERT_EQ(r.Rewind(), 1);
    FrameType tag = 0;
    int64_t ts = 0;
    // ReadPayload writes no header, so a capacity of 2999 is one byte short of the 3000-byte key
    // payload.
    EXPECT_EQ(r.ReadPayload(small.data(), 2999, &length, &tag, &ts), CQLAsfFile::kReadTooLarge);
    ASSERT_EQ(r.Rewind(), 1);
    EXPECT_EQ(r.ReadNextKeyFrame(small.data(), 1000, &length, 1), CQLAsfFile::kReadTooLarge);
    // ten audio frames into room for three: the three that fit
    ASSERT_EQ(r.Rewind(), 1);
    // Room for 808 bytes holds three 236-byte audio frames (708 bytes) but not a fourth (944); the
    // call still succeeds and returns the three.
    ASSERT_EQ(r.ReadAudioFrames(small.data(), 3 * 236 + 100, &length, 1), 1);
    EXPECT_EQ(length, 3 * 236);
}

TEST_F(AsfFileTest, PayloadReadsStampInMicroseconds)
{
    const fs::path p = write("v/F10203000c1xx.asf", RegularFrames(2));
    CQLAsfFile r;
    int channels = 4, length = 0;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    FrameType tag = 0;
    int64_t ts = -1;
    ASSERT_EQ(r.ReadPayload(buffer.data(), buffer.size(), &length, &tag, &ts), 1);
    EXPECT_EQ(tag, kFrameVideoKey);
    EXPECT_EQ(ts, 1000);
    EXPECT_EQ(length, 3000);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 3000), FixturePayload(0, 3000));
    // RegularFrames(2) writes 50 pictures and a side-data frame with every fifth picture (10). It
    // also writes audio every 100 ms up to the last picture at 1960 ms, that is 0 to 1900, 20
    // frames. The loop therefore counts 80.
    int frames = 1;
    while (r.ReadPayload(buffer.data(), buffer.size(), &length, &tag, &ts) == 1) ++frames;
    EXPECT_EQ(frames, 50 + 10 + 20);
    // at the end the length reports the position in seconds
    EXPECT_EQ(length, r.GetLength());
}

TEST_F(AsfFileTest, SeeksByTime)
{
    const fs::path p = write("2011-05-12/F10203000c1xx.asf", RegularFrames(4));
    CQLAsfFile r;
    int channels = 4;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    // The recording spans 10:20:30, from the folder date and the name time, to 10:20:35, given the
    // length of 5 s. Times outside that span fail, and 10:20:32 lands 2000 ms in, on a key frame.
    EXPECT_EQ(r.SeekToTime(at(2011, 5, 12, 10, 20, 29)), 0);
    EXPECT_EQ(r.SeekToTime(at(2011, 5, 12, 10, 20, 36)), 0);
    ASSERT_EQ(r.SeekToTime(at(2011, 5, 12, 10, 20, 32)), 1);
    EXPECT_EQ(r.GetPositionMs(), 2000);
    EXPECT_EQ(next(r).header.tag, kFrameVideoKey);
    EXPECT_EQ(r.SeekToTimeChecked(at(2011, 5, 12, 10, 20, 33)), 1);
    EXPECT_EQ(r.SeekToTimeChecked(at(2011, 5, 12, 10, 20, 36)), 0);
    // SeekMs rejects negative values. IsInRange takes seconds from the start and accepts 0 up to
    // the length inclusive.
    EXPECT_EQ(r.SeekMs(-1), 0);
    EXPECT_EQ(r.IsInRange(5), 1);
    EXPECT_EQ(r.IsInRange(6), 0);
    EXPECT_EQ(r.IsInRange(-1), 0);
}

TEST_F(AsfFileTest, OlderTypesTakeRateAndTimesFromTheirNames)
{
    // a ".mad" name whose standard flag is 1: 30 frames a second; the content is
    // not read here (the file engine reads it), so any readable body will do
    const std::string name = OlderMadName();
    const fs::path p = write("old/" + name, RegularFrames(2));
    CQLAsfFile r;
    // OpenForInfo takes the type, rate and times from the name alone. With rate digit 0, the
    // 30-frame row gives a 33 ms interval and a rate of 30.
    ASSERT_EQ(r.OpenForInfo(p.c_str(), 0), 1);
    EXPECT_EQ(r.GetFileType(), 3);
    EXPECT_EQ(r.GetFrameInterval(), 33);
    PlayTime start{}, end{};
    int rate = 0;
    ASSERT_EQ(r.GetTimeRange(&start, &end, &rate), 1);
    EXPECT_EQ(rate, 30);
    // Years from older names stay two-digit: 2011 reads as 11.
    EXPECT_EQ(start.year, 11);
    EXPECT_EQ(start.hour, 10);
    EXPECT_EQ(end.hour, 11);
    EXPECT_EQ(r.GetLength(), 3600) << "from 10:20:30 to 11:20:30";
    EXPECT_EQ(r.IsLengthUnknown(), 0);
    EXPECT_EQ(r.OpenForInfo((p.string() + ".gone.mad").c_str(), 0), 0) << "a missing file does not open";
    // an ASF name is no older type
    const fs::path asf = write("old/F10203000c1xx.asf", RegularFrames(1));
    // A failed OpenForInfo leaves the reader closed, even though it had an older file open just
    // before.
    EXPECT_EQ(r.OpenForInfo(asf.c_str(), 0), 0);
    EXPECT_EQ(r.IsOpen(), 0);
    // the same reader opened again on an ASF recording is an ASF reader again
    ASSERT_EQ(r.OpenForInfo(p.c_str(), 0), 1);
    int channels = 4;
    // Open on an ASF file replaces what the older name set: type 6, subtype 10 and a 40 ms
    // interval.
    ASSERT_EQ(r.Open(asf.c_str(), &channels, nullptr), 1);
    EXPECT_EQ(r.GetFileType(), 6);
    EXPECT_EQ(r.GetSubType(), 10);
    EXPECT_EQ(r.GetFrameInterval(), 40);
    EXPECT_EQ(channels, 1);
}

TEST_F(AsfFileTest, ClosedAndBrokenFiles)
{
    CQLAsfFile r;
    int channels = 4, length = 77;
    // A reader that was never opened fails reads and still zeroes the length it was given (77
    // here).
    EXPECT_EQ(r.ReadFrame(buffer.data(), buffer.size(), &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(r.ReadPrevKeyFrame(buffer.data(), buffer.size(), &length, 1), 0);
    EXPECT_EQ(r.GetTimeRange(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(r.Open(nullptr, &channels, nullptr), 0);
    // Open fails on a name that is no ASF file, on a missing file and on 5000 bytes that do not
    // parse. None of these leaves the reader open, and Close returns 1 even with nothing open,
    // twice in a row.
    EXPECT_EQ(r.Open("a.b", &channels, nullptr), 0);
    EXPECT_EQ(r.Open((dir.path() / "missing.asf").c_str(), &channels, nullptr), 0);
    const fs::path garbage = dir.path() / "garbage.asf";
    std::ofstream(garbage) << std::string(5000, 'x');
    EXPECT_EQ(r.Open(garbage.c_str(), &channels, nullptr), 0);
    EXPECT_EQ(r.IsOpen(), 0);
    EXPECT_EQ(r.Close(), 1);
    EXPECT_EQ(r.Close(), 1);
}

TEST_F(AsfFileTest, ReportsTheOpenedLength)
{
    const fs::path p = write("v/F10203000c1xx.asf", RegularFrames(3));
    ql::HeadlessWindow window;
    CQLAsfFile r;
    // The report target is set before Open, which posts the given message id to the window. wparam
    // carries the length in seconds: RegularFrames(3) ends at 2960 ms, which gives 4.
    r.SetReportTarget(window.handle(), 0x8123);
    int channels = 4;
    ASSERT_EQ(r.Open(p.c_str(), &channels, nullptr), 1);
    ql::PostedMessage m{};
    ASSERT_TRUE(window.wait_for_message(0x8123, 2000, &m));
    EXPECT_EQ(m.wparam, 4);
    EXPECT_EQ(m.lparam, 0);
}

TEST(AnalyFileRate, ByNameAlone)
{
    PlayTime start{}, end{};
    start.year = 1234;
    int interval = -1;
    // QL_AnalyFileRate goes by the name only. An ASF name returns 0, while ".car" anywhere in the
    // path returns 1 yet writes neither the times nor the interval.
    EXPECT_EQ(QL_AnalyFileRate("/d/2011-05-12/F10203000c1xx.asf", &start, &end, &interval), 0);
    EXPECT_EQ(QL_AnalyFileRate("/d/x.car/F10203000c1xx.asf", &start, &end, &interval), 1);
    EXPECT_EQ(start.year, 1234); // nothing written
    EXPECT_EQ(interval, -1);
    EXPECT_EQ(QL_AnalyFileRate("/d/a.m65", &start, &end, &interval), 0);
    EXPECT_EQ(QL_AnalyFileRate(nullptr, &start, &end, &interval), 0);
    // Builds a 44-character layout B name with fields placed from the end: date 11-02-28, start
    // 23:00:00, end 00:30:00, standard flag 1 and rate digit 2. Index 2 of the 30-frame row gives
    // 133 ms. Because the end hour is before the start hour, the end date rolls to 11-03-01, since
    // 2011 is not a leap year.
    std::string stm(44, '_');
    stm.replace(0, 1, "/");
    stm.replace(44 - 35, 6, "110228");
    stm.replace(44 - 23, 6, "230000");
    stm.replace(44 - 16, 6, "003000");
    stm.replace(44 - 9, 1, "1");
    stm.replace(44 - 7, 1, "2");
    stm.replace(44 - 4, 4, ".stm");
    ASSERT_EQ(QL_AnalyFileRate(stm.c_str(), &start, &end, &interval), 1);
    EXPECT_EQ(interval, 133);
    EXPECT_EQ(start.year, 11);
    EXPECT_EQ(end.month, 3);
    EXPECT_EQ(end.day, 1);
}

} // namespace
