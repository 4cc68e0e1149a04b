/*
 * Decides and carries out the file side of a refresh. Each path comes from IndexFilePathIn, which
 * RefreshStepFor tests and RemoveIndexFile deletes.
 */
#include "FileListRefresh.h"

#include <filesystem>

namespace orx::player {

std::string IndexFilePathIn(const std::string &location)
{
    if (location.empty()) return "index0.conf";
    const char last = location.back();
    // Example: "/rec" and "/rec/" both give "/rec/index0.conf".
    return location + (last == '/' || last == '\\' ? "" : "/") + "index0.conf";
}

RefreshStep RefreshStepFor(int openMode, const std::string &location)
{
    if (openMode == 2) return RefreshStep::Reopen;
    if (openMode != 1 || location.empty()) return RefreshStep::Nothing;
    std::error_code ec;
    return std::filesystem::is_regular_file(IndexFilePathIn(location), ec) ? RefreshStep::RebuildIndex
                                                                           : RefreshStep::Nothing;
}

bool RemoveIndexFile(const std::string &location)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path index = IndexFilePathIn(location);
    // symlink_status does not follow a link, so a link named index0.conf counts as not a regular
    // file and is left in place.
    const fs::file_status status = fs::symlink_status(index, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_regular_file(status)) return false;
    return fs::remove(index, ec) && !ec;
}

} // namespace orx::player
