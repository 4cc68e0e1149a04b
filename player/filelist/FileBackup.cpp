/*
 * Copies recordings into a folder the user chooses. Run sends a target with openMode 3 to a
 * single-file copy of its location, and any other target to a library copy of the list's current
 * selection. Both paths ask the folder chooser for a destination starting near the last backup
 * path. They run the copy through the optional work runner, or inline when there is none, then
 * remember the destination and report the outcome as a message and a BackupResult.
 */
#include "FileBackup.h"

#include "FileCopy.h"
#include "FileListTexts.h"

#include "orx/common/Settings.h"

#include <cstdio>
#include <filesystem>

namespace orx::player {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Case is ignored for ASCII letters; other bytes compare as they are.
bool equalIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Also persists the value to the config file when one is given. Paths that differ only in ASCII
// case count as unchanged, so nothing is written for them.
void storeWhenDifferent(const std::string &value, std::string &backupPath, const std::string &configFile)
{
    if (equalIgnoringCase(value, backupPath)) return;
    backupPath = value;
    if (!configFile.empty()) orx::WriteBackupPath(configFile, value);
}

} // namespace

CFileBackup::CFileBackup(CFileListController &list, IndexLibrary &library, FolderChooser &chooser,
                         MessageSink &messages, WorkRunner *runner)
    : m_list(list), m_library(library), m_chooser(chooser), m_messages(messages), m_runner(runner)
{
}

bool CFileBackup::runCopy(const std::string &text, const std::function<bool()> &work)
{
    return m_runner ? m_runner->Run(text, work) : work();
}

// Scans back to the last slash or backslash. "a/b\c.ts" gives "c.ts", a path without separators is
// returned whole, and a trailing separator gives an empty name.
std::string CFileBackup::FileNameOf(const std::string &location)
{
    size_t cut = location.size();
    while (cut > 0 && !isSeparator(location[cut - 1]))
        --cut;
    return location.substr(cut);
}

// An existing regular file starts the chooser in its parent folder. Any other path, including an
// empty one, is passed through unchanged.
std::string CFileBackup::ChooserStart(const std::string &backupPath)
{
    std::error_code ec;
    if (!backupPath.empty() && std::filesystem::is_regular_file(backupPath, ec))
        return std::filesystem::path(backupPath).parent_path().string();
    return backupPath;
}

BackupResult CFileBackup::Run(const BackupTarget &target, std::string &backupPath, const std::string &configFile)
{
    return target.openMode == 3 ? backupFile(target, backupPath, configFile)
                                : backupSelection(target, backupPath, configFile);
}

BackupResult CFileBackup::report(bool succeeded)
{
    m_messages.ShowMessage(succeeded ? kBackupSucceeded : kBackupFailed);
    return succeeded ? BackupResult::Succeeded : BackupResult::Failed;
}

BackupResult CFileBackup::backupFile(const BackupTarget &target, std::string &backupPath, const std::string &configFile)
{
    std::string folder;
    if (!m_chooser.ChooseFolder(kBackupOneFileTitle, ChooserStart(backupPath), &folder) || folder.empty())
        return BackupResult::Cancelled;
    const std::string name = FileNameOf(target.location);
    // folder.back() is reached only after the empty check above. A separator is added only when
    // the folder lacks a trailing one.
    const std::string destination = folder + (isSeparator(folder.back()) ? "" : "/") + name;
    const std::string source = target.location;
    // An empty file name skips the copy and counts as a failure.
    const bool copied = !name.empty() && runCopy(destination, [&] { return CopyFileReplacing(source, destination); });
    // The path is remembered whether or not the copy succeeded.
    storeWhenDifferent(destination, backupPath, configFile);
    return report(copied);
}

BackupResult CFileBackup::backupSelection(const BackupTarget &target, std::string &backupPath,
                                          const std::string &configFile)
{
    // The list hands its selection to the library before the count is read, which is the selection
    // CopySelectToDir then copies.
    m_list.HandSelectionToLibrary(target.handle);
    const size_t selected = m_list.List().SelectedCount();
    if (selected == 0) {
        m_messages.ShowMessage(kBackupNothingSelected);
        return BackupResult::NothingSelected;
    }
    if (!target.handle) {
        m_messages.ShowMessage(kBackupNoHandle);
        return BackupResult::NoHandle;
    }
    char title[64];
    // snprintf truncates the title to fit the 64-byte buffer.
    std::snprintf(title, sizeof title, kBackupFilesTitleFormat, static_cast<int>(selected));
    std::string folder;
    if (!m_chooser.ChooseFolder(title, ChooserStart(backupPath), &folder) || folder.empty())
        return BackupResult::Cancelled;
    IndexLibrary &library = m_library;
    QL_HDECODER handle = target.handle;
    // Only a return value of 1 from the library counts as success.
    const bool copied = runCopy(folder, [&] { return library.CopySelectToDir(handle, folder) == 1; });
    storeWhenDifferent(folder, backupPath, configFile);
    return report(copied);
}

} // namespace orx::player
