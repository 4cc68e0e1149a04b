// Reading small files whole, and writing files so that readers see either the
// old or the new content, never a part.
#ifndef ORX_COMMON_FILE_IO_H
#define ORX_COMMON_FILE_IO_H

#include <cstddef>
#include <string>

namespace orx {

// Writes `bytes` to a temporary file in the folder of `path` (the folder of the
// file a symbolic link points to), flushes it and renames it over `path`.
// The old file keeps its permissions; a new one is private to the user.
// False (and nothing changed) when any step fails.
bool WriteFileAtomically(const std::string &path, const std::string &bytes);

// Creates `path` with `bytes` only when no file of that name exists yet.
// True when the file exists afterwards (made here or by someone else).
bool CreateFileExclusively(const std::string &path, const std::string &bytes);

// Reads a whole regular file of at most maxBytes bytes. False when it cannot be
// read or is larger.
bool ReadSmallFile(const std::string &path, size_t maxBytes, std::string &bytes);

} // namespace orx

#endif
