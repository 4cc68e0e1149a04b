// Conversion through the exports, as the client's editor uses it: generated
// recordings converted to AVI, read back structurally and by ffprobe/ffmpeg;
// progress, stops, closes and refusals.
#include "AviInspect.h"
#include "WorkFolders.h"
#include "../../asf/asf_test_util.h"
#include "QUOLAN_Decoder.h"
#include "gen/recording_writer.h"
#include "recording/CQLAsfFile.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using asftest::capture;

// The message id the progress posts must carry, checked in each progress test.
constexpr uint32_t kProgress = 0x0400 + 77;

// What the source holds, read through the library's own reader.
struct SourceFacts {
    uint32_t pictures = 0, audioFrames = 0;
    std::vector<uint32_t> keyPositions;
};

// Counts come from the library's own ASF reader, frame by frame, until ReadFrame no longer returns
// 1. Key positions are 0-based among all pictures, the same form KeyFramePositions returns, so the
// two compare directly.
SourceFacts FactsOf(const std::string &path)
{
    SourceFacts f;
    CQLAsfFile reader;
    int channels = 1;
    EXPECT_EQ(reader.Open(path.c_str(), &channels, nullptr), 1);
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    int length = 0;
    while (reader.ReadFrame(buffer.data(), buffer.size(), &length) == 1) {
        MediaFrameHeader h;
        ReadMediaFrameHeader(buffer.data(), size_t(length), &h);
        if (h.tag == kFrameVideoKey) f.keyPositions.push_back(f.pictures);
        if (h.tag == kFrameVideoKey || h.tag == kFrameVideo) ++f.pictures;
        if (h.tag == kFrameAudio) ++f.audioFrames;
    }
    return f;
}

// stderr is merged into the captured text, so any error ffprobe prints makes an equality check
// fail.
std::string Probe(const std::string &args, const std::string &file)
{
    return capture("ffprobe -v error " + args + " '" + file + "' 2>&1");
}

// ffprobe prints one line per packet. A flags field starting with 'K' marks a key packet, and i
// counts every line, so positions are among all video packets.
std::vector<uint32_t> ProbedKeyPositions(const std::string &file)
{
    std::istringstream lines(Probe("-select_streams v:0 -show_entries packet=flags -of csv=p=0", file));
    std::vector<uint32_t> keys;
    uint32_t i = 0;
    for (std::string line; std::getline(lines, line); ++i)
        if (!line.empty() && line[0] == 'K') keys.push_back(i);
    return keys;
}

struct Generated {
    std::string path;
    int width, height;
    double seconds;
    bool audio;
};

