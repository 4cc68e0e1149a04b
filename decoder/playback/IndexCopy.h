// Copying a recording into a backup folder: under its own name only (a name with
// a separator, "." or ".." is refused, so nothing lands outside the folder),
// written under a temporary name and renamed when complete.
#pragma once

#include <string>

namespace ql::index {

// Copies source to folder/name, replacing a file of that name. False on failure.
bool CopyRecording(const std::string &source, const std::string &folder, const std::string &name);
// A single path component that stays in its folder.
bool IsPlainName(const std::string &name);

} // namespace ql::index
