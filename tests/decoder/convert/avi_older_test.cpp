// The older recordings: each ending selects its reader, a generated file of each
// kind converts to one AVI per channel that ffprobe and ffmpeg read without a
// complaint, with the pictures' own size, the kind's sound and the name's rate.
#include "AviInspect.h"
#include "WorkFolders.h"
#include "../../asf/asf_test_util.h"
#include "QUOLAN_Decoder.h"
#include "convert/CAviFileAsf.h"
#include "convert/KeyFramePicture.h"
#include "convert/OlderAviReaders.h"
#include "gen/legacy_recording.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <typeinfo>

namespace {

namespace fs = std::filesystem;
using namespace ql;
using asftest::capture;

// The reader is chosen by the ending alone, upper case included, and ".sgf" shares the ASF reader.
// The refused paths show that only the last ending counts, that a name without a dot has no
// ending, and that a trailing slash leaves no ending.
TEST(AviOlderReaders, EachEndingSelectsItsReader)
{
    const struct {
        const char *path;
        const std::type_info &reader;
    } cases[] = {
        {"/d/a.stm", typeid(CAviFileStm)}, {"/d/a.atm", typeid(CAviFileAtm)}, {"/d/a.mad", typeid(CAviFile65xx)},
        {"/d/a.car", typeid(CAviFileV6)},  {"/d/a.m65", typeid(CAviFileM65)}, {"/d/a.ASF", typeid(CAviFileAsf)},
        {"/d/a.sgf", typeid(CAviFileAsf)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::unique_ptr<CAviFile> reader = CAviFile::ForSource(c.path);
        ASSERT_NE(reader, nullptr);
        // Binding a reference first gives typeid a plain polymorphic lvalue, so it reports the
        // dynamic type of the chosen reader.
        const CAviFile &chosen = *reader;
        EXPECT_EQ(typeid(chosen), c.reader);
    }
    for (const char *refused : {"/d/a.dat", "/d/a.avi", "/d/a.m65.bak", "/d/stm", "", "/d/a.car/"})
        EXPECT_EQ(CAviFile::ForSource(refused), nullptr) << refused;
}

// The MPEG-4 Part 2 cases start with its start codes: 00 00 01 B0, a video object and its layer
// (00, 20), or a picture (B6). The other cases are H.264 units (67 parameter set, 09 delimiter, 65
// slice), plain bytes, or nothing.
TEST(AviOlderReaders, StartCodesTellTheCodec)
{
    const struct {
        std::vector<uint8_t> bytes;
        bool mpeg4;
    } cases[] = {
        {{0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB5}, true},       // visual object sequence
        {{0, 0, 1, 0x00, 0, 0, 1, 0x20, 0x08}, true},    // object, then its layer
        {{0, 0, 1, 0xB6, 0x10}, true},                   // a plane alone
        {{0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68}, false}, // H.264 parameter set
        {{0, 0, 0, 1, 0x09, 0x10, 0, 0, 0, 1, 0x67}, false}, // access unit delimiter
        {{0, 0, 1, 0x65, 0x88}, false},
        {{1, 2, 3, 4}, false},
        {{}, false},
    };
    for (const auto &c : cases) EXPECT_EQ(LooksLikeMpeg4Part2(c.bytes.data(), c.bytes.size()), c.mpeg4);
    AviStatedVideo stated;
    const uint8_t junk[64] = {0, 0, 1, 0xB0, 0x55};
    // A sequence start code followed by no usable header makes the probe fail and leaves the
    // stated width at 0.
    EXPECT_FALSE(ProbeKeyFrame(junk, sizeof junk, &stated));
    EXPECT_EQ(stated.width, 0u);
}

// Mad and M65 files report 4 channels at the start, though 2 and 1 are written; the output files
// checked follow channels, not reported.
struct KindCase {
    recgen::LegacyKind kind;
    int channels;        // written
    int reported;        // the channel count the start returns
    const char *audioCodec;
    int sampleRate, audioChannels;
};

class AviOlderConvert : public ::testing::TestWithParam<KindCase> {
protected:
    WorkFolders work;
};

TEST_P(AviOlderConvert, GeneratedFileConverts)
{
    const KindCase &c = GetParam();
    recgen::LegacyPlan plan;
    plan.kind = c.kind;
    plan.channels = c.channels;
    plan.width = 352;
    plan.height = 288;
    plan.durationSeconds = 2;
    plan.startUnixSeconds = 1715500800;
    // The name's end time is the start plus durationSeconds, both in Unix seconds.
    plan.path = (work.root() / recgen::LegacyFileName(c.kind, 1715500800, 1715500802, 1)).string();
    const recgen::LegacyStats stats = recgen::WriteLegacyRecording(plan);

    ql::HeadlessWindow window;
    QL_HAVI avi = QL_OpenAviHandle();
    const std::string out = work.Out("old.avi");
    int32_t channels = 0;
    // A return of 1 means the start succeeded; the channel count is written through the pointer.
    ASSERT_EQ(QL_StartChangeAvi(avi, plan.path.c_str(), &channels, out.c_str(), window.handle(), 0x401, 0, 1, 1), 1);
    EXPECT_EQ(channels, c.reported);
    EXPECT_EQ(QL_CloseAviHandle(avi), 1);
    EXPECT_EQ(window.messages().back().lparam, 100);
    EXPECT_EQ(window.messages().back().wparam, 0);

    // Pictures are split evenly over the channels written, so each output holds videoFrames /
    // channels pictures.
    const uint32_t pictures = stats.videoFrames / uint32_t(c.channels);
    size_t files = 0;
    for (int ch = 0; ch < c.channels; ++ch) {
        // The first channel's file takes the requested name; each channel n > 1 gets old_n.avi.
        const std::string file = ch == 0 ? out : work.Out("old_" + std::to_string(ch + 1) + ".avi");
        SCOPED_TRACE(file);
        ++files;
        const AviInfo info = InspectAvi(file);
        EXPECT_TRUE(info.faults.empty()) << ::testing::PrintToString(info.faults);
        EXPECT_EQ(info.VideoChunks(), pictures);
        EXPECT_EQ(info.compression, "FMP4");
        EXPECT_EQ(info.width, 352u);
        EXPECT_EQ(info.bitmapHeight, 288u);
        EXPECT_EQ(info.usPerFrame, 40000u); // standard 0, every picture
        EXPECT_EQ(capture("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                          "stream=codec_name,width,height,nb_read_packets -of csv=p=0 '" + file + "'"),
                  "mpeg4,352,288," + std::to_string(pictures) + "\n");
        EXPECT_EQ(capture("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                          "-of csv=p=0 '" + file + "'"),
                  std::string(c.audioCodec) + "," + std::to_string(c.sampleRate) + "," +
                      std::to_string(c.audioChannels) + "\n");
        // Redirecting 2>&1 before >/dev/null sends ffprobe's warnings to the captured output and
        // drops its normal output, so only the warnings are compared with the empty string.
        EXPECT_EQ(capture("ffprobe -v warning -show_streams '" + file + "' 2>&1 >/dev/null"), "");
        EXPECT_EQ(capture("ffmpeg -nostdin -v error -i '" + file + "' -f null - 2>&1"), "");
    }
    // Channels without pictures make no file; no work file is left.
    size_t written = 0;
    // Each .avi entry adds 1 through the bool comparison.
    for (const auto &e : fs::directory_iterator(work.out())) written += e.path().extension() == ".avi";
    EXPECT_EQ(written, files);
    EXPECT_TRUE(fs::is_empty(work.tmp()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AviOlderConvert,
                         ::testing::Values(KindCase{recgen::LegacyKind::Stm, 1, 1, "pcm_mulaw", 8000, 1},
                                           KindCase{recgen::LegacyKind::Atm, 1, 1, "pcm_s16le", 48000, 2},
                                           KindCase{recgen::LegacyKind::Mad, 2, 4, "pcm_s16le", 8000, 1},
                                           KindCase{recgen::LegacyKind::Car, 3, 3, "pcm_mulaw", 8000, 1},
                                           KindCase{recgen::LegacyKind::M65, 1, 4, "pcm_s16le", 8000, 1}));

TEST(AviOlderRefusals, FilesWithoutTheirFramingAreRefused)
{
    TempDir dir;
    QL_HAVI avi = QL_OpenAviHandle();
    for (const char *ending : {".stm", ".atm", ".mad", ".car", ".m65"}) {
        SCOPED_TRACE(ending);
        const std::string path = dir.file(std::string("noise") + ending);
        std::vector<uint8_t> noise(200000);
        // The bytes follow a fixed arithmetic pattern with no framing of any kind, so every run
        // sees the same input.
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
        asftest::writeBytes(path, noise);
        int32_t channels = -1;
        EXPECT_EQ(QL_StartChangeAvi(avi, path.c_str(), &channels, dir.file("o.avi").c_str(), nullptr, 0, 0, 1, 1), 0);
        // A refused start leaves the channel count untouched at -1.
        EXPECT_EQ(channels, -1);
        // An empty file with each ending is refused too.
        asftest::writeBytes(path, {});
        EXPECT_EQ(QL_StartChangeAvi(avi, path.c_str(), &channels, dir.file("o.avi").c_str(), nullptr, 0, 0, 1, 1), 0);
    }
    QL_CloseAviHandle(avi);
    EXPECT_FALSE(fs::exists(dir.file("o.avi")));
}

TEST(AviOlderCodes, NameCodesSetTheRate)
{
    // A ".stm" name with standard flag 1 (len - 9) and rate index 1 (len - 7).
    CAviFileStm reader;
    TempDir dir;
    recgen::LegacyPlan plan;
    plan.kind = recgen::LegacyKind::Stm;
    plan.durationSeconds = 1;
    std::string name = recgen::LegacyFileName(recgen::LegacyKind::Stm, 1715500800, 1715500801, 1);
    // The generator's name ends in "0_025.stm"; replacing those five characters with "1_115" puts
    // '1' at size-9 and at size-7, the standard and rate positions.
    ASSERT_EQ(name.substr(name.size() - 9), "0_025.stm");
    name.replace(name.size() - 9, 5, "1_115");
    plan.path = dir.file(name);
    recgen::WriteLegacyRecording(plan);
    ASSERT_TRUE(reader.Open(plan.path));
    EXPECT_EQ(reader.Codes(0).standard, '1');
    EXPECT_EQ(reader.Codes(0).rate, '1');
    // 66667 us matches the ChannelCodes row for standard '1', rate '1'.
    EXPECT_EQ(reader.Layout(0, true).video.usPerFrame, 66667u);
}

} // namespace
