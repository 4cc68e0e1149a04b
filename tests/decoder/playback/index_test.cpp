// The recording index: "index0.conf" built from a generated disk, loaded and
// searched; the folder list; selection, listing and copying; record paths that
// would lead out of the recording folder; the index file parser on bad sizes
// and records.
#include "../../TempDir.h"

#include "QUOLAN_Decoder.h"
#include "gen/demo_disk.h"
#include "playback/CIndex.h"
#include "playback/CIndexNew.h"
#include "playback/IndexFile.h"
#include "playback/IndexPaths.h"
#include "playback/IndexScan.h"
#include "recording/ByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ql::index::FileRef;
using ql::index::RecordingFilter;

namespace {

// Tests the recording index from raw bytes up to the CIndexNew object. The parser tests use packed
// bytes from indexBytes and recordFor, and the path tests use a temporary tree with a symlink
// leading out. The IndexTest fixture generates one demo disk per suite and deletes its
// "index0.conf" so that the library builds its own. Tests that change files work on a copy made by
// copyDisk. Each CIndexNew is filled either by OpenIndexFile followed by LoadIndexList, or by
// BuildFolderList, and SetFolderMode then picks which list the search, select, list and copy calls
// use.
std::vector<uint8_t> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    // trunc drops the old tail when a rewritten index is shorter than the file it replaces.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Names, sizes, modes and contents of everything below root.
std::string treeDigest(const fs::path &root)
{
    // Entries are collected and sorted before joining, because directory iteration order is
    // unspecified and the digest must depend only on the tree itself.
    std::vector<std::string> lines;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        std::string line = fs::relative(e.path(), root).string();
        // lstat reports a symlink itself rather than its target. The mode includes the permission
        // bits, so a permission change alters the digest as well as a size change.
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        line += " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size);
        if (e.is_regular_file()) {
            // Each byte is folded in with xor and multiply, so a rewrite that keeps the size still
            // changes the line.
            uint64_t h = 1469598103934665603ull;
            for (uint8_t b : readAll(e.path()))
                h = (h ^ b) * 1099511628211ull;
            line += " " + std::to_string(h);
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string &l : lines)
        all += l + "\n";
    return all;
}

// Every field except path and name gets a fixed value: 2024-05-12 08:00:00, kind 1. The name is
// the last path component, so "/sd/2024-05-12/F08000000c100.asf" gives "F08000000c100.asf". Tests
// override fields as needed.
IndexRecord recordFor(const std::string &path, int length = 10)
{
    IndexRecord r;
    r.year = 2024, r.month = 5, r.day = 12, r.hour = 8, r.minute = 0, r.second = 0;
    r.length = length;
    r.kind = 1;
    r.path = path;
    r.name = std::string(fs::path(path).filename());
    return r;
}

// Builds a header followed by one packed record per entry, in the given order. Record i therefore
// sits at header size plus i record sizes, and that order is what ParsedIndex positions count.
std::vector<uint8_t> indexBytes(const std::vector<IndexRecord> &records)
{
    std::vector<uint8_t> bytes(kIndexHeaderSize);
    PackIndexHeader(bytes.data());
    for (const IndexRecord &r : records) {
        uint8_t b[kIndexRecordSize];
        PackIndexRecord(r, b);
        bytes.insert(bytes.end(), b, b + sizeof b);
    }
    return bytes;
}

// Two days of three periods (normal, alarm, alarm type 7) on two channels,
// 4 seconds each.
class IndexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        recgen::DemoDiskOptions o;
        o.days = 2;
        o.channels = 2;
        // A length of 4.0 / 60 minutes makes each recording 4 seconds long.
        o.minutes = 4.0 / 60;
        o.periodsPerDay = 3;
        o.smallPictures = true;
        o.audio = false;
        s_files = recgen::WriteDemoDisk(disk().string(), o);
        fs::remove(disk() / "index0.conf"); // the library builds its own
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // This is valid only between SetUpTestSuite and TearDownTestSuite, while s_dir is set.
    static fs::path disk() { return s_dir->path() / "disk"; }

