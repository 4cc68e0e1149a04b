// A work folder only the process's user can enter, made with mkdtemp under the
// temporary directory ($TMPDIR, else /tmp) and removed with everything in it on
// destruction. Work files there can be neither read nor replaced by anyone else,
// and none outlives the job that made them.
#pragma once

#include <string>

namespace ql {

class PrivateFolder {
public:
    // prefix: the start of the folder's name ("orx-avi-").
    explicit PrivateFolder(const char *prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool IsValid() const { return !m_strPath.empty(); }
    // The folder, without a trailing separator; empty when it could not be made.
    const std::string &Path() const { return m_strPath; }
    // A path in the folder.
    std::string File(const std::string &name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

} // namespace ql