class AviConvertTest : public ::testing::Test {
protected:
    // The recordings are generated once for the whole suite into one shared folder and deleted in
    // TearDownTestSuite. Each test only reads them, or copies them before changing them.
    static void SetUpTestSuite()
    {
        s_data = new TempDir;
        const Generated plans[] = {
            {s_data->file("F102030P3c1K0.asf"), 352, 288, 4, true},
            {s_data->file("F111111P1c100.asf"), 704, 576, 2, true},
            {s_data->file("hd.asf"), 1280, 720, 2, true},
            {s_data->file("quiet.asf"), 352, 288, 2, false},
            {s_data->file("long.asf"), 352, 288, 40, true},
        };
        for (const Generated &g : plans) {
            recgen::RecordingPlan plan;
            plan.path = g.path;
            plan.width = g.width;
            plan.height = g.height;
            plan.durationSeconds = g.seconds;
            plan.audio = g.audio;
            plan.startUnixSeconds = 1715500800;
            recgen::WriteRecording(plan);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_data;
        s_data = nullptr;
    }
    static std::string Source(const char *name) { return s_data->file(name); }

    // Each test gets its own handle. TearDown closes it, except where a test has already closed it
    // and set avi to nullptr.
    void SetUp() override
    {
        avi = QL_OpenAviHandle();
        ASSERT_NE(avi, nullptr);
    }
    void TearDown() override { QL_CloseAviHandle(avi); }

    std::string Out(const std::string &name) const { return work.Out(name); }
    // The final argument 1 makes the call return only after the conversion has ended (see
    // SynchronousRunReturnsAfterItsLastMessage). These generated recordings report exactly one
    // channel.
    int ConvertSync(const std::string &source, const std::string &out, int audio = 1, int option = 0)
    {
        int32_t channels = 0;
        const int r = QL_StartChangeAviEx(avi, source.c_str(), &channels, out.c_str(), window.handle(), kProgress,
                                          option, 0, audio, 1);
        if (r == 1) {
            EXPECT_EQ(channels, 1);
        }
        return r;
    }
    // Waits for the message that ends a conversion (lParam 100).
    bool WaitForEnd(int timeoutMs = 60000) const
    {
        // Polls every 5 ms for any message with lParam 100. It returns false if none arrives
        // before the deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const ql::PostedMessage &m : window.messages())
                if (m.lparam == 100) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool NothingLeft() const { return work.NothingLeft(); }

    static TempDir *s_data;
    WorkFolders work;
    ql::HeadlessWindow window;
    QL_HAVI avi = nullptr;
};

TempDir *AviConvertTest::s_data = nullptr;

// 50000 µs is 20 pictures a second and 40000 µs is 25. Each source audio frame becomes 1600 bytes:
// 8000 samples/s × 0.1 s × 2 bytes.
TEST_F(AviConvertTest, GeneratedRecordingsConvertFaithfully)
{
    // The first name carries the rate character 'K' (20 a second), which wins over
    // the rate of the time stamps; the others take the time stamps' 25 a second.
    const struct {
        const char *name;
        int width, height;
        uint32_t usPerFrame;
    } cases[] = {{"F102030P3c1K0.asf", 352, 288, 50000},
                 {"F111111P1c100.asf", 704, 576, 40000},
                 {"hd.asf", 1280, 720, 40000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Source(c.name), out = Out(std::string(c.name) + ".avi");
        ASSERT_EQ(ConvertSync(source, out), 1);
        const SourceFacts facts = FactsOf(source);
        const AviInfo info = InspectAvi(out);
        EXPECT_TRUE(info.faults.empty()) << ::testing::PrintToString(info.faults);
        EXPECT_EQ(info.VideoChunks(), facts.pictures);
        EXPECT_EQ(info.KeyFramePositions(), facts.keyPositions);
        EXPECT_EQ(info.width, uint32_t(c.width));
        EXPECT_EQ(info.bitmapHeight, uint32_t(c.height));
        EXPECT_EQ(info.usPerFrame, c.usPerFrame);
        EXPECT_EQ(info.videoScale, c.usPerFrame);
        EXPECT_EQ(info.videoRate, 1000000u);
        EXPECT_EQ(info.formatTag, 1u);
        EXPECT_EQ(info.AudioBytes(), uint64_t(facts.audioFrames) * 1600); // 100 ms of 16-bit 8 kHz each

        EXPECT_EQ(Probe("-select_streams v:0 -count_packets -show_entries stream=codec_name,width,height,"
                        "nb_read_packets -of csv=p=0",
                        out),
                  "h264," + std::to_string(c.width) + "," + std::to_string(c.height) + "," +
                      std::to_string(facts.pictures) + "\n");
        EXPECT_EQ(ProbedKeyPositions(out), facts.keyPositions);
        EXPECT_EQ(Probe("-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels -of csv=p=0", out),
                  "pcm_s16le,8000,1\n");
        // The sound lasts as long as the source's: its sample count at 8000 a second.
        const double audioSeconds =
            std::atof(Probe("-select_streams a:0 -show_entries stream=nb_frames -of csv=p=0", out).c_str()) / 8000;
        EXPECT_NEAR(audioSeconds, facts.audioFrames * 0.1, 1e-9);
        // The redirections send ffprobe's stderr into the capture and its stdout to /dev/null, so
        // only warnings are compared with "".
        EXPECT_EQ(capture("ffprobe -v warning -show_streams '" + out + "' 2>&1 >/dev/null"), "");
        EXPECT_EQ(capture("ffmpeg -nostdin -v error -i '" + out + "' -f null - 2>&1"), "");
    }
    // The work folder is the temporary directory while work lives, so an empty tmp means the
    // conversions removed their work files.
    EXPECT_TRUE(fs::is_empty(work.tmp()));
}

TEST_F(AviConvertTest, WithoutSoundOneStreamAndNoWarning)
{
    // There are two ways to lose the sound: audio switched off for a source that has it, and a
    // source recorded without it.
    for (const auto &[name, audio] : {std::pair{"F102030P3c1K0.asf", 0}, std::pair{"quiet.asf", 1}}) {
        SCOPED_TRACE(name);
        const std::string out = Out(std::string(name) + ".avi");
        ASSERT_EQ(ConvertSync(Source(name), out, audio), 1);
        const AviInfo info = InspectAvi(out);
        EXPECT_TRUE(info.faults.empty()) << ::testing::PrintToString(info.faults);
        EXPECT_EQ(info.hdrlSize, 192u);
        EXPECT_EQ(info.streams, 1u);
        EXPECT_EQ(Probe("-show_entries stream=codec_type -of csv=p=0", out), "video\n");
        EXPECT_EQ(capture("ffprobe -v warning -show_streams '" + out + "' 2>&1 >/dev/null"), "");
        EXPECT_EQ(capture("ffmpeg -nostdin -v error -i '" + out + "' -f null - 2>&1"), "");
    }
}

TEST_F(AviConvertTest, ParameterSetsOnlyInTheStreamHeaderGoBeforeTheKeyFrames)
{
    // A general-purpose writer keeps the H.264 parameter sets in the ASF header
    // only; an AVI has no place for them but the key frames.
    const std::string source = (work.root() / "F08000000c100.asf").string();
    // -g 25 with 60 frames gives key frames at 0, 25 and 50, which the checks below expect.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -frames:v 60 -c:v libx264 "
                           "-preset ultrafast -g 25 -bf 0 -pix_fmt yuv420p -f asf '" + source + "'")
                              .c_str()),
              0);
    const std::string out = Out("foreign.avi");
    ASSERT_EQ(ConvertSync(source, out), 1);
    const AviInfo info = InspectAvi(out);
    EXPECT_TRUE(info.faults.empty()) << ::testing::PrintToString(info.faults);
    EXPECT_EQ(info.VideoChunks(), 60u);
    EXPECT_EQ(info.KeyFramePositions(), (std::vector<uint32_t>{0, 25, 50}));
    EXPECT_EQ(capture("ffmpeg -nostdin -v error -i '" + out + "' -f null - 2>&1"), "");
    EXPECT_EQ(Probe("-select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0", out), "60\n");
}