    // A copy of the disk in a test's own folder.
    static fs::path copyDisk(const TempDir &to)
    {
        // fs::copy needs a target that does not exist yet, so each test's TempDir receives exactly
        // one copy.
        const fs::path target = to.path() / "disk";
        fs::copy(disk(), target, fs::copy_options::recursive);
        return target;
    }

    static TempDir *s_dir;
    // Tests compare this list item by item with the built index, so its order is the expected sort
    // order.
    static std::vector<recgen::DemoFile> s_files;
};
TempDir *IndexTest::s_dir = nullptr;
std::vector<recgen::DemoFile> IndexTest::s_files;

TEST(IndexFileParser, RefusesSizesThatAreNoHeaderAndWholeRecords)
{
    const std::vector<uint8_t> good = indexBytes({recordFor("/sd/2024-05-12/F08000000c100.asf")});
    ql::index::ParsedIndex parsed;
    EXPECT_TRUE(ql::index::ParseIndexFile(good.data(), good.size(), &parsed));
    EXPECT_EQ(parsed.records.size(), 1u);
    // The refused sizes are: empty, short of a header, one byte short or over a single record, and
    // three records plus one byte.
    for (size_t size : {size_t(0), size_t(99), good.size() - 1, good.size() + 1, kIndexHeaderSize + 318 * 3 + 1}) {
        std::vector<uint8_t> bytes(size, 0);
        // The good bytes are copied as a prefix, so each failure comes from the size alone.
        std::copy_n(good.begin(), std::min(size, good.size()), bytes.begin());
        EXPECT_FALSE(ql::index::ParseIndexFile(bytes.data(), bytes.size(), &parsed)) << size;
        // A refused file also empties records that a previous successful parse had filled.
        EXPECT_TRUE(parsed.records.empty());
    }
}

TEST(IndexFileParser, SkipsDeletedAndForeignRecords)
{
    IndexRecord deleted = recordFor("/sd/2024-05-12/F08000000c100.asf");
    deleted.status = 'Z';
    IndexRecord foreign = recordFor("/sd/2024-05-12/F08000000c200.asf");
    // The header magic is not a record magic, so this record counts as foreign.
    foreign.magic = 0x12345678;
    const IndexRecord live = recordFor("/sd/2024-05-12/F08000000A200.asf");
    const std::vector<uint8_t> bytes = indexBytes({deleted, foreign, live});
    ql::index::ParsedIndex parsed;
    ASSERT_TRUE(ql::index::ParseIndexFile(bytes.data(), bytes.size(), &parsed));
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].path, live.path);
    // positions keep each record's place in the file, counting the skipped ones, so the live third
    // record is at 2.
    EXPECT_EQ(parsed.positions[0], 2u);
    EXPECT_EQ(parsed.skipped, 2u);
}

