// The folders of one conversion test: "out" for the outputs and "tmp", made the
// temporary directory for as long as the object lives, so the conversion's
// private work folder lands there and whatever it leaves behind can be seen.
#ifndef ORX_TESTS_CONVERT_WORK_FOLDERS_H
#define ORX_TESTS_CONVERT_WORK_FOLDERS_H

#include "../../TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class WorkFolders {
public:
    WorkFolders()
    {
        std::filesystem::create_directories(m_root.path() / "tmp");
        std::filesystem::create_directories(m_root.path() / "out");
        ::setenv("TMPDIR", (m_root.path() / "tmp").c_str(), 1);
    }
    ~WorkFolders() { ::unsetenv("TMPDIR"); }
    WorkFolders(const WorkFolders &) = delete;
    WorkFolders &operator=(const WorkFolders &) = delete;

    const std::filesystem::path &root() const { return m_root.path(); }
    std::filesystem::path tmp() const { return m_root.path() / "tmp"; }
    std::filesystem::path out() const { return m_root.path() / "out"; }
    std::string Out(const std::string &name) const { return (out() / name).string(); }
    // Neither an output nor a work file is left.
    bool NothingLeft() const { return std::filesystem::is_empty(out()) && std::filesystem::is_empty(tmp()); }

private:
    TempDir m_root;
};

#endif
