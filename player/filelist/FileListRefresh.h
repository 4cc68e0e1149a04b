// "Refresh" (button 1044): what a refresh of the current location does, and
// the busy flag that keeps a second press out while one runs.
//
// Threading: the window thread.
#ifndef ORX_PLAYER_FILELIST_FILELISTREFRESH_H
#define ORX_PLAYER_FILELIST_FILELISTREFRESH_H

#include <string>

namespace orx::player {

enum class RefreshStep {
    Nothing,          // a single file, or a directory without "index0.conf"
    Reopen,           // folder mode: clear the list, reopen, "All Files"
    RebuildIndex,     // directory mode: close and delete "index0.conf", then reopen
};

// OpenMode 2: Reopen. OpenMode 1: RebuildIndex when "index0.conf" lies directly
// in `location`, else Nothing. OpenMode 3 (and others): Nothing.
RefreshStep RefreshStepFor(int openMode, const std::string &location);

// The path of "index0.conf" directly in `location` (a folder with or without
// its trailing separator).
std::string IndexFilePathIn(const std::string &location);

// Deletes "index0.conf" in `location` so the library builds it again. Only a
// regular file of that name is removed. True when it is gone afterwards.
bool RemoveIndexFile(const std::string &location);

// The busy flag: Begin is refused while a refresh runs; the guard clears it
// when the refresh finishes, however it ends.
class CRefreshBusy {
public:
    class Guard {
    public:
        explicit Guard(CRefreshBusy &busy) : m_busy(busy), m_owned(!busy.m_busy) { busy.m_busy = true; }
        ~Guard()
        {
            if (m_owned) m_busy.m_busy = false;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        // False when another refresh was already running: do nothing.
        explicit operator bool() const { return m_owned; }

    private:
        CRefreshBusy &m_busy;
        bool m_owned;
    };

    bool IsBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace orx::player

#endif
