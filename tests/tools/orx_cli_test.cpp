// The orx command line: results, exit status and one-line errors.
#include "../decoder/recording/asf_fixture.h"
#include "OrxRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using orxtest::CliResult;
using orxtest::quote;
using orxtest::slurp;

// Each test gets a fresh temporary folder, and run starts the orx tool with that folder and the
// given argument string.
class OrxCli : public ::testing::Test {
protected:
    TempDir dir;

    CliResult run(const std::string &arguments) { return orxtest::runOrx(dir.path(), arguments); }
    // Counts newline characters, so an empty string gives 0 and a final line without a newline is
    // not counted.
    static int lines(const std::string &text)
    {
        int n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
    // Builds a demo disk under dir/disk: one day, one channel, 0.05 minutes (3 s), two recordings
    // per day and small pictures. A failure is only an EXPECT, so the root is returned either way.
    fs::path demo()
    {
        const fs::path root = dir.path() / "disk";
        const CliResult r = run("demo " + quote(root.string()) + " --days 1 --channels 1 --minutes 0.05 --per-day 2 --small");
        EXPECT_EQ(r.status, 0) << r.err;
        return root;
    }
};

TEST_F(OrxCli, HelpAndVersion)
{
    CliResult r = run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: orx"), std::string::npos);
    EXPECT_NE(r.out.find("demo DIR"), std::string::npos);
    r = run("info --help");
    EXPECT_EQ(r.status, 0);
    r = run("--version");
    EXPECT_EQ(r.status, 0);
    // The version line is compared in full, including its trailing newline.
    EXPECT_EQ(r.out, "QUOLAN_Decoder 1.00.02C.D\n");
}

// Usage errors exit with status 2. The error text is checked only for non-empty argument strings;
// the empty command line is checked for its status alone.
TEST_F(OrxCli, WrongCommandLinesExitTwoWithOneLine)
{
    // Each entry is a malformed command, a missing or out-of-range option value, or a malformed
    // --gaps list.
    for (const char *args : {"", "nonsense", "info", "info a b", "info x --bogus", "frames x --from",
                             "frames x --from -1", "demo d --channels 5", "demo d --days 1.5", "demo d --minutes abc",
                             "demo d --gaps", "demo d --gaps 10", "demo d --gaps 0:50", "demo d --gaps 5:-1",
                             "demo d --gaps 5:1,", "demo d --gaps a:b", "demo d --gaps 5:1,,6:1",
                             "demo d --gaps 99999999999:1"}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        if (*args) {
            EXPECT_EQ(lines(r.err), 1) << args << ": " << r.err;
            // rfind with position 0 returns 0 only when err begins with "orx: ".
            EXPECT_EQ(r.err.rfind("orx: ", 0), 0u) << r.err;
        }
    }
}

// Problems with the input file, as opposed to the command line, exit with status 1, print one
// error line and print nothing on standard output.
TEST_F(OrxCli, MissingOrBrokenInputExitsOneWithOneLine)
{
    const fs::path garbage = dir.path() / "garbage.asf";
    // The inputs are 10000 bytes of 'g', a zero-length file, a path that does not exist, and a
    // folder passed where a file is expected.
    std::ofstream(garbage) << std::string(10000, 'g');
    const fs::path empty = dir.path() / "empty.asf";
    std::ofstream{empty};
    for (const std::string &args : {"info " + quote((dir.path() / "missing.asf").string()),
                                   "info " + quote(garbage.string()), "frames " + quote(empty.string()),
                                   "info " + quote(dir.path().string())}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(OrxCli, DemoInfoAndFrames)
{
    const fs::path root = demo();
    EXPECT_TRUE(fs::exists(root / "index0.conf"));
    // The file named here must be among what demo writes; the second name checks that another file
    // of the same day exists too.
    const fs::path file = root / "2024-05-12" / "F08000000c100.asf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(root / "2024-05-12" / "F08010300A100.asf"));

    // JSON output must be a single line. Keys are found by substring, so their order and spacing
    // are not tested.
    CliResult r = run("info " + quote(file.string()) + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), 1);
    // The three 00dc and 72 01dc frame counts add up to the recording's 75 pictures.
    for (const char *key : {"\"type\":6", "\"subtype\":10", "\"channel\":1", "\"start\":\"2024-05-12 08:00:00\"",
                            "\"end\":\"2024-05-12 08:00:04\"", "\"length\":4", "\"frame_interval_ms\":40",
                            "\"frames\":{", "\"00dc\":3", "\"01dc\":72", "\"99dc\":15"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << " in " << r.out;

    r = run("info " + quote(file.string()));
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("start              2024-05-12 08:00:00"), std::string::npos) << r.out;

    // Without --json, frames prints a tab-separated table with a header row. The first row must be
    // a 00dc frame at 1000 us whose last column, key, is 1.
    r = run("frames " + quote(file.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "tag\ttime_us\tsize\tkey");
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("00dc\t1000\t", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "\t1");
    // count starts at 1 because the first data row has already been read.
    int count = 1;
    while (std::getline(lines, line)) ++count;
    // At least 75 picture rows plus the 15 99dc frames.
    EXPECT_GE(count, 75 + 15);

    // With --key-only no 01dc rows may appear. With --from 1, the key frame at 2001000 us must be
    // listed.
    r = run("frames " + quote(file.string()) + " --key-only --from 1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("tag\ttime_us\tsize\tkey\n", 0), 0u);
    EXPECT_NE(r.out.find("00dc\t2001000\t"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("01dc"), std::string::npos);

    // Starting at second 99 of a recording that lasts a few seconds is an input error (status 1),
    // not a usage error.
    r = run("frames " + quote(file.string()) + " --from 99");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(OrxCli::lines(r.err), 1);
}

// Each --gaps entry is picture:milliseconds. The pictures' times below follow from the 40 ms step:
// picture 25 comes at 961000 + 40000 + 4960000 = 5961000; picture 49 at 5961000 + 24 × 40000 =
// 6921000; picture 50 at 6921000 + 40000 + 1960000 = 8921000.
TEST_F(OrxCli, DemoWithPauses)
{
    const fs::path root = dir.path() / "paused";
    CliResult r = run("demo " + quote(root.string()) +
                      " --days 1 --channels 1 --minutes 0.05 --per-day 1 --small --gaps 25:4960,50:1960");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("frames " + quote((root / "2024-05-12" / "F08000000c100.asf").string()));
    ASSERT_EQ(r.status, 0) << r.err;
    // Picture 24 at 0.96 s, picture 25 five seconds later, picture 50 two after 49.
    for (const char *line : {"\n01dc\t961000\t", "\n00dc\t5961000\t", "\n01dc\t6921000\t", "\n00dc\t8921000\t"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;

    // A pause past the last picture (75 of them) is refused before anything is written.
    const fs::path refused = dir.path() / "refused";
    // Only pictures 0 to 74 exist, so a gap at picture 75 is refused. The output folder must not
    // be created.
    r = run("demo " + quote(refused.string()) + " --days 1 --channels 1 --minutes 0.05 --per-day 1 --gaps 75:100");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("gap 75:100"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(refused));
}

TEST_F(OrxCli, OlderRecordingsShowTheirTypeTimesAndFrames)
{
    const fs::path root = dir.path() / "older";
    // --legacy writes the older recording types listed below beside the usual ones, here for two
    // channels.
    CliResult r = run("demo " + quote(root.string()) + " --days 1 --channels 2 --minutes 0.05 --per-day 1 --legacy");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path day = root / "2024-05-12";
    // name is the file in the day folder. type and subType are the values info prints; channels is
    // the tail of info's channel line.
    struct Case {
        const char *name;
        const char *type, *subType, *channels;
    };
    // Three seconds from 08:00:00; the ".car" and ".m65" names hold no times,
    // the recorder's clock in their frames gives them.
    const Case cases[] = {
        {"240512_CH01_080000-080003_0_025.stm", "1", "10", " 1\n"},
        {"240512_CAMERA01_080000-080003_00000_MOBILE_DVR_A.atm", "2", "6", " 1\n"},
        {"240512_DVR_0000_080000-080003_0_4CH.mad", "3", "10", " 1 2\n"},
        {"CH1_20240512080000.car", "4", "8", " 1 2\n"},
        {"CH1_20240512080000.m65", "4", "9", " 1 2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = quote((day / c.name).string());
        r = run("info " + file);
        ASSERT_EQ(r.status, 0) << r.err;
        // The padded labels must match info's column layout exactly.
        EXPECT_NE(r.out.find(std::string("type               ") + c.type + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("sub-type           ") + c.subType + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("start              2024-05-12 08:00:00\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("end                2024-05-12 08:00:03\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("length             3 s\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("channels          ") + c.channels), std::string::npos) << r.out;

        r = run("frames " + file + " --key-only");
        ASSERT_EQ(r.status, 0) << r.err;
        // A key frame a second on each channel, at 0, 1 and 2 s.
        EXPECT_EQ(lines(r.out), 1 + 3 * (std::string(c.channels).size() > 3 ? 2 : 1)) << r.out;
        // "dc\t" matches a key frame at 2 s on either channel's tag.
        EXPECT_NE(r.out.find("dc\t2000000\t"), std::string::npos) << r.out;

        // In headless play output, lines starting with '#' report events. Every other line begins
        // with two integers, read here as at and stamp.
        r = run("play " + file + " --headless --from 2");
        ASSERT_EQ(r.status, 0) << r.err;
        // The last second's pictures, then the end. (The picture lines pair
        // each present with the time last reported, so on a loaded machine a
        // line may carry a neighbour's time, a few pictures back; the
        // pictures' own order is checked by the engine's tests.)
        std::istringstream lines_(r.out);
        std::string line;
        int pictures = 0, ends = 0;
        while (std::getline(lines_, line)) {
            if (line.rfind("#", 0) == 0) {
                // Counts only end events at second 3 that also show the end time 08:00:03.
                ends += line.find("\tend\t3\t") != std::string::npos && line.find("-05-12 08:00:03") != std::string::npos;
                continue;
            }
            long long at = 0, stamp = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lld\t%lld", &at, &stamp), 2) << line;
            // Every stamp must lie within the last second, from picture 50 at 2000000 to picture
            // 74 at 2960000.
            EXPECT_GE(stamp, 2000000) << line;
            EXPECT_LE(stamp, 2960000) << line;
            ++pictures;
        }
        // The last second holds 25 pictures; one fewer or one more is accepted.
        EXPECT_GE(pictures, 24) << r.out;
        EXPECT_LE(pictures, 26) << r.out;
        EXPECT_EQ(ends, 1) << r.out;
    }

    // Content that is not the type's framing is refused with the reason.
    const fs::path bad = day / "240512_CH01_090000-090003_0_025.stm";
    // A file with an .stm name whose content is 4096 'x' bytes.
    std::ofstream(bad) << std::string(4096, 'x');
    for (const char *command : {"info ", "frames ", "play "}) {
        // play needs --headless here as well, so that it runs without a window.
        r = run(command + quote(bad.string()) + (std::string(command) == "play " ? " --headless" : ""));
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(lines(r.err), 1) << command << r.err;
    }
    // Only the last run, play, is checked for the reason text.
    EXPECT_NE(r.err.find("older recording type"), std::string::npos) << r.err;
}

} // namespace
