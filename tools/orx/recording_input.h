// Opening a recording named on the command line, with a one-line reason on failure.
#ifndef ORX_TOOL_RECORDING_INPUT_H
#define ORX_TOOL_RECORDING_INPUT_H

#include "recording/FileType.h"
#include "recording/CQLAsfFile.h"

#include <string>

namespace orx {

// Opens path with reader: older recording types by name, ASF recordings fully.
// Throws std::runtime_error saying why it cannot.
void OpenRecording(CQLAsfFile &reader, const std::string &path);
// "YYYY-MM-DD hh:mm:ss"
std::string FormatPlayTime(const PlayTime &t);
// The four characters of a tag, "none" for the tag of an unknown stream.
std::string TagName(FrameType tag);

} // namespace orx

#endif
