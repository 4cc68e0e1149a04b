// "Backup": what it reports, when it asks for a folder, what it copies and
// where it remembers the folder; at the end the whole path through the real
// library on a generated recorder disk.
#include "../../TempDir.h"
#include "../../tools/OrxRun.h"

#include "CalendarTime.h"
#include "FakeIndexLibrary.h"
#include "FileBackup.h"
#include "FileCopy.h"
#include "FileListTexts.h"

#include "orx/common/Settings.h"

#include <QCryptographicHash>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace orx::player;
using filelisttest::FakeHandle;
using filelisttest::FakeIndexLibrary;
using filelisttest::ItemBytes;
namespace fs = std::filesystem;

namespace {

// Records the title and start folder of every request, so tests can check whether the chooser
// opened and with what. With cancel set it returns false and leaves the folder untouched;
// otherwise it hands back answer.
class FakeChooser : public FolderChooser {
public:
    bool cancel = false;
    std::string answer;
    std::vector<std::string> titles, starts;
    bool ChooseFolder(const std::string &title, const std::string &start, std::string *folder) override
    {
        titles.push_back(title);
        starts.push_back(start);
        if (cancel) return false;
        *folder = answer;
        return true;
    }
};

// Keeps every message in arrival order, so tests compare the exact texts reported and how many
// there were.
class FakeSink : public MessageSink {
public:
    std::vector<std::string> messages;
    void ShowMessage(const std::string &text) override { messages.push_back(text); }
};

// Runs the work on a thread of its own, as the window's runner does.
class ThreadRunner : public WorkRunner {
public:
    std::vector<std::string> texts;
    // Records the text, then runs the work on a new thread. join blocks until that thread ends, so
    // result already holds the work's return value when it is read.
    bool Run(const std::string &text, const std::function<bool()> &work) override
    {
        texts.push_back(text);
        bool result = false;
        std::thread([&] { result = work(); }).join();
        return result;
    }
};

// Reads the whole file in binary mode, so random bytes compare exactly with what spit wrote.
std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates any existing file first, so a shorter write leaves no old bytes behind.
void spit(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A fixed seed gives the same bytes on every run. Each character takes the low 8 bits of one draw,
// and different seeds give the source and an older copy different contents.
std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen());
    return s;
}