TEST_F(AviConvertTest, ReaderOptionWritesThatRate)
{
    const std::string out = Out("ten.avi");
    // Option 10 overrides the source's rate: 1000000 / 10 = 100000 µs per picture.
    ASSERT_EQ(ConvertSync(Source("F102030P3c1K0.asf"), out, 1, 10), 1);
    const AviInfo info = InspectAvi(out);
    EXPECT_EQ(info.usPerFrame, 100000u);
    EXPECT_EQ(Probe("-select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0", out), "10/1\n");
}

TEST_F(AviConvertTest, ProgressRisesFromFiveToOneHundred)
{
    int32_t channels = 0;
    const std::string out = Out("p.avi");
    // This start returns at once, so the test waits for the ending message before reading the
    // messages.
    ASSERT_EQ(QL_StartChangeAvi(avi, Source("F102030P3c1K0.asf").c_str(), &channels, out.c_str(), window.handle(),
                                kProgress, 0, 1, 0),
              1);
    ASSERT_TRUE(WaitForEnd());
    std::vector<intptr_t> p;
    for (const ql::PostedMessage &m : window.messages()) {
        EXPECT_EQ(m.msg, kProgress);
        EXPECT_EQ(m.wparam, 0);
        p.push_back(m.lparam);
    }
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), 5);
    EXPECT_EQ(p.back(), 100);
    EXPECT_NE(std::find(p.begin(), p.end(), 35), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), 60), p.end());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_TRUE(InspectAvi(out).faults.empty());
}

