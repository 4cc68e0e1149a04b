// Recording file types by name, and the times and frame interval that the names of
// the older recorder generations carry.
#ifndef ORX_RECORDING_FILE_TYPE_H
#define ORX_RECORDING_FILE_TYPE_H

#include <string_view>

constexpr int kFileTypeAsf = 6;
constexpr int kSubTypeDefault = 10;

enum class NameLayout { None, A, B, C };

struct FileClass {
    bool known = false;   // one of the recorder extensions was found
    int fileType = 0;
    int subType = kSubTypeDefault;
    NameLayout layout = NameLayout::None;
};

// Classifies a path by the first recorder extension found anywhere in it (".mad",
// ".car", ".stm", ".atm", ".m65" in that order). subType is the current sub-type,
// kept where the table leaves it. forRateAnalysis: the variant without ".m65" that
// leaves the sub-type alone.
FileClass ClassifyFileName(std::string_view path, int subType, bool forRateAnalysis);

// Start and end as six numbers each: years since 2000, month, day, hour, minute, second.
struct NameTimes {
    int start[6];
    int end[6];
    int frameIntervalMs;
    int standardFlag; // 0: 25 pictures a second, 1: 30
    int rateIndex;    // as the name gives it; -1 when it gives none
};

// Reads the times and frame interval of an older recording from its path with the
// given layout. channelArg selects the rate digit of layout A (0-3). False when the
// path or its file name is too short for the layout; a date that cannot be read is -1.
bool ParseOldName(std::string_view path, NameLayout layout, int channelArg, NameTimes *out);

// Frame interval in ms for a rate index and video-standard flag.
int FrameIntervalFor(int rateIndex, int standardFlag);

#endif