// Hashes the whole file, so two files can be compared by a 32-byte digest.
QByteArray sha256(const fs::path &p)
{
    const std::string bytes = slurp(p);
    return QCryptographicHash::hash(QByteArray(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
}

// A private copy of the default configuration.
std::string configIn(const TempDir &dir)
{
    const fs::path file = dir.path() / "ORX_Player.xml";
    // The backup path is written into this copy inside the temporary folder, so the resource file
    // itself is never changed by a test.
    fs::copy_file(ORX_SOURCE_DIR "/resources/config/ORX_Player.xml", file);
    return file.string();
}

// Reads the configuration back from disk, so tests check what was stored and not only the string
// passed in by reference.
std::string storedBackupPath(const std::string &config) { return orx::LoadPlayerSettings(config).BackupPath; }

// Every regular file below root, relative.
std::set<std::string> filesBelow(const fs::path &root)
{
    // Recurses into subfolders and keeps only regular files, relative to root. A copied day folder
    // therefore shows as "2024-05-12/name", and any stray temporary file would show up here.
    std::set<std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

// A list with three recordings listed from a fake library.
struct Fixture {
    FakeIndexLibrary library;
    CDatetimeFileListModel list;
    // No language pack is given, so the type texts are the English ones.
    CFileListController controller{library, list, nullptr};
    FakeChooser chooser;
    FakeSink sink;
    CFileBackup backup{controller, library, chooser, sink};

    Fixture()
    {
        for (int h = 8; h <= 10; ++h)
            library.items.push_back(ItemBytes("/sd/F", uint32_t(h * 3600), uint32_t(h * 3600 + 60), 1));
        // Filling the list records a listing call and possibly deselections. Clearing the calls
        // afterwards leaves only what the backup itself asks of the library.
        controller.FillFromLibrary(FakeHandle());
        library.ClearCalls();
    }
};

} // namespace

class FileBackupTest : public QObject {
    Q_OBJECT

private slots:
    void nothingSelectedOpensNoChooser();
    void noHandleOpensNoChooser();
    void cancelDoesNothing();
    void copiesTheSelectionAndRemembersTheFolder();
    void sameFolderInOtherCaseIsNotStoredAgain();
    void reportsAFailedCopy();
    void singleFileIsCopiedWhole();
    void singleFileReplacesAnOlderCopy();
    void singleFileOntoItselfChangesNothing();
    void singleFileIntoNoFolderFails();
    void chooserStartsAtTheFolderOfAStoredFile();
    void fileNames_data();
    void fileNames();
    void realLibraryCopiesTheChosenPeriods();
};

void FileBackupTest::nothingSelectedOpensNoChooser()
{
    Fixture f;
    std::string backupPath = "/old";
    // Form 1 with a handle but an empty selection. The selection is checked before anything else,
    // so no chooser opens and backupPath keeps "/old".
    QCOMPARE(f.backup.Run({1, "/disk/", FakeHandle()}, backupPath, ""), BackupResult::NothingSelected);
    QCOMPARE(f.sink.messages, std::vector<std::string>{kBackupNothingSelected});
    // Pins the exact text of the constant, so a change to the wording fails here.
    QCOMPARE(std::string(kBackupNothingSelected),
             std::string("List box no files are selected, please select at least one file"));
    QVERIFY(f.chooser.titles.empty());
    QVERIFY(f.library.Calls().empty());
    QCOMPARE(backupPath, std::string("/old"));
}

void FileBackupTest::noHandleOpensNoChooser()
{
    Fixture f;
    f.list.SelectFirst();
    std::string backupPath;
    // A selection exists, but the handle is null. NoHandle is returned before the chooser opens or
    // the library is asked anything.
    QCOMPARE(f.backup.Run({2, "/disk/", nullptr}, backupPath, ""), BackupResult::NoHandle);
    QCOMPARE(f.sink.messages, std::vector<std::string>{"Decode library handle to get failed!"});
    QVERIFY(f.chooser.titles.empty());
    QVERIFY(f.library.Calls().empty());
}

void FileBackupTest::cancelDoesNothing()
{
    TempDir dir;
    const std::string config = configIn(dir);
    const std::string before = slurp(config);
    Fixture f;
    f.list.SelectAll(true);
    f.chooser.cancel = true;
    std::string backupPath = "/old";
    // SelectAll(true) selects the three recordings, so the title counts 3. The chooser starts at
    // the current backupPath.
    QCOMPARE(f.backup.Run({1, "/disk/", FakeHandle()}, backupPath, config), BackupResult::Cancelled);
    QVERIFY(f.sink.messages.empty());
    QCOMPARE(f.chooser.titles, std::vector<std::string>{"3 files is selected"});
    QCOMPARE(f.chooser.starts, std::vector<std::string>{"/old"});
    // Calls may be made, but none may start with "copy". rfind(prefix, 0) == 0 is the starts-with
    // test.
    for (const std::string &call : f.library.Calls())
        QVERIFY(call.rfind("copy", 0) != 0);
    QCOMPARE(backupPath, std::string("/old"));
    // The configuration file is byte-identical after cancelling, so nothing was written.
    QCOMPARE(slurp(config), before);

    // The single-file form cancels the same way.
    f.sink.messages.clear();
    // The single-file form has a null handle and is still not refused as NoHandle. Its title says
    // "one" instead of a number.
    QCOMPARE(f.backup.Run({3, "/disk/F.asf", nullptr}, backupPath, config), BackupResult::Cancelled);
    QVERIFY(f.sink.messages.empty());
    QCOMPARE(f.chooser.titles.back(), std::string("one files is selected"));
    QCOMPARE(slurp(config), before);
}

void FileBackupTest::copiesTheSelectionAndRemembersTheFolder()
{
    TempDir dir;
    const std::string config = configIn(dir);
    Fixture f;
    // A plain click on row 5 (10:00) followed by a toggle on row 3 (08:00) makes the selection
    // order 10:00 first, then 08:00.
    QVERIFY(f.list.Click(5, ClickKind::Plain));  // 10:00
    QVERIFY(f.list.Click(3, ClickKind::Toggle)); // 08:00
    f.chooser.answer = "/media/usb/backup";
    std::string backupPath = "/old";
    ThreadRunner runner;
    // Only this instance is given the thread runner; the fixture's own backup has none.
    CFileBackup backup(f.controller, f.library, f.chooser, f.sink, &runner);
    QCOMPARE(backup.Run({1, "/disk/", FakeHandle()}, backupPath, config), BackupResult::Succeeded);
    // The text passed to the runner is the chosen destination folder.
    QCOMPARE(runner.texts, std::vector<std::string>{"/media/usb/backup"}); // the copy went through the runner
    QCOMPARE(f.chooser.titles, std::vector<std::string>{"2 files is selected"});
    // The list is cleared with item number 0, then each selected start is selected in selection
    // order (10 * 3600 = 36000, then 8 * 3600 = 28800). The copy to the folder comes last.
    QCOMPARE(f.library.Calls(), (std::vector<std::string>{"select h 0 0", "select h 36000 1", "select h 28800 1",
                                                          "copy h /media/usb/backup"}));
    QCOMPARE(f.sink.messages, std::vector<std::string>{"Backup success!"});
    QCOMPARE(backupPath, std::string("/media/usb/backup"));
    QCOMPARE(storedBackupPath(config), std::string("/media/usb/backup"));
}

void FileBackupTest::sameFolderInOtherCaseIsNotStoredAgain()
{
    TempDir dir;
    const std::string config = configIn(dir);
    // "/Media/USB" is stored first while the chooser answers "/media/usb". The path is kept in its
    // stored case and the configuration file is unchanged, so the two are taken as the same
    // folder.
    QVERIFY(orx::WriteBackupPath(config, "/Media/USB"));
    const std::string before = slurp(config);
    Fixture f;
    f.list.SelectFirst();
    f.chooser.answer = "/media/usb";
    std::string backupPath = "/Media/USB";
    QCOMPARE(f.backup.Run({2, "/disk/", FakeHandle()}, backupPath, config), BackupResult::Succeeded);
    QCOMPARE(f.chooser.titles, std::vector<std::string>{"1 files is selected"});
    QCOMPARE(backupPath, std::string("/Media/USB"));
    QCOMPARE(slurp(config), before);
}

void FileBackupTest::reportsAFailedCopy()
{
    Fixture f;
    f.list.SelectFirst();
    // With copyResult 0 the fake library reports a failed copy, so Run returns Failed and shows
    // the generic failure text.
    f.library.copyResult = 0;
    f.chooser.answer = "/nowhere";
    std::string backupPath;
    QCOMPARE(f.backup.Run({1, "/disk/", FakeHandle()}, backupPath, ""), BackupResult::Failed);
    QCOMPARE(f.sink.messages, std::vector<std::string>{"Backup failed, unknown error!"});
    // The empty configuration name means no file is written. backupPath is still set from the
    // chooser before the copy runs.
    QCOMPARE(backupPath, std::string("/nowhere")); // the folder was still chosen
}

void FileBackupTest::singleFileIsCopiedWhole()
{
    TempDir dir;
    const std::string config = configIn(dir);
    fs::create_directories(dir.path() / "disk" / "2024-05-12");
    fs::create_directories(dir.path() / "usb");
    const fs::path source = dir.path() / "disk" / "2024-05-12" / "F08000000c100.asf";
    // 3 MiB plus 17 bytes is deliberately not a whole number of blocks, so the last partial block
    // is also checked.
    const std::string bytes = randomBytes(3 * 1024 * 1024 + 17, 1); // more than one copy block
    spit(source, bytes);
    // Makes the source read-only for owner and group, so the test can check that these permission
    // bits reach the copy.
    fs::permissions(source, fs::perms::owner_read | fs::perms::group_read);
    Fixture f;
    f.chooser.answer = (dir.path() / "usb").string();
    std::string backupPath;
    ThreadRunner runner;
    CFileBackup backup(f.controller, f.library, f.chooser, f.sink, &runner);
    QCOMPARE(backup.Run({3, source.string(), nullptr}, backupPath, config), BackupResult::Succeeded);
    QCOMPARE(runner.texts.size(), size_t(1));
    QCOMPARE(f.chooser.titles, std::vector<std::string>{"one files is selected"});
    QCOMPARE(f.sink.messages, std::vector<std::string>{"Backup success!"});
    const fs::path copy = dir.path() / "usb" / "F08000000c100.asf";
    // Checks that the copy matches, that the source is unchanged, that only the final file sits in
    // the destination folder, and that the permissions were carried over.
    QVERIFY(slurp(copy) == bytes);
    QVERIFY(slurp(source) == bytes);
    QCOMPARE(filesBelow(dir.path() / "usb"), std::set<std::string>{"F08000000c100.asf"}); // no temporary left
    QCOMPARE(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::group_read);
    // The destination path (folder and name) is what is remembered.
    QCOMPARE(backupPath, copy.string());
    QCOMPARE(storedBackupPath(config), copy.string());
    // The single-file form copies by itself and never calls the library.
    QVERIFY(f.library.Calls().empty());
}

void FileBackupTest::singleFileReplacesAnOlderCopy()
{
    TempDir dir;
    const fs::path source = dir.path() / "F09000000c200.asf", usb = dir.path() / "usb";
    fs::create_directories(usb);
    spit(source, randomBytes(1000, 2));
    // An older copy of 5000 bytes lies under the same name, next to an unrelated file.
    spit(usb / "F09000000c200.asf", randomBytes(5000, 3));
    spit(usb / "other.asf", "left alone");
    Fixture f;
    f.chooser.answer = usb.string() + "/"; // a trailing separator is not doubled
    std::string backupPath;
    // A location as the recorder software writes it: the name follows the last backslash.
    QCOMPARE(f.backup.Run({3, source.string(), nullptr}, backupPath, ""), BackupResult::Succeeded);
    // The new copy equals the 1000-byte source, so the longer old file was replaced whole and not
    // just overwritten at its start. The unrelated file keeps its content.
    QVERIFY(slurp(usb / "F09000000c200.asf") == slurp(source));
    QCOMPARE(slurp(usb / "other.asf"), std::string("left alone"));
    QCOMPARE(filesBelow(usb), (std::set<std::string>{"F09000000c200.asf", "other.asf"}));
    // The expected path joins folder and name with exactly one separator, even though the answer
    // ended in "/".
    QCOMPARE(backupPath, (usb / "F09000000c200.asf").string());
}

void FileBackupTest::singleFileOntoItselfChangesNothing()
{
    TempDir dir;
    const fs::path source = dir.path() / "F10000000c100.asf";
    const std::string bytes = randomBytes(4096, 4);
    spit(source, bytes);
    // The modification time is taken before the run. An unchanged time afterwards shows that
    // copying a file onto itself did not rewrite it.
    const auto written = fs::last_write_time(source);
    Fixture f;
    f.chooser.answer = dir.path().string();
    std::string backupPath;
    QCOMPARE(f.backup.Run({3, source.string(), nullptr}, backupPath, ""), BackupResult::Succeeded);
    QVERIFY(slurp(source) == bytes);
    QVERIFY(fs::last_write_time(source) == written);
    // Only the source remains, with no temporary file next to it.
    QCOMPARE(filesBelow(dir.path()), std::set<std::string>{"F10000000c100.asf"});
}

void FileBackupTest::singleFileIntoNoFolderFails()
{
    TempDir dir;
    const fs::path source = dir.path() / "F.asf";
    spit(source, "recording");
    // The destination names an existing regular file, not a folder. Run fails with the generic
    // message and leaves both files as they were.
    spit(dir.path() / "not-a-folder", "file");
    Fixture f;
    f.chooser.answer = (dir.path() / "not-a-folder").string();
    std::string backupPath;
    QCOMPARE(f.backup.Run({3, source.string(), nullptr}, backupPath, ""), BackupResult::Failed);
    QCOMPARE(f.sink.messages, std::vector<std::string>{"Backup failed, unknown error!"});
    QCOMPARE(filesBelow(dir.path()), (std::set<std::string>{"F.asf", "not-a-folder"}));
    // A missing source fails too and leaves nothing behind.
    fs::create_directories(dir.path() / "usb");
    f.chooser.answer = (dir.path() / "usb").string();
    // A source that does not exist also fails, and the destination folder stays empty.
    QCOMPARE(f.backup.Run({3, (dir.path() / "gone.asf").string(), nullptr}, backupPath, ""), BackupResult::Failed);
    QVERIFY(fs::is_empty(dir.path() / "usb"));
    // Called directly, CopyFileReplacing refuses a folder as its source.
    QVERIFY(!CopyFileReplacing(dir.path().string(), (dir.path() / "usb" / "x").string())); // a folder is no file
}

void FileBackupTest::chooserStartsAtTheFolderOfAStoredFile()
{
    TempDir dir;
    spit(dir.path() / "F.asf", "x");
    // ChooserStart turns an existing file into its parent folder. An existing folder is kept as it
    // is, a missing path is returned unchanged rather than trimmed, and an empty path gives an
    // empty start.
    QCOMPARE(CFileBackup::ChooserStart((dir.path() / "F.asf").string()), dir.path().string());
    QCOMPARE(CFileBackup::ChooserStart(dir.path().string()), dir.path().string());
    QCOMPARE(CFileBackup::ChooserStart("/not/there"), std::string("/not/there"));
    QCOMPARE(CFileBackup::ChooserStart(""), std::string());
}

void FileBackupTest::fileNames_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name");
    // The name is the text after the last separator, whether that is "/" or "\\". A name with no
    // separator stays whole, and a trailing separator gives an empty name.
    QTest::newRow("slash") << "/disk/2024-05-12/F080000A1c100.asf" << "F080000A1c100.asf";
    QTest::newRow("backslash") << "D:\\disk\\F.asf" << "F.asf";
    QTest::newRow("mixed") << "/disk\\sub/F.asf" << "F.asf";
    QTest::newRow("bare") << "F.asf" << "F.asf";
    QTest::newRow("folder") << "/disk/" << "";
}

void FileBackupTest::fileNames()
{
    QFETCH(QString, location);
    QFETCH(QString, name);
    // QTest data columns hold QString, so each location goes through std::string and back.
    QCOMPARE(QString::fromStdString(CFileBackup::FileNameOf(location.toStdString())), name);
}

// A generated disk opened as the player opens a folder, listed into the list,
// two periods picked with the mouse rules and backed up with the library's copy.
void FileBackupTest::realLibraryCopiesTheChosenPeriods()
{
    TempDir dir;
    const fs::path disk = dir.path() / "disk";
    // Generates a recorder disk with 2 days, 3 periods per day and 2 channels in the temporary
    // folder. The counts checked below rest on these options.
    const auto made = orxtest::runOrx(dir.path(), "demo " + orxtest::quote(disk.string()) +
                                                      " --days 2 --channels 2 --minutes 0.05 --per-day 3 --small --no-audio");
    // On failure the tool's error output becomes the test message.
    QVERIFY2(made.status == 0, made.err.c_str());
    const std::string config = configIn(dir);

    FolderSearchParameters search{};
    search.FindDirLevel = 1;
    const std::string index = (disk / "index0.conf").string();
    // The library opens the folder with a trailing separator and its index file, searching one
    // directory level deep.
    QL_HDECODER handle = QL_InitMulFileDecoder((disk.string() + "/").c_str(), index.c_str(), 0, 1, 1, &search);
    QVERIFY(handle);
    QlIndexLibrary library;
    CDatetimeFileListModel list;
    CFileListController controller(library, list, nullptr);
    QCOMPARE(controller.FillFromLibrary(handle), 1);
    // The two channels of a period share one start, so they merge into one row: 2 days times 3
    // periods gives 6.
    QCOMPARE(list.RecordingCount(), size_t(6)); // 2 days x 3 periods, channels listed once
    controller.ShowAllFiles(handle);
    // ShowAllFiles followed by ShowSelectable puts the list back into normal click selection
    // before the mouse picks the periods.
    controller.ShowSelectable(handle);

    // The second recording of the first day and the last of the second.
    std::vector<size_t> recordingRows;
    // Collects the indices of recording rows and skips the group rows. With 3 recordings per day,
    // index 1 is the second of the first day and index 5 is the last of the second day.
    for (size_t i = 0; i < list.RowCount(); ++i)
        if (list.Row(i)->level == kLevelRecording) recordingRows.push_back(i);
    QVERIFY(list.Click(recordingRows[1], ClickKind::Plain));
    QVERIFY(list.Click(recordingRows[5], ClickKind::Toggle));
    std::set<std::string> expected;
    // Expected files come from each selected start: a day folder such as "2024-05-12" and a name
    // prefix such as "F080000". Every channel's file in that folder with that prefix is expected.
    for (const CDatetimeFileItem &item : list.SelectedItems()) {
        const CalendarFields &t = item.startFields;
        const std::string day = QString::asprintf("%04d-%02d-%02d", t.year, t.month, t.day).toStdString();
        const std::string prefix = QString::asprintf("F%02d%02d%02d", t.hour, t.minute, t.second).toStdString();
        for (const auto &e : fs::directory_iterator(disk / day))
            if (e.path().filename().string().rfind(prefix, 0) == 0) expected.insert(day + "/" + e.path().filename().string());
    }
    // 2 periods on 2 channels give 4 files.
    QCOMPARE(expected.size(), size_t(4)); // two periods of two channels

    FakeChooser chooser;
    FakeSink sink;
    CFileBackup backup(controller, library, chooser, sink);
    const fs::path usb = dir.path() / "usb";
    fs::create_directories(usb);
    chooser.answer = usb.string();
    std::string backupPath;
    QCOMPARE(backup.Run({1, disk.string() + "/", handle}, backupPath, config), BackupResult::Succeeded);
    QCOMPARE(chooser.titles, std::vector<std::string>{"2 files is selected"});
    QCOMPARE(sink.messages, std::vector<std::string>{"Backup success!"});
    // The copies keep their day-folder layout below the destination and match their sources byte
    // for byte.
    QCOMPARE(filesBelow(usb), expected);
    for (const std::string &file : expected)
        QCOMPARE(sha256(usb / file), sha256(disk / file));
    QCOMPARE(storedBackupPath(config), usb.string());

    // With "Normal" off only the alarm periods are listed; "All Files" selects
    // everything in the library again, and backup hands over just the list's rows.
    controller.SetNormal(false);
    controller.FillFromLibrary(handle);
    controller.ShowAllFiles(handle);
    QCOMPARE(list.SelectedCount(), size_t(4));
    const fs::path alarms = dir.path() / "alarms";
    fs::create_directories(alarms);
    chooser.answer = alarms.string();
    QCOMPARE(backup.Run({1, disk.string() + "/", handle}, backupPath, config), BackupResult::Succeeded);
    const std::set<std::string> copied = filesBelow(alarms);
    // The 4 alarm periods on 2 channels give 8 files.
    QCOMPARE(copied.size(), size_t(8));
    for (const std::string &file : copied) {
        const std::string name = fs::path(file).filename().string();
        QVERIFY2(name.size() == 19 || name[9] == 'A', name.c_str()); // alarm names only
        QCOMPARE(sha256(alarms / file), sha256(disk / file));
    }
    // The decoder is closed, and 1 is expected as its result.
    QCOMPARE(QL_CloseFileDecoder(handle), 1);
}

QTEST_GUILESS_MAIN(FileBackupTest)
#include "filelist_backup_test.moc"
