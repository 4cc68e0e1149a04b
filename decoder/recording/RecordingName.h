// The names a recorder gives its folders and files, and what they tell about a
// recording: its date (from the day folder), time of day, channel and kind.
#ifndef ORX_RECORDING_RECORDING_NAME_H
#define ORX_RECORDING_RECORDING_NAME_H

#include <cstdint>
#include <string_view>

struct PlayTime;

// The last component of a path ('/' and '\\' both separate).
std::string_view PathFileName(std::string_view path);
// The component before the last one (the folder holding the file); empty when none.
std::string_view PathParentName(std::string_view path);

// A day folder "YYYY-MM-DD": longer than 9 characters with '-' at 4 and 7.
bool IsDateFolderName(std::string_view name);
// Year, month and day of a day folder name (numbers as written, not clamped).
bool ParseDateFolderName(std::string_view name, int *year, int *month, int *day);

// A recording file name: 17 or 19 characters beginning with 'F'.
bool IsRecordingFileName(std::string_view name);
// 1 normal, 2 alarm ('A' at 9 of a 17-character name), the two-digit alarm type of a
// 19-character name, 0 for anything else.
int RecordingKind(std::string_view name);

// The date and time stored inside a recording (the reader's file information).
struct StoredStart {
    int yearSince2000, month, day, hour, minute, second;
};

// Start time and channel of a recording at path: the date from its day folder (else
// the stored date), the time of day and channel from its name (else the stored time
// and channel 1), each field clamped to a valid value.
void StartFromPath(std::string_view path, const StoredStart &stored, PlayTime *start, int *channel);

#endif
