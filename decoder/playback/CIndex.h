// CIndex: the index file "index0.conf" of a recording folder. Builds it from the
// folder's recordings, opens it, reads its records and finds a recording by date
// and time. The records name their files as the recorder does ("/sd/" + the path
// below the recording folder); they are resolved against the recording folder and
// never lead out of it.
//
// A folder that cannot be written (a read-only recorder disk) gets its index in
// the user's cache folder instead. The file is written under a temporary name and
// renamed when complete; a build that finds no recording writes nothing.
//
// Threading: one thread at a time (the owner's lock).
#pragma once

#include "playback/IndexFile.h"
#include "playback/IndexPaths.h"
#include "recording/PlayTime.h"

#include <cstdint>
#include <functional>
#include <string>

class CIndex {
public:
    static constexpr const char *kIndexFileName = "index0.conf";
    // done, total: recordings measured so far and in all.
    using Progress = std::function<void(size_t done, size_t total)>;

    CIndex() = default;
    virtual ~CIndex();
    CIndex(const CIndex &) = delete;
    CIndex &operator=(const CIndex &) = delete;

    // Builds the index of folder; indexPath (out) is the file written. False when no
    // recording was found (nothing is written then) or the file cannot be written
    // in the folder nor in the cache folder.
    static bool BuildIndexFile(const std::string &folder, const ql::index::RecordingFilter &filter,
                               std::string *indexPath, const Progress &progress = {});
    // Where the index of a folder that cannot be written goes.
    static std::string CacheIndexPath(const std::string &folder);

    // Opens an index file describing the recordings under base. False when it
    // cannot be read or its size is not a header plus whole records.
    bool OpenIndexFile(const std::string &indexPath, const std::string &base);
    // 1 when one was open.
    int CloseIndexFile();
    bool IsIndexOpen() const { return m_fd >= 0; }
    const std::string &IndexPath() const { return m_strIndexPath; }
    const std::string &Base() const { return m_strBase; }

    // The live records of the open file.
    bool ReadRecords(ql::index::ParsedIndex *out) const;
    // The first record of that date and time whose file exists: its local path,
    // or empty.
    std::string FindFileByTime(const PlayTime &time) const;

private:
    int m_fd = -1;
    std::string m_strIndexPath;
    std::string m_strBase;
};
