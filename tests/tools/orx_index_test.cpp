// orx index and orx play on a folder, run as a user runs them.
#include "OrxRun.h"

#include "../TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using orxtest::quote;
using orxtest::runOrx;

// Splits text into lines and each line into tab-separated cells. getline drops a trailing empty
// cell, so "a\t" gives {"a"} and an empty line gives an empty row.
std::vector<std::vector<std::string>> rows(const std::string &text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t'))
            cells.push_back(cell);
        out.push_back(cells);
    }
    return out;
}

class OrxIndexTest : public ::testing::Test {
protected:
    // The demo disk is built once for the whole suite and shared by every test: 2 days × 2
    // channels × 2 recordings per day. A failed ASSERT here only ends the setup.
    static void SetUpTestSuite()
    {
        // Heap-allocated so the folder lives across tests; TearDownTestSuite deletes it.
        s_dir = new TempDir;
        const auto r = runOrx(s_dir->path(), "demo " + quote((s_dir->path() / "disk").string()) +
                                                 " --days 2 --channels 2 --minutes 0.05 --per-day 2 --small --no-audio");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() { delete s_dir; }
    static fs::path disk() { return s_dir->path() / "disk"; }
    static TempDir *s_dir;
};
TempDir *OrxIndexTest::s_dir = nullptr;

TEST_F(OrxIndexTest, ListsExactlyTheRecordingsFindFinds)
{
    TempDir work;
    const auto r = runOrx(work.path(), "index " + quote(disk().string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto table = rows(r.out);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0], (std::vector<std::string>{"start", "end", "kind", "channel", "path"}));
    std::set<std::string> listed;
    for (size_t i = 1; i < table.size(); ++i) {
        ASSERT_EQ(table[i].size(), 5u);
        // Start times must be 19 characters long, the length of "2024-05-12 08:00:00".
        EXPECT_EQ(table[i][0].size(), 19u);
        listed.insert(table[i][4]);
    }
    std::set<std::string> expected;
    // The path is made canonical so that find prints paths in the same form as the index's path
    // column.
    const std::string find = "find " + quote(fs::canonical(disk()).string()) + " -name 'F*' -type f";
    FILE *pipe = ::popen(find.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string path = line;
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        expected.insert(path);
    }
    ::pclose(pipe);
    EXPECT_EQ(listed, expected);
    // 2 days × 2 channels × 2 recordings per day = 8 files.
    EXPECT_EQ(listed.size(), 8u);

    // --list reads the index just built; --grouped shows one line per period.
    const auto list = runOrx(work.path(), "index " + quote(disk().string()) + " --list");
    EXPECT_EQ(list.status, 0) << list.err;
    // Listing the saved index must print exactly what building it printed.
    EXPECT_EQ(list.out, r.out);
    const auto grouped = runOrx(work.path(), "index " + quote(disk().string()) + " --list --grouped");
    EXPECT_EQ(grouped.status, 0) << grouped.err;
    // Header plus 4 periods, which are 2 days × 2 recordings per day.
    EXPECT_EQ(rows(grouped.out).size(), 1u + 4u);
}

TEST_F(OrxIndexTest, RefusesWhatIsNoRecordingFolder)
{
    TempDir work;
    EXPECT_EQ(runOrx(work.path(), "index " + quote(work.path().string())).status, 1);
    EXPECT_EQ(runOrx(work.path(), "index " + quote((work.path() / "missing").string())).status, 1);
    EXPECT_EQ(runOrx(work.path(), "index").status, 2);
    EXPECT_EQ(runOrx(work.path(), "index " + quote(disk().string()) + " --bogus").status, 2);
}

TEST_F(OrxIndexTest, PlaysAFolderWithEveryChannelsDateAndTime)
{
    TempDir work;
    const auto r = runOrx(work.path(), "play " + quote(disk().string()) +
                                           " --headless --at '2024-05-13 08:00:00' --channels 1,2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> channels;
    bool ended = false;
    for (const auto &row : rows(r.out)) {
        if (!row.empty() && row[0] == "#") {
            // The end of playback is reported as a '#' row whose third to fifth cells are file, -1
            // and -1.
            ended = ended || (row.size() >= 5 && row[2] == "file" && row[3] == "-1" && row[4] == "-1");
            continue;
        }
        ASSERT_EQ(row.size(), 4u);
        channels.insert(row[2]);
        // Picture rows have four cells: the channel in the third and the date and time in the
        // fourth. Each time must fall on the requested day's 08 hour.
        EXPECT_EQ(row[3].rfind("2024-05-13 08:", 0), 0u) << row[3];
    }
    EXPECT_EQ(channels, (std::set<std::string>{"1", "2"}));
    EXPECT_TRUE(ended);
    // A time that is not in date-time form is a usage error.
    EXPECT_EQ(runOrx(work.path(), "play " + quote(disk().string()) + " --headless --at 'noon'").status, 2);
}

TEST_F(OrxIndexTest, SingleFilePictureLinesEndWithTheFrameDateAndTime)
{
    TempDir work;
    const fs::path file = disk() / "2024-05-12" / "F08000000c100.asf";
    // --until 1 stops after the first second, so picture times may only read 08:00:00 or 08:00:01.
    const auto r = runOrx(work.path(), "play " + quote(file.string()) + " --headless --until 1");
    ASSERT_EQ(r.status, 0) << r.err;
    size_t pictures = 0;
    for (const auto &row : rows(r.out)) {
        if (row.empty() || row[0] == "#")
            continue;
        ASSERT_EQ(row.size(), 4u);
        EXPECT_TRUE(row[3] == "2024-05-12 08:00:00" || row[3] == "2024-05-12 08:00:01") << row[3];
        ++pictures;
    }
    EXPECT_GT(pictures, 10u);
}

TEST_F(OrxIndexTest, SnapshotsOfAFolderChannel)
{
    TempDir work;
    const std::string jpg = (work.path() / "shot.jpg").string(), bmp = (work.path() / "shot.bmp").string();
    auto r = runOrx(work.path(), "snapshot " + quote(disk().string()) + " --at '2024-05-13 08:00:01' -o " +
                                     quote(jpg) + " --channel 2");
    ASSERT_EQ(r.status, 0) << r.err;
    // The output must start with the JPEG start-of-image marker, FF D8.
    EXPECT_EQ(orxtest::slurp(jpg).substr(0, 2), "\xFF\xD8");
    r = runOrx(work.path(), "snapshot " + quote(disk().string()) + " --at '2024-05-13 08:00:01' -o " + quote(bmp));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(orxtest::slurp(bmp).substr(0, 2), "BM");
    // A time with no recording is an input error (status 1).
    EXPECT_EQ(runOrx(work.path(), "snapshot " + quote(disk().string()) + " --at '2030-01-01 00:00:00' -o " +
                                      quote(bmp))
                  .status,
              1);
    // The .png output name makes this a usage error (status 2), checked after the successful
    // snapshots above.
    EXPECT_EQ(runOrx(work.path(), "snapshot " + quote(disk().string()) + " --at '2024-05-13 08:00:01' -o x.png")
                  .status,
              2);
}

} // namespace
