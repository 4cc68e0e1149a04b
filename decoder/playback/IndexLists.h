// The items of the two recording lists of the multi-file engine and what the
// searches over them return.
#pragma once

#include "playback/IndexRecord.h"

#include <array>
#include <cstdint>
#include <string>

namespace ql::index {

// One recording of the folder list (folder mode).
struct FolderItem {
    std::string path;
    std::string name;
    int32_t length = 0;     // seconds
    int32_t startOfDay = 0; // seconds since midnight
    int64_t start = 0;      // seconds since 1970
    int channel = 0;        // 1-4 (0: the name carries none)
    int kind = 0;
    bool selected = true;
};

// One valid record of "index0.conf" (index mode).
struct IndexEntry {
    IndexRecord record;
    std::array<uint8_t, kIndexRecordSize> raw{}; // the record as stored
    std::string local;       // the file on this machine
    int64_t start = 0;       // seconds since 1970, from the day folder and the name
    int32_t length = 0;      // seconds
    int channel = 0;
    int kind = 0;
    bool selected = false;
    bool selectedForChannel = false;
    int64_t end() const { return start + length; }
};

// A recording a search found.
struct FileRef {
    std::string path;
    int64_t start = 0;
    int32_t length = 0;
    int channel = 0;
    int kind = 0;
    int64_t end() const { return start + length; }
};

// Kinds 2 and above are alarms (2, or the alarm type of a 19-character name).
inline bool IsAlarmKind(int kind) { return kind >= 2; }

} // namespace ql::index
