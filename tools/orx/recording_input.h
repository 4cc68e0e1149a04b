// Opening a recording named on the command line, with a one-line reason on failure.
#ifndef ORX_TOOL_RECORDING_INPUT_H
#define ORX_TOOL_RECORDING_INPUT_H

#include "recording/FileType.h"
#include "recording/CQLAsfFile.h"
#include "stream/LegacyRecording.h"

#include <string>

namespace orx {

// Opens path with reader: older recording types by name, ASF recordings fully.
// Throws std::runtime_error saying why it cannot.
void OpenRecording(CQLAsfFile &reader, const std::string &path);
// The frame table of an older recording (types 1-4) opened by OpenRecording;
// throws std::runtime_error with the reason when its content is not of that type.
void OpenOlderContent(const CQLAsfFile &reader, ql::LegacyRecording &content);
// "YYYY-MM-DD hh:mm:ss"; years below 100 (older names count from 2000) are shown
// as 20YY, and a date the name did not give as "unknown date".
std::string FormatPlayTime(const PlayTime &t);
// The four characters of a tag, "none" for the tag of an unknown stream.
std::string TagName(FrameType tag);

} // namespace orx

#endif
