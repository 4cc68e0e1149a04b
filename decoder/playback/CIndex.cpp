/*
 * Writes and reads a recording folder's index file. BuildIndexFile scans the folder and opens each
 * recording to get its length. It writes a header and one fixed-size record per recording through
 * an AtomicFile: in the folder first, then at a cache path keyed by a hash of the folder.
 * OpenIndexFile keeps a descriptor that ReadRecords and FindFileByTime read with pread, so neither
 * depends on a file position. CloseIndexFile releases that descriptor, and the destructor calls
 * it.
 */
#include "playback/CIndex.h"

#include "playback/IndexScan.h"
#include "recording/CQLAsfFile.h"
#include "support/AtomicFile.h"

#include "ql/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using ql::index::ParsedIndex;
using ql::index::RecordingFilter;
using ql::index::ScannedFile;

namespace {

std::string withSlash(std::string folder)
{
    // An empty folder becomes "/"; a path that already ends in '/' or '\\' is left unchanged.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

// Writes the header and one record per recording of a known length; false when
// a write failed. visited (out): recordings looked at.
bool writeIndex(ql::AtomicFile &out, const std::vector<ScannedFile> &files, const CIndex::Progress &progress)
{
    uint8_t header[kIndexHeaderSize];
    PackIndexHeader(header);
    if (!out.Write(header, sizeof header))
        return false;
    size_t done = 0;
    for (const ScannedFile &f : files) {
        ++done;
        // The record path takes the recorder's form: "/sd/" followed by the path below the scanned
        // folder.
        const std::string diskPath = "/sd/" + f.relative;
        // The path and name must fit below their field sizes. A recording that does not fit still
        // counts in done, but it gets no progress call and no record.
        if (diskPath.size() >= kIndexPathField || f.name.size() >= kIndexNameField) {
            ql_trace("index: a path too long for a record is left out (%.200s)", f.path.c_str());
            continue;
        }
        int channels = 4;
        CQLAsfFile reader;
        const int length = reader.Open(f.path.c_str(), &channels, nullptr) ? reader.GetLength() : 0;
        // Progress is reported for every recording measured, including those that end up without a
        // record.
        if (progress)
            progress(done, files.size());
        if (length <= 0)
            continue;
        const PlayTime start = PlayTimeFromSeconds(f.start);
        IndexRecord r;
        r.year = start.year, r.month = start.month, r.day = start.day;
        r.hour = start.hour, r.minute = start.minute, r.second = start.second;
        r.length = length;
        r.kind = static_cast<uint8_t>(f.kind);
        r.path = diskPath;
        r.name = f.name;
        uint8_t record[kIndexRecordSize];
        PackIndexRecord(r, record);
        // A failed write stops the build before Commit, so the caller goes on to the next target.
        if (!out.Write(record, sizeof record))
            return false;
    }
    return true;
}

uint64_t hashOf(const std::string &text)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

CIndex::~CIndex() { CloseIndexFile(); }

std::string CIndex::CacheIndexPath(const std::string &folder)
{
    std::error_code ec;
    const std::string canonical = fs::weakly_canonical(fs::path(folder), ec).string();
    const char *xdg = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    // The cache root is XDG_CACHE_HOME when it is set and non-empty; otherwise it is HOME/.cache,
    // or /tmp/.cache without HOME.
    fs::path cache = xdg && *xdg ? fs::path(xdg) : fs::path(home && *home ? home : "/tmp") / ".cache";
    char hex[17];
    // Sixteen hex digits of the hash of the canonical folder, or of the folder as given when
    // canonicalisation failed, so each folder gets its own cache subfolder.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hashOf(ec ? folder : canonical)));
    return (cache / "ORX" / "index" / hex / kIndexFileName).string();
}

bool CIndex::BuildIndexFile(const std::string &folderIn, const RecordingFilter &filter, std::string *indexPath,
                            const Progress &progress)
{
    if (indexPath)
        indexPath->clear();
    const std::string folder = withSlash(folderIn);
    struct stat st {};
    // The path must exist and be a directory; otherwise nothing is scanned or written.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::vector<ScannedFile> files = ql::index::ScanRecordings(folder, filter);
    if (files.empty())
        return false; // nothing visited: no index (and an existing one stays as it was)

    // The recording folder first; a folder that cannot take the file (a read-only
    // recorder disk) keeps its index in the user's cache folder.
    std::string target = folder + kIndexFileName;
    bool written = false;
    // The cache is tried after any failure here (no write access, open, write or commit), so
    // progress can run through the whole list a second time.
    if (::access(folder.c_str(), W_OK) == 0) {
        ql::AtomicFile out(target);
        written = out.IsOpen() && writeIndex(out, files, progress) && out.Commit();
    }
    if (!written) {
        target = CacheIndexPath(folder);
        std::error_code ec;
        // Errors are ignored; a directory that cannot be made shows up as an AtomicFile that is
        // not open.
        fs::create_directories(fs::path(target).parent_path(), ec);
        ql::AtomicFile out(target);
        written = out.IsOpen() && writeIndex(out, files, progress) && out.Commit();
    }
    if (!written)
        return false;
    if (indexPath)
        *indexPath = target;
    return true;
}

bool CIndex::OpenIndexFile(const std::string &indexPath, const std::string &base)
{
    CloseIndexFile();
    const int fd = ::open(indexPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size check is made only here, at open time.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !IsIndexFileSize(static_cast<uint64_t>(st.st_size))) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_strIndexPath = indexPath;
    // The base gets a trailing separator so that record paths resolve below it.
    m_strBase = withSlash(base);
    return true;
}

int CIndex::CloseIndexFile()
{
    if (m_fd < 0)
        return 0;
    ::close(m_fd);
    m_fd = -1;
    return 1;
}

bool CIndex::ReadRecords(ParsedIndex *out) const
{
    if (m_fd < 0)
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return false;
    // The size is taken again at read time, and the whole file is read at that size.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(m_fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        // A read that returns 0 (end of file reached early) or an error fails the whole read.
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return ql::index::ParseIndexFile(bytes.data(), bytes.size(), out);
}

std::string CIndex::FindFileByTime(const PlayTime &time) const
{
    if (m_fd < 0)
        return {};
    char date[32], clock[32];
    // The date is matched against the start of the record path after the recorder prefix, as
    // YYYY-MM-DD.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", time.year, time.month, time.day);
    // The clock is matched against the first 7 characters of the name: 08:05:09 gives "F080509".
    std::snprintf(clock, sizeof clock, "F%02d%02d%02d", time.hour, time.minute, time.second);
    uint8_t bytes[kIndexRecordSize];
    // The loop has no bound of its own; it ends, returning empty, at the first pread that cannot
    // fill a whole record, which is the end of the file.
    for (off_t at = kIndexHeaderSize;; at += kIndexRecordSize) {
        if (::pread(m_fd, bytes, sizeof bytes, at) != static_cast<ssize_t>(sizeof bytes))
            return {};
        IndexRecord r;
        if (!ParseIndexRecord(bytes, sizeof bytes, &r) || !IsLiveIndexRecord(r))
            continue;
        const std::string_view rest = ql::index::StripRecorderPrefix(r.path);
        if (rest.compare(0, std::strlen(date), date) != 0 || r.name.compare(0, 7, clock, 7) != 0)
            continue;
        std::string local = ql::index::ResolveRecordPath(m_strBase, r.path);
        // A record that matches but whose file is missing does not end the search; a later record
        // may still match.
        if (!local.empty() && ::access(local.c_str(), F_OK) == 0)
            return local;
    }
}
