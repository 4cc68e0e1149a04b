// Temporary folders and small file helpers for the configuration tests.
#ifndef ORX_TESTS_COMMON_TESTFILES_H
#define ORX_TESTS_COMMON_TESTFILES_H

#include "../TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orx::test {

using ::TempDir;

// Truncates any existing file first, so the file holds exactly these bytes; binary mode keeps line
// endings as given.
inline void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Returns the whole file byte for byte; for a missing file the iterators start equal and the
// result is empty.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ORX_SOURCE_DIR is given by the build. An empty relative part yields the resources folder with a
// trailing slash.
inline std::string ResourcePath(const std::string &relative)
{
    return std::string(ORX_SOURCE_DIR) + "/resources/" + relative;
}

} // namespace orx::test

#endif
