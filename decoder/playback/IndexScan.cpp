/*
 * Lists the recordings below a root folder in index order. collect walks subfolders depth-first,
 * down to the filter's level count, skipping dot and "argh." folders and noting which ones are day
 * folders. ListRecordingFolders sorts these and places root between the day folders and the
 * others. ListRecordings reads one folder's accepted files, dates each from its folder and name,
 * and sorts them by start; ScanRecordings concatenates the per-folder lists in folder order.
 */
#include "playback/IndexScan.h"

#include "recording/RecordingName.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace ql::index {

namespace {

struct DirEntry {
    std::string name;
    bool folder;
};

// The entries of a folder (without "." and ".."); symbolic links to folders are
// not followed, so a loop of links cannot trap the scan.
std::vector<DirEntry> readFolder(const std::string &folder)
{
    std::vector<DirEntry> out;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = e->d_type == DT_DIR;
        bool isFile = e->d_type == DT_REG;
        // When the entry carries no type, lstat decides; lstat does not follow links. Entries that
        // are neither folders nor regular files, links included, are dropped, and so is an entry
        // whose lstat fails.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat((folder + "/" + name).c_str(), &st) == 0) {
                isFolder = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
        }
        if (isFolder || isFile)
            out.push_back({name, isFolder});
    }
    ::closedir(dir);
    return out;
}

std::string join(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

struct FoundFolder {
    std::string path;
    bool dated;
    int64_t date; // yyyymmdd
};

void collect(const std::string &folder, int levelsLeft, std::vector<FoundFolder> &out)
{
    if (levelsLeft <= 0)
        return;
    for (const DirEntry &e : readFolder(folder)) {
        if (!e.folder || IsSkippedFolderName(e.name))
            continue;
        const std::string path = join(folder, e.name);
        int y = 0, m = 0, d = 0;
        const bool dated = ParseDateFolderName(e.name, &y, &m, &d);
        // A folder such as 2021-03-04 is given the date 20210304; undated folders get 0, which the
        // sort never compares.
        out.push_back({path, dated, static_cast<int64_t>(y) * 10000 + m * 100 + d});
        // Recurses with one level fewer, so Levels 1 collects only the children of root.
        collect(path, levelsLeft - 1, out);
    }
}

} // namespace

std::vector<std::string> ListRecordingFolders(const std::string &root, const RecordingFilter &filter)
{
    std::vector<FoundFolder> found;
    collect(root, filter.Levels(), found);
    // Dated folders come first, ordered by date and then by path for equal dates; undated folders
    // follow, ordered by path.
    std::stable_sort(found.begin(), found.end(), [](const FoundFolder &a, const FoundFolder &b) {
        if (a.dated != b.dated)
            return a.dated;
        if (a.dated && a.date != b.date)
            return a.date < b.date;
        return a.path < b.path;
    });
    std::vector<std::string> out;
    auto firstOther = std::find_if(found.begin(), found.end(), [](const FoundFolder &f) { return !f.dated; });
    for (auto it = found.begin(); it != firstOther; ++it)
        out.push_back(it->path);
    out.push_back(root); // the location itself, first of the other folders
    for (auto it = firstOther; it != found.end(); ++it)
        out.push_back(it->path);
    return out;
}

std::vector<ScannedFile> ListRecordings(const std::string &folder, const std::string &relativeTo,
                                        const RecordingFilter &filter)
{
    std::string prefix;
    // The prefix is the part of folder beyond relativeTo, with leading slashes stripped and one
    // slash appended; for example, root "/rec" and folder "/rec/2021-03-04" give "2021-03-04/". A
    // folder equal to relativeTo, or not starting with it, gets no prefix.
    if (folder.size() > relativeTo.size() && folder.compare(0, relativeTo.size(), relativeTo) == 0) {
        prefix = folder.substr(relativeTo.size());
        while (!prefix.empty() && prefix.front() == '/')
            prefix.erase(prefix.begin());
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
    }
    std::vector<ScannedFile> out;
    for (const DirEntry &e : readFolder(folder)) {
        if (e.folder || !filter.Accepts(e.name))
            continue;
        ScannedFile f;
        f.path = join(folder, e.name);
        f.relative = prefix + e.name;
        f.name = e.name;
        // Files that passed the filter but whose name holds no valid time are dropped here.
        if (!RecordingStartFromPath(f.path, &f.start))
            continue;
        f.kind = RecordingKind(e.name);
        f.channel = RecordingChannel(e.name);
        out.push_back(std::move(f));
    }
    std::stable_sort(out.begin(), out.end(), [](const ScannedFile &a, const ScannedFile &b) {
        // Files with equal starts are ordered by name.
        return a.start != b.start ? a.start < b.start : a.name < b.name;
    });
    return out;
}

std::vector<ScannedFile> ScanRecordings(const std::string &root, const RecordingFilter &filter)
{
    std::vector<ScannedFile> all;
    for (const std::string &folder : ListRecordingFolders(root, filter)) {
        std::vector<ScannedFile> files = ListRecordings(folder, root, filter);
        all.insert(all.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    }
    return all;
}

} // namespace ql::index