TEST_F(AviConvertTest, SourceCutShortPostsMinusOneAndLeavesNothing)
{
    const std::string cut = (work.root() / "F102030P3c1K0.asf").string();
    fs::copy_file(Source("F102030P3c1K0.asf"), cut);
    // Keeping 60% of the bytes makes the source fail partway through reading.
    fs::resize_file(cut, fs::file_size(cut) * 6 / 10);
    EXPECT_EQ(ConvertSync(cut, Out("cut.avi")), 0);
    const std::vector<ql::PostedMessage> m = window.messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().wparam, -1);
    EXPECT_EQ(m.back().lparam, 100);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(AviConvertTest, StopLeavesNoOutputAndNoWorkFile)
{
    int32_t channels = 0;
    ASSERT_EQ(QL_StartChangeAvi(avi, Source("long.asf").c_str(), &channels, Out("s.avi").c_str(), window.handle(),
                                kProgress, 0, 1, 0),
              1);
    // Stop returns 1 while a conversion runs, and by then the cleanup is done and the last message
    // is posted. A second stop finds nothing running and returns 0.
    EXPECT_EQ(QL_StopChangeAvi(avi), 1);
    EXPECT_TRUE(NothingLeft());
    EXPECT_EQ(window.messages().back().lparam, 100);
    EXPECT_EQ(QL_StopChangeAvi(avi), 0);
    // The handle converts again afterwards.
    window.clear_messages();
    EXPECT_EQ(ConvertSync(Source("quiet.asf"), Out("again.avi")), 1);
}

TEST_F(AviConvertTest, StoppedSynchronousRunReturnsZero)
{
    int result = -1;
    // ConvertSync blocks, so it runs on its own thread while this one issues the stop.
    std::thread caller([&] { result = ConvertSync(Source("long.asf"), Out("sync-stop.avi")); });
    // The stop comes from another thread once the conversion has begun.
    ASSERT_TRUE(window.wait_for_messages(1, 30000));
    EXPECT_EQ(QL_StopChangeAvi(avi), 1);
    caller.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window.messages().back().lparam, 100);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(AviConvertTest, CloseStopsARunningConversion)
{
    int32_t channels = 0;
    ASSERT_EQ(QL_StartChangeAvi(avi, Source("long.asf").c_str(), &channels, Out("c.avi").c_str(), window.handle(),
                                kProgress, 0, 1, 0),
              1);
    // Closing a handle with a running conversion returns 1 and ends that conversion first. Later
    // calls on the closed handle return 0. Setting avi to nullptr keeps TearDown from passing the
    // closed handle again.
    EXPECT_EQ(QL_CloseAviHandle(avi), 1);
    // Everything of the conversion has ended: its last message is posted and
    // nothing of it is left.
    EXPECT_EQ(window.messages().back().lparam, 100);
    EXPECT_TRUE(NothingLeft());
    EXPECT_EQ(QL_CloseAviHandle(avi), 0);
    EXPECT_EQ(QL_StopChangeAvi(avi), 0);
    avi = nullptr;
}

