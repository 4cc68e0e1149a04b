// orx convert: a demo recording converted and checked against `orx frames` and
// ffprobe; every refusal exits with one clear line.
#include "../decoder/recording/asf_fixture.h"
#include "../asf/asf_test_util.h"
#include "OrxRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using orxtest::CliResult;
using orxtest::quote;

// Each test gets its own temporary folder. run starts orx there; probe runs ffprobe on a file.
class OrxConvert : public ::testing::Test {
protected:
    TempDir dir;

    CliResult run(const std::string &arguments) { return orxtest::runOrx(dir.path(), arguments); }
    // The recordings of a one-channel demo disk.
    std::vector<std::string> demo(const std::string &extra)
    {
        const fs::path root = dir.path() / "disk";
        const CliResult r = run("demo " + quote(root.string()) + " --days 1 --channels 1 --minutes 0.05 --per-day 1 " + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> files;
        for (const auto &e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ".asf") files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string probe(const std::string &args, const std::string &file)
    {
        // ffprobe's errors are merged into the captured text, so an unreadable file shows up in
        // the compared output.
        return asftest::capture("ffprobe -v error " + args + " " + quote(file) + " 2>&1");
    }
};

TEST_F(OrxConvert, DemoRecordingKeepsItsPicturesKeyFramesAndSize)
{
    // Checks the small and full picture sizes, each on its own freshly built demo disk.
    for (const auto &[extra, width, height] :
         {std::tuple{"--small", 352, 288}, std::tuple{"", 704, 576}}) {
        SCOPED_TRACE(extra);
        // Clears the previous iteration's disk so demo writes into an empty folder.
        fs::remove_all(dir.path() / "disk");
        const std::vector<std::string> files = demo(extra);
        ASSERT_FALSE(files.empty());
        const std::string source = files.front(), out = (dir.path() / "out.avi").string();
        const CliResult r = run("convert " + quote(source) + " -o " + quote(out));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out + "\n");
        // With standard error not a terminal, a successful conversion prints only the output path.
        EXPECT_EQ(r.err, ""); // no progress bar when standard error is not a terminal

        // Positions of the key frames among the pictures, as orx frames lists them.
        std::istringstream all(run("frames " + quote(source)).out);
        const std::string keyList = run("frames " + quote(source) + " --key-only").out;
        std::vector<int> expectedKeys;
        int pictures = 0;
        std::string line;
        std::getline(all, line); // header
        while (std::getline(all, line)) {
            // Counts 00dc rows as key pictures and records their position among all pictures.
            // substr(5, ...) takes the time column after the five characters "00dc\t", and that
            // time must also appear in the --key-only list.
            if (line.rfind("00dc\t", 0) == 0) {
                const std::string stamp = line.substr(5, line.find('\t', 5) - 5);
                EXPECT_NE(keyList.find("00dc\t" + stamp + "\t"), std::string::npos);
                expectedKeys.push_back(pictures);
            }
            // Only 00dc and 01dc rows count as pictures; the other tags do not advance the index.
            if (line.rfind("00dc", 0) == 0 || line.rfind("01dc", 0) == 0) ++pictures;
        }
        std::istringstream keyLines(keyList);
        // Starting at -1 discounts the header line read by the loop below.
        int listedKeys = -1; // the header line
        while (std::getline(keyLines, line)) ++listedKeys;
        EXPECT_EQ(listedKeys, int(expectedKeys.size()));

        // The converted video stream must have the source's size and one packet per picture.
        EXPECT_EQ(probe("-select_streams v:0 -count_packets -show_entries stream=width,height,nb_read_packets "
                        "-of csv=p=0",
                        out),
                  std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(pictures) + "\n");
        // ffprobe prints one flags line per video packet, and a line starting with 'K' marks a key
        // packet. The key positions must equal those found in orx frames.
        std::istringstream flags(probe("-select_streams v:0 -show_entries packet=flags -of csv=p=0", out));
        std::vector<int> keys;
        int i = 0;
        while (std::getline(flags, line)) {
            if (!line.empty() && line[0] == 'K') keys.push_back(i);
            ++i;
        }
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_EQ(probe("-select_streams a:0 -show_entries stream=codec_name -of csv=p=0", out), "pcm_s16le\n");
        // A full decode to the null muxer must print no errors.
        EXPECT_EQ(asftest::capture("ffmpeg -nostdin -v error -i " + quote(out) + " -f null - 2>&1"), "");
    }
}

TEST_F(OrxConvert, NoAudioAndRate)
{
    const std::string source = demo("--small").front(), out = (dir.path() / "quiet.avi").string();
    const CliResult r = run("convert " + quote(source) + " -o " + quote(out) + " --no-audio --rate 12");
    ASSERT_EQ(r.status, 0) << r.err;
    // A single output line means --no-audio left only the video stream, and its rate must be 12/1.
    EXPECT_EQ(probe("-show_entries stream=codec_type,r_frame_rate -of csv=p=0", out), "video,12/1\n");
}

TEST_F(OrxConvert, ProgressBarOnATerminal)
{
    // script(1) gives the tool a terminal; the bar is redrawn in place up to 100%.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    const std::string source = demo("--small").front(), out = (dir.path() / "tty.avi").string();
    const std::string command = std::string(ORX_TOOL) + " convert " + quote(source) + " -o " + quote(out);
    // script runs the command on a pseudo-terminal and discards its own typescript file. The
    // capture holds what the terminal showed, including the carriage-return redraws.
    const std::string shown = asftest::capture("script -qc \"" + command + "\" /dev/null");
    EXPECT_NE(shown.find("\r[#"), std::string::npos) << shown;
    EXPECT_NE(shown.find("] 100%"), std::string::npos) << shown;
    EXPECT_NE(shown.find(out), std::string::npos);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(OrxConvert, RefusalsAreOneClearLine)
{
    const std::string source = demo("--small").front();
    const std::string dat = (dir.path() / "rec.dat").string();
    fs::copy_file(source, dat);
    // A copy cut to half its size, under an .asf name.
    const std::string cut = (dir.path() / "F000000P3c1000.asf").string();
    fs::copy_file(source, cut);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    const std::string garbage = (dir.path() / "garbage.asf").string();
    // 5000 bytes of one repeated value, written as an .asf file.
    asftest::writeBytes(garbage, std::vector<uint8_t>(5000, 0x33));
    const std::string out = (dir.path() / "o.avi").string();
    // Each case gives the arguments, the expected exit status, and a phrase the single error line
    // must contain.
    const struct {
        std::string args;
        int status;
        const char *says;
    } cases[] = {
        {"convert", 2, "convert needs one FILE"},
        {"convert " + quote(source), 2, "needs -o"},
        {"convert " + quote(source) + " -o", 2, "needs a value"},
        {"convert " + quote(source) + " -o " + quote(out) + " --rate 0", 2, "--rate"},
        {"convert " + quote(source) + " -o " + quote(out) + " --rate 31", 2, "--rate"},
        {"convert " + quote(source) + " -o " + quote(out) + " --bogus", 2, "unknown option"},
        {"convert " + quote(dat) + " -o " + quote(out), 1, "only .asf, .sgf, .stm, .atm, .mad, .car and .m65"},
        {"convert /nonexistent.asf -o " + quote(out), 1, "no such file"},
        {"convert " + quote(dir.path().string()) + " -o " + quote(out), 1, "it is a folder"},
        {"convert " + quote(source) + " -o " + quote((dir.path() / "none" / "o.avi").string()), 1, "does not exist"},
        {"convert " + quote(source) + " -o " + quote(source), 1, "the recording being converted"},
        {"convert " + quote(garbage) + " -o " + quote(out), 1, "not a readable recording"},
        {"convert " + quote(cut) + " -o " + quote(out), 1, "could not be read to its end"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Exactly one newline in standard error means exactly one error line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // No refusal, usage or input, may create the output file.
        EXPECT_FALSE(fs::exists(out));
    }
    // Nothing of the refused conversions is left beside the output.
    for (const auto &e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

} // namespace