// With defaults, names of 17 and 19 characters pass, the suffix comparison ignores case, and a
// wrong first letter, a wrong length or another suffix fails.
TEST(IndexNames, RecordingFilesAndFolders)
{
    const RecordingFilter plain;
    struct Case {
        const char *name;
        bool accepted;
    } cases[] = {
        {"F08000000c100.asf", true},   {"F08000000A100.ASF", true},  {"F08000000A40070.asf", true},
        {"G08000000c100.asf", false},  {"F0800000c100.asf", false},  {"F08000000c100.avi", false},
        {"F08000000c1000.asf", false}, {"index0.conf", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plain.Accepts(c.name), c.accepted) << c.name;

    FolderSearchParameters p{};
    p.FindDirLevel = 2;
    std::strcpy(p.SupportSuffix, ".264;.h264");
    std::strcpy(p.SupportFileNameLen, "18, 21");
    // The listed lengths and suffixes add to the defaults: the 17-character ".264" name and the
    // 18-character ".asf" name both pass.
    const RecordingFilter wide(&p);
    EXPECT_EQ(wide.Levels(), 2);
    EXPECT_TRUE(wide.Accepts("F08000000c100.264"));
    EXPECT_TRUE(wide.Accepts("F08000000c1000.asf"));    // 18 characters
    EXPECT_TRUE(wide.Accepts("F08000000c1000000.asf")); // 21
    EXPECT_FALSE(wide.Accepts("F08000000c100000.asf")); // 20
    EXPECT_FALSE(wide.Accepts("F08000000c100.mp4"));

    // A folder is skipped when its name ends in a dot (in any case) or begins with one.
    EXPECT_TRUE(ql::index::IsSkippedFolderName("argh."));
    EXPECT_TRUE(ql::index::IsSkippedFolderName("ARGH."));
    EXPECT_TRUE(ql::index::IsSkippedFolderName(".trash"));
    EXPECT_FALSE(ql::index::IsSkippedFolderName("argh"));
    EXPECT_FALSE(ql::index::IsSkippedFolderName("2024-05-12"));

    int64_t start = 0;
    // The date comes from the day folder and the time from the name, so "F08300500A200" under
    // "2024-05-12" starts at 2024-05-12 08:30:05.
    ASSERT_TRUE(ql::index::RecordingStartFromPath("/x/2024-05-12/F08300500A200.asf", &start));
    EXPECT_EQ(start, PlayTimeToSeconds(PlayTime{2024, 5, 12, 8, 30, 5, 0, 0}));
    // When the parent folder is no date, the date falls back to 2000-01-01 and the time still
    // comes from the name.
    ASSERT_TRUE(ql::index::RecordingStartFromPath("/x/other/F08300500A200.asf", &start));
    EXPECT_EQ(start, PlayTimeToSeconds(PlayTime{2000, 1, 1, 8, 30, 5, 0, 0}));
    EXPECT_EQ(ql::index::RecordingChannel("F08300500A300.asf"), 3);
}

TEST(IndexPaths, RecordPathsStayInTheRecordingFolder)
{
    TempDir dir;
    const fs::path base = dir.path() / "disk";
    fs::create_directories(base / "2024-05-12");
    std::ofstream(base / "2024-05-12" / "F08000000c100.asf") << "x";
    std::ofstream(dir.path() / "x") << "outside";
    // 2024-05-13 is a symlink to the folder above the disk, so following it leaves the recording
    // folder.
    fs::create_symlink(dir.path(), base / "2024-05-13");
    // The canonical base is used because the temporary path may itself pass through symlinks, and
    // resolved paths come back canonical.
    const std::string inside = (fs::canonical(base) / "2024-05-12" / "F08000000c100.asf").string();

    // Only the leading "/sd/" or "/ssd/" (in either slash style) is removed, and the remaining
    // separators are kept.
    EXPECT_EQ(ql::index::StripRecorderPrefix("/sd/2024-05-12/F.asf"), "2024-05-12/F.asf");
    EXPECT_EQ(ql::index::StripRecorderPrefix("/ssd/2024-05-12/F.asf"), "2024-05-12/F.asf");
    EXPECT_EQ(ql::index::StripRecorderPrefix("\\sd\\2024-05-12\\F.asf"), "2024-05-12\\F.asf");
    EXPECT_EQ(ql::index::ResolveRecordPath(base.string(), "/sd/2024-05-12/F08000000c100.asf"), inside);
    EXPECT_EQ(ql::index::ResolveRecordPath(base.string(), "/ssd/2024-05-12/F08000000c100.asf"), inside);
    EXPECT_EQ(ql::index::ResolveRecordPath(base.string(), "\\sd\\2024-05-12\\F08000000c100.asf"), inside);
    // Each of these resolves to an empty string: climbing out with "..", a symlinked day folder
    // leading out, and even the bare prefix, which names the folder itself.
    for (const char *out : {"/sd/../../x", "/sd/../x", "../x", "/ssd/2024-05-12/../../x", "/sd/2024-05-13/x", "/sd/"})
        EXPECT_EQ(ql::index::ResolveRecordPath(base.string(), out), "") << out;
    EXPECT_EQ(ql::index::ResolveRecordPath(base.string(), (dir.path() / "x").string()), "");
    // An absolute path that already lies inside is returned as it is.
    EXPECT_EQ(ql::index::ResolveRecordPath(base.string(), inside), inside);
}

TEST_F(IndexTest, BuildListsEveryRecordingByDateAndTime)
{
    TempDir dir;
    const fs::path root = copyDisk(dir);
    // Never entered: "argh." and dot folders; never listed: other names.
    for (const char *skipped : {"argh.", "ARGH.", ".hidden"}) {
        fs::create_directories(root / skipped);
        fs::copy_file(s_files[0].path, root / skipped / "F09000000c100.asf");
    }
    // This file sits in a real day folder but fails the name filter.
    fs::copy_file(s_files[0].path, root / "2024-05-12" / "not-a-recording.asf");

    char out[QL_PATH_BUFFER_SIZE];
    // Filling with 'x' shows that the output buffer is written and terminated.
    std::memset(out, 'x', sizeof out);
    ASSERT_EQ(QL_CreateIndexFileBySort(root.c_str(), out), 1);
    EXPECT_EQ(fs::path(out), root / "index0.conf");

    const std::vector<uint8_t> bytes = readAll(out);
    ql::index::ParsedIndex parsed;
    ASSERT_TRUE(ql::index::ParseIndexFile(bytes.data(), bytes.size(), &parsed));
    ASSERT_EQ(parsed.records.size(), s_files.size());
    EXPECT_EQ(std::memcmp(bytes.data(), "\x78\x56\x34\x12", 4), 0);
    int64_t previous = 0;
    for (size_t i = 0; i < parsed.records.size(); ++i) {
        const IndexRecord &r = parsed.records[i];
        const recgen::DemoFile &f = s_files[i];
        EXPECT_EQ(r.path, f.diskPath);
        EXPECT_EQ(r.name, fs::path(f.path).filename().string());
        EXPECT_EQ(r.kind, f.kind) << r.name;
        EXPECT_GE(r.length, 3);
        // Starts rebuilt from the record fields must match the generator and never decrease, which
        // shows the sort by date and time.
        const int64_t start = PlayTimeToSeconds(PlayTime{r.year, r.month, r.day, r.hour, r.minute, r.second, 0, 0});
        EXPECT_EQ(start, f.startUnixSeconds);
        EXPECT_GE(start, previous);
        previous = start;
    }
}

TEST_F(IndexTest, NothingToIndexWritesNothing)
{
    TempDir dir;
    fs::create_directories(dir.path() / "2024-05-12");
    std::ofstream(dir.path() / "2024-05-12" / "notes.txt") << "no recordings";
    char out[QL_PATH_BUFFER_SIZE] = "stale";
    // With nothing to index, the call returns 0, clears the output buffer and creates no file.
    EXPECT_EQ(QL_CreateIndexFileBySort(dir.path().c_str(), out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(fs::exists(dir.path() / "index0.conf"));

    // An index already there is left as it was.
    const std::vector<uint8_t> old = indexBytes({recordFor("/sd/2024-05-12/F08000000c100.asf")});
    // A second run over the same folder must leave this index byte for byte as it was.
    writeAll(dir.path() / "index0.conf", old);
    EXPECT_EQ(QL_CreateIndexFileBySort(dir.path().c_str(), out), 0);
    EXPECT_EQ(readAll(dir.path() / "index0.conf"), old);
    // A null folder or a null output buffer returns 0.
    EXPECT_EQ(QL_CreateIndexFileBySort(nullptr, out), 0);
    EXPECT_EQ(QL_CreateIndexFileBySort(dir.path().c_str(), nullptr), 0);
}

TEST_F(IndexTest, UnwritableDiskIsIndexedIntoTheCacheFolder)
{
    TempDir dir, cache;
    // XDG_CACHE_HOME points at a test folder, so the fallback index lands there and can be checked
    // by prefix.
    const fs::path root = copyDisk(dir);
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    // A folder the index cannot be written into: read-only for an ordinary user;
    // for root (who writes anyway) "index0.conf" is taken by a folder.
    if (::geteuid() == 0)
        fs::create_directory(root / "index0.conf");
    // Write bits are removed from every entry, then from the root, so that no file can be created
    // anywhere in the tree.
    for (const auto &e : fs::recursive_directory_iterator(root))
        fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The digest taken here is compared after building and loading, to show that nothing under the
    // disk changed.
    const std::string before = treeDigest(root);

    CIndexNew index;
    std::string written;
    ASSERT_TRUE(CIndex::BuildIndexFile(root.string(), RecordingFilter(), &written));
    // The cache path is derived from the disk path, so the caller can find the same index again.
    EXPECT_EQ(written, CIndex::CacheIndexPath(root.string()));
    EXPECT_EQ(written.rfind(cache.path().string(), 0), 0u) << written;
    ASSERT_TRUE(index.OpenIndexFile(written, root.string()));
    ASSERT_TRUE(index.LoadIndexList());
    EXPECT_EQ(index.IndexList().size(), s_files.size());
    const fs::path firstFile = root / "2024-05-12" / fs::path(s_files.front().path).filename();
    // Entries still resolve against the disk root, not against the cache folder that holds the
    // index.
    EXPECT_EQ(index.IndexList().front().local, fs::canonical(firstFile).string());
    EXPECT_EQ(treeDigest(root), before);
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    for (const auto &e : fs::recursive_directory_iterator(root))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(IndexTest, LoadedListFindsFilesAndNeverDeletedOnes)
{
    TempDir dir;
    const fs::path root = copyDisk(dir);
    std::vector<IndexRecord> records;
    // A deleted record of the first recording comes first: it is never returned.
    const recgen::DemoFile &first = s_files[0];
    // This deleted record names the same file as the first live one and comes first, so a search
    // must pass over it.
    IndexRecord deleted = recordFor("/sd/2024-05-12/" + fs::path(first.path).filename().string());
    deleted.status = 'Z';
    records.push_back(deleted);
    // A record of a file that no longer exists, then records leading outside.
    records.push_back(recordFor("/sd/2024-05-12/F08000000c300.asf"));
    records.push_back(recordFor("/sd/../../x"));
    records.push_back(recordFor("/ssd/2024-05-12/../../x"));
    for (const recgen::DemoFile &f : s_files) {
        // The length of 4 matches the generated recordings, and times come from the generator.
        IndexRecord r = recordFor(f.diskPath, 4);
        const PlayTime t = PlayTimeFromSeconds(f.startUnixSeconds);
        r.year = t.year, r.month = t.month, r.day = t.day, r.hour = t.hour, r.minute = t.minute, r.second = t.second;
        r.kind = static_cast<uint8_t>(f.kind);
        // The third file is written with "/ssd" in place of the 3-character "/sd" prefix.
        if (&f == &s_files[2])
            r.path = "/ssd" + f.diskPath.substr(3); // recorders with an ssd write "/ssd/"
        // Wrong year and hour in the record: the loaded start must still equal the generator's, so
        // it is taken from the path.
        if (&f == &s_files[4])
            r.year = 1999, r.hour = 23; // times come from the day folder and the name
        records.push_back(r);
    }
    writeAll(root / "index0.conf", indexBytes(records));
    std::ofstream(dir.path() / "x") << "outside";

    CIndexNew index;
    ASSERT_TRUE(index.OpenIndexFile((root / "index0.conf").string(), root.string()));
    ASSERT_TRUE(index.LoadIndexList());
    // Deleted and outside records are gone; the missing file stays listed.
    EXPECT_EQ(index.IndexList().size(), s_files.size() + 1);
    for (const auto &e : index.IndexList()) {
        EXPECT_NE(e.record.status, 'Z');
        EXPECT_EQ(e.local.rfind(fs::canonical(root).string(), 0), 0u) << e.local;
    }
    for (const auto &e : index.IndexList()) {
        if (e.record.path == s_files[4].diskPath) {
            EXPECT_EQ(e.start, s_files[4].startUnixSeconds);
        }
    }
    // substr(4) drops "/sd/" to get the path relative to the disk.
    const auto local = [&](const recgen::DemoFile &f) { return fs::canonical(root / f.diskPath.substr(4)).string(); };
    EXPECT_EQ(index.FindFileByTime(PlayTimeFromSeconds(first.startUnixSeconds)), local(first));
    // The "/ssd/" record resolves into its day folder.
    EXPECT_EQ(index.FindFileByTime(PlayTimeFromSeconds(s_files[2].startUnixSeconds)), local(s_files[2]));
    // A time without a recording finds nothing.
    EXPECT_EQ(index.FindFileByTime(PlayTimeFromSeconds(first.startUnixSeconds + 1)), "");
    // Closing returns 1 while an index is open and 0 once closed, and after that a search finds
    // nothing.
    EXPECT_EQ(index.CloseIndexFile(), 1);
    EXPECT_EQ(index.CloseIndexFile(), 0);
    EXPECT_EQ(index.FindFileByTime(PlayTimeFromSeconds(first.startUnixSeconds)), "");

    // A file of the wrong size is no index.
    std::vector<uint8_t> bytes = readAll(root / "index0.conf");
    // One extra byte means the size is no longer a header plus whole records.
    bytes.push_back(0);
    writeAll(root / "index0.conf", bytes);
    EXPECT_FALSE(index.OpenIndexFile((root / "index0.conf").string(), root.string()));
}

// Channel 1's recordings in order of start, as the disk holds them.
std::vector<const recgen::DemoFile *> channelFiles(const std::vector<recgen::DemoFile> &files, int channel)
{
    std::vector<const recgen::DemoFile *> out;
    // Legacy files are left out because they are not among the expected results here.
    for (const recgen::DemoFile &f : files)
        if (f.channel == channel && !f.legacy)
            out.push_back(&f);
    return out;
}

TEST_F(IndexTest, NextAndPreviousFileInBothModes)
{
    // The same steps run on the index list and on the folder list and must give the same results.
    for (bool folderMode : {false, true}) {
        SCOPED_TRACE(folderMode ? "folder mode" : "index mode");
        CIndexNew index;
        if (folderMode) {
            ASSERT_TRUE(index.BuildFolderList(disk().string(), RecordingFilter()));
            EXPECT_EQ(index.FolderList().size(), s_files.size());
        } else {
            std::string written;
            ASSERT_TRUE(CIndex::BuildIndexFile(disk().string(), RecordingFilter(), &written));
            ASSERT_TRUE(index.OpenIndexFile(written, disk().string()));
            ASSERT_TRUE(index.LoadIndexList());
            // The index file is deleted after loading, so every later call works from memory.
            fs::remove(written);
        }
        index.SetFolderMode(folderMode);
        const auto ch2 = channelFiles(s_files, 2);
        FileRef f;
        ASSERT_TRUE(index.FirstFile(2, &f));
        EXPECT_EQ(fs::path(f.path).filename(), fs::path(ch2[0]->path).filename());
        EXPECT_EQ(f.start, ch2[0]->startUnixSeconds);
        for (size_t i = 1; i < ch2.size(); ++i) {
            // Stepping by +1 from one start reaches the next recording of channel 2, and -1 from
            // there returns to the one before.
            ASSERT_TRUE(index.NextFile(2, 1, ch2[i - 1]->startUnixSeconds, &f));
            EXPECT_EQ(f.start, ch2[i]->startUnixSeconds);
            EXPECT_EQ(f.channel, 2);
            ASSERT_TRUE(index.NextFile(2, -1, ch2[i]->startUnixSeconds, &f));
            EXPECT_EQ(f.start, ch2[i - 1]->startUnixSeconds);
        }
        // There is nothing beyond the last recording or before the first.
        EXPECT_FALSE(index.NextFile(2, 1, ch2.back()->startUnixSeconds, &f));
        EXPECT_FALSE(index.NextFile(2, -1, ch2.front()->startUnixSeconds, &f));

        // Inside a recording, in a gap, after the last one.
        ASSERT_TRUE(index.FileAt(1, ch2[1]->startUnixSeconds + 2, 1, &f));
        EXPECT_EQ(f.start, ch2[1]->startUnixSeconds);
        // 30 seconds after a 4-second recording falls in a gap, where direction 1 gives the
        // following recording and -1 the one before.
        ASSERT_TRUE(index.FileAt(1, ch2[1]->startUnixSeconds + 30, 1, &f));
        EXPECT_EQ(f.start, ch2[2]->startUnixSeconds);
        ASSERT_TRUE(index.FileAt(1, ch2[1]->startUnixSeconds + 30, -1, &f));
        EXPECT_EQ(f.start, ch2[1]->startUnixSeconds);
        EXPECT_FALSE(index.FileAt(1, ch2.back()->startUnixSeconds + 3600, 1, &f));

        // Periods by kind: the next alarm after a normal period, the next normal one.
        int64_t t = 0;
        ASSERT_TRUE(index.NeighbourPeriod(ch2[0]->startUnixSeconds, 1, 0, true, &t));
        EXPECT_EQ(t, ch2[1]->startUnixSeconds);
        ASSERT_TRUE(index.NeighbourPeriod(ch2[0]->startUnixSeconds, 1, 1, false, &t));
        EXPECT_EQ(t, ch2[3]->startUnixSeconds);
        ASSERT_TRUE(index.NeighbourPeriod(ch2[3]->startUnixSeconds, -1, 0, true, &t));
        EXPECT_EQ(t, ch2[2]->startUnixSeconds);

        // Selecting one period: only it is played (in folder mode, every period
        // at that time of day).
        EXPECT_EQ(index.SetSelectIndexItem(0, false), 1);
        EXPECT_FALSE(index.FirstFile(2, &f));
        EXPECT_EQ(index.SetSelectIndexItem(ch2[4]->startUnixSeconds, true), 1);
        ASSERT_TRUE(index.FirstFile(2, &f));
        // ch2 holds 2 days of 3 periods in start order, so ch2[4] is the second period of day two.
        // Folder mode also selects ch2[1], the same time on day one, and plays it first.
        if (folderMode) {
            EXPECT_EQ(f.start, ch2[1]->startUnixSeconds);
            ASSERT_TRUE(index.NextFile(2, 1, f.start, &f));
        }
        EXPECT_EQ(f.start, ch2[4]->startUnixSeconds);
        EXPECT_FALSE(index.NextFile(2, 1, ch2[4]->startUnixSeconds, &f));
    }
}

// Holds one item of the listing, decoded from the bytes given to the callback.
struct ListedItem {
    std::string path;
    uint32_t start, end;
    int kind;
};

// Reads the path as a terminated string, start and end as little-endian 32-bit values and kind as
// one byte, then appends the item to the vector passed as user1.
int32_t collectItem(const uint8_t *item, void *user1, void *)
{
    ListedItem i;
    i.path = reinterpret_cast<const char *>(item + QL_INDEX_ITEM_PATH);
    i.start = GetLe32(item + QL_INDEX_ITEM_START);
    i.end = GetLe32(item + QL_INDEX_ITEM_END);
    i.kind = item[QL_INDEX_ITEM_KIND];
    static_cast<std::vector<ListedItem> *>(user1)->push_back(i);
    return 1;
}

TEST_F(IndexTest, ShowIndexListReportsEachPeriodOnceInIndexMode)
{
    std::string written;
    TempDir dir;
    const fs::path root = copyDisk(dir);
    ASSERT_TRUE(CIndex::BuildIndexFile(root.string(), RecordingFilter(), &written));
    CIndexNew index;
    ASSERT_TRUE(index.OpenIndexFile(written, root.string()));
    ASSERT_TRUE(index.LoadIndexList());
    std::vector<ListedItem> items;
    EXPECT_EQ(index.ShowIndexList(&items, nullptr, &collectItem), 1);
    const auto ch1 = channelFiles(s_files, 1);
    // Index mode reports each period once, with channel 1's file, even though both channels
    // recorded it.
    ASSERT_EQ(items.size(), ch1.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].start, static_cast<uint32_t>(ch1[i]->startUnixSeconds));
        // The index list holds the two channels of each period next to each other, so period i's
        // length is at entry 2 * i.
        EXPECT_EQ(items[i].end - items[i].start, static_cast<uint32_t>(index.IndexList()[2 * i].length));
        EXPECT_EQ(items[i].kind, ch1[i]->kind);
        EXPECT_EQ(items[i].path, ch1[i]->diskPath);
    }

    index.SetFolderMode(true);
    ASSERT_TRUE(index.BuildFolderList(root.string(), RecordingFilter()));
    items.clear();
    EXPECT_EQ(index.ShowIndexList(&items, nullptr, &collectItem), 1);
    // Folder mode reports every file.
    EXPECT_EQ(items.size(), s_files.size());
}

TEST_F(IndexTest, CopiesTheSelectionIntoDayFolders)
{
    TempDir dir, dest;
    const fs::path root = copyDisk(dir);
    std::string written;
    ASSERT_TRUE(CIndex::BuildIndexFile(root.string(), RecordingFilter(), &written));
    // A record leading outside the disk is neither listed nor copied.
    std::vector<uint8_t> bytes = readAll(written);
    // This record is appended after a built index, so the file size stays a header plus whole
    // records.
    IndexRecord evil = recordFor("/sd/../../x");
    evil.hour = 8, evil.minute = 0, evil.second = 0;
    uint8_t b[kIndexRecordSize];
    PackIndexRecord(evil, b);
    bytes.insert(bytes.end(), b, b + sizeof b);
    writeAll(written, bytes);
    std::ofstream(dir.path() / "x") << "outside";

    CIndexNew index;
    ASSERT_TRUE(index.OpenIndexFile(written, root.string()));
    ASSERT_TRUE(index.LoadIndexList());
    const auto ch1 = channelFiles(s_files, 1);
    ASSERT_EQ(index.SetSelectIndexItem(ch1[0]->startUnixSeconds, true), 1);
    ASSERT_EQ(index.SetSelectIndexItem(ch1[4]->startUnixSeconds, true), 1);
    // Selecting two start times copies every channel's file at those times.
    ASSERT_EQ(index.CopySelectToDir(dest.path().string()), 1);

    std::set<std::string> copied;
    for (const auto &e : fs::recursive_directory_iterator(dest.path()))
        if (e.is_regular_file())
            copied.insert(fs::relative(e.path(), dest.path()).string());
    std::set<std::string> expected;
    for (const recgen::DemoFile &f : s_files)
        if (f.startUnixSeconds == ch1[0]->startUnixSeconds || f.startUnixSeconds == ch1[4]->startUnixSeconds) {
            // Copies keep the day folder and name, that is, the disk path without "/sd/".
            const std::string rel = f.diskPath.substr(4);
            expected.insert(rel);
            EXPECT_EQ(readAll(dest.path() / rel), readAll(f.path)) << rel;
        }
    EXPECT_EQ(copied, expected);
    // The escaping record must not pull the outside file into the copy.
    EXPECT_FALSE(fs::exists(dest.path() / "x"));

    // The copy indexes as exactly those files.
    char out[QL_PATH_BUFFER_SIZE];
    // Re-indexing the destination must list exactly the copied files.
    ASSERT_EQ(QL_CreateIndexFileBySort(dest.path().c_str(), out), 1);
    CIndexNew copy;
    ASSERT_TRUE(copy.OpenIndexFile(out, dest.path().string()));
    ASSERT_TRUE(copy.LoadIndexList());
    EXPECT_EQ(copy.IndexList().size(), expected.size());

    // A destination that cannot be written is reported.
    std::ofstream(dest.path() / "file") << "in the way";
    // A regular file in the way of the destination makes the copy return 0.
    EXPECT_EQ(index.CopySelectToDir((dest.path() / "file").string()), 0);
}

TEST_F(IndexTest, FolderListSelectsByTimeOfDay)
{
    CIndexNew index;
    index.SetFolderMode(true);
    ASSERT_TRUE(index.BuildFolderList((disk() / "2024-05-12").string(), RecordingFilter()));
    const auto &list = index.FolderList();
    // One day folder holds 3 periods on 2 channels, which gives 6 items.
    ASSERT_EQ(list.size(), 6u);
    for (const auto &item : list) {
        EXPECT_GE(item.length, 3);
        // startOfDay is the second of the day: start modulo 86400.
        EXPECT_EQ(item.startOfDay, item.start % 86400);
    }
    EXPECT_EQ(index.SetSelectIndexItem(0, false), 1);
    // Any day at that time of day marks the item.
    EXPECT_EQ(index.SetSelectIndexItem(list[2].start + 86400 * 3, true), 1);
    // A time 3 days later still marks the items whose startOfDay matches, one per channel.
    int selected = 0;
    for (const auto &item : index.FolderList())
        selected += item.selected ? 1 : 0;
    EXPECT_EQ(selected, 2); // both channels of the period
    FileRef f;
    // The first selected item on channel 1 is the period at list[2]'s start.
    ASSERT_TRUE(index.FolderNextFile(1, 1, nullptr, &f));
    EXPECT_EQ(f.start, list[2].start);
}

} // namespace
