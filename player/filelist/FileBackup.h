// "Backup" (button 1045): copying the chosen recordings into a folder the user
// picks. The folder chooser and the message box are interfaces the window
// supplies (QtBackupUi.h), so the flow runs without a screen in tests.
//
// Threading: the window thread. Run returns when the copy has finished; the
// copy itself runs where the WorkRunner puts it.
#ifndef ORX_PLAYER_FILELIST_FILEBACKUP_H
#define ORX_PLAYER_FILELIST_FILEBACKUP_H

#include "FileListController.h"
#include "IndexLibrary.h"

#include <functional>
#include <string>

namespace orx::player {

class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // Shows a folder chooser titled `title` starting at `start`; false when cancelled.
    virtual bool ChooseFolder(const std::string &title, const std::string &start, std::string *folder) = 0;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(const std::string &text) = 0;
};

// Runs the copy. The window's runner keeps the window responsive meanwhile
// (QtWorkRunner); without one the copy runs in the caller.
class WorkRunner {
public:
    virtual ~WorkRunner() = default;
    // Runs `work` to its end and returns its result; `text` says what is being done.
    virtual bool Run(const std::string &text, const std::function<bool()> &work) = 0;
};

enum class BackupResult { NothingSelected, NoHandle, Cancelled, Succeeded, Failed };

struct BackupTarget {
    int openMode = 1;          // 1 directory, 2 folder, 3 single file
    std::string location;      // the current location (mode 3: the file's path)
    QL_HDECODER handle = nullptr;
};

class CFileBackup {
public:
    // `runner` may be null: the copy then runs inside Run.
    CFileBackup(CFileListController &list, IndexLibrary &library, FolderChooser &chooser, MessageSink &messages,
                WorkRunner *runner = nullptr);

    // Mode 3: copies the file into the chosen folder under its own name. Other
    // modes: hands the list's selection to the library and copies it with
    // QL_CopySelectToDir. `backupPath` is where the chooser starts; when the
    // destination differs from it (ignoring case) it becomes the new value and
    // is written to `configFile` (unless that is empty). Cancelling the chooser
    // does nothing.
    BackupResult Run(const BackupTarget &target, std::string &backupPath, const std::string &configFile);

    // The base name of a location (after its last '/' or '\').
    static std::string FileNameOf(const std::string &location);
    // Where the chooser starts: `backupPath`, or its folder when it names a file.
    static std::string ChooserStart(const std::string &backupPath);

private:
    BackupResult backupFile(const BackupTarget &target, std::string &backupPath, const std::string &configFile);
    BackupResult backupSelection(const BackupTarget &target, std::string &backupPath, const std::string &configFile);
    BackupResult report(bool succeeded);
    bool runCopy(const std::string &text, const std::function<bool()> &work);

    CFileListController &m_list;
    IndexLibrary &m_library;
    FolderChooser &m_chooser;
    MessageSink &m_messages;
    WorkRunner *m_runner;
};

} // namespace orx::player

#endif
