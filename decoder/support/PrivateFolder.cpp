/*
 * Creates a work folder under the temporary directory from a prefix and an mkdtemp pattern,
 * falling back to /tmp when that directory cannot be found, and deletes it with all its contents
 * on destruction.
 */
#include "support/PrivateFolder.h"

#include "ql/platform.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ql {

PrivateFolder::PrivateFolder(const char *prefix)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / (std::string(prefix ? prefix : "orx-") + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp rewrites the trailing XXXXXX in place, hence the writable NUL-terminated copy; on
    // failure the path stays empty.
    if (::mkdtemp(name.data()))
        m_strPath = name.data();
    else
        ql_trace("PrivateFolder: cannot make a work folder under %s", base.c_str());
}

PrivateFolder::~PrivateFolder()
{
    if (m_strPath.empty())
        return;
    std::error_code ec;
    // The error_code overload reports failure instead of throwing out of the destructor.
    std::filesystem::remove_all(m_strPath, ec);
    if (ec)
        ql_trace("PrivateFolder: %s not removed", m_strPath.c_str());
}

} // namespace ql
