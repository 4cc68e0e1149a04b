// Scanning a recording folder: its day folders and the recordings in each, in the
// order the index is built in. No file is opened here.
#pragma once

#include "playback/IndexPaths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ql::index {

struct ScannedFile {
    std::string path;     // on this machine
    std::string relative; // from the scanned root, '/' separated
    std::string name;
    int64_t start = 0;    // seconds since 1970 (date from the day folder, time from the name)
    int kind = 0;
    int channel = 0;      // 1-4, or 0 when the name carries none
};

// The folders searched below root (root included), filter.Levels() deep, skipping
// "argh." and dot folders: day folders by date, then the others by path.
std::vector<std::string> ListRecordingFolders(const std::string &root, const RecordingFilter &filter);

// The recordings in one folder, by the start time in their names. relativeTo:
// the root their relative paths count from.
std::vector<ScannedFile> ListRecordings(const std::string &folder, const std::string &relativeTo,
                                        const RecordingFilter &filter);

// Every recording below root, folder by folder in the order above.
std::vector<ScannedFile> ScanRecordings(const std::string &root, const RecordingFilter &filter);

} // namespace ql::index