TEST_F(AviConvertTest, SynchronousRunReturnsAfterItsLastMessage)
{
    ASSERT_EQ(ConvertSync(Source("quiet.asf"), Out("sync.avi")), 1);
    const std::vector<ql::PostedMessage> m = window.messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().lparam, 100);
    EXPECT_EQ(m.back().wparam, 0);
    EXPECT_TRUE(fs::exists(Out("sync.avi")));
}

// Each refused start returns 0 before touching channels, posting a message or writing a file,
// which the checks after the loop confirm.
TEST_F(AviConvertTest, RefusedStarts)
{
    const std::string asf = Source("quiet.asf");
    const std::string dat = (work.root() / "rec.dat").string();
    fs::copy_file(asf, dat);
    const std::string garbage = (work.root() / "garbage.asf").string();
    asftest::writeBytes(garbage, std::vector<uint8_t>(4096, 0x5A));
    const std::string out = Out("r.avi");
    int32_t channels = -7;
    const struct {
        const char *what;
        const char *source;
        const char *output;
        int option, mode;
    } cases[] = {
        {".dat source", dat.c_str(), out.c_str(), 0, 0},
        {"missing source", "/nonexistent/F102030P3c1K0.asf", out.c_str(), 0, 0},
        {"not a recording", garbage.c_str(), out.c_str(), 0, 0},
        {"null source", nullptr, out.c_str(), 0, 0},
        {"null output", asf.c_str(), nullptr, 0, 0},
        {"mode 1", asf.c_str(), out.c_str(), 0, 1},
        {"option 31", asf.c_str(), out.c_str(), 31, 0},
        {"option -1", asf.c_str(), out.c_str(), -1, 0},
        {"output is the source", asf.c_str(), asf.c_str(), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QL_StartChangeAviEx(avi, c.source, &channels, c.output, window.handle(), kProgress, c.option, c.mode,
                                      1, 1),
                  0);
    }
    EXPECT_EQ(channels, -7);
    EXPECT_TRUE(window.messages().empty());
    EXPECT_TRUE(NothingLeft());
    // A null handle is refused too.
    EXPECT_EQ(QL_StartChangeAvi(nullptr, asf.c_str(), &channels, out.c_str(), nullptr, 0, 0, 1, 1), 0);
    // A mode other than 0 and 1 leaves the mode as it was: the conversion runs.
    EXPECT_EQ(QL_StartChangeAvi(avi, asf.c_str(), &channels, out.c_str(), nullptr, 0, 7, 1, 1), 1);
}

TEST_F(AviConvertTest, SecondStartWhileRunningIsRefused)
{
    int32_t channels = 0;
    ASSERT_EQ(QL_StartChangeAvi(avi, Source("long.asf").c_str(), &channels, Out("a.avi").c_str(), window.handle(),
                                kProgress, 0, 1, 0),
              1);
    // The second start is refused while the first conversion is running, and b.avi is never
    // created.
    EXPECT_EQ(QL_StartChangeAvi(avi, Source("quiet.asf").c_str(), &channels, Out("b.avi").c_str(), nullptr, 0, 0, 1,
                                0),
              0);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(fs::exists(Out("b.avi")));
}

TEST(AviHandles, OpenAndCloseRepeatedly)
{
    // 200 open/close cycles. A stop on an idle handle and a second close both return 0.
    for (int i = 0; i < 200; ++i) {
        QL_HAVI a = QL_OpenAviHandle();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(QL_StopChangeAvi(a), 0);
        EXPECT_EQ(QL_CloseAviHandle(a), 1);
        EXPECT_EQ(QL_CloseAviHandle(a), 0);
    }
    int dummy = 0;
    // A pointer that was never returned by QL_OpenAviHandle is refused with 0.
    EXPECT_EQ(QL_StopChangeAvi(reinterpret_cast<QL_HAVI>(&dummy)), 0);
    EXPECT_EQ(QL_CloseAviHandle(reinterpret_cast<QL_HAVI>(&dummy)), 0);
}

} // namespace
