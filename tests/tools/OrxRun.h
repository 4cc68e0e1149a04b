// Runs the orx tool (ORX_TOOL, its path) as a user runs it from a shell, its
// output and errors caught in files of a test's folder.
#ifndef ORX_TESTS_TOOLS_ORXRUN_H
#define ORX_TESTS_TOOLS_ORXRUN_H

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orxtest {

struct CliResult {
    int status; // the exit status; -1 when the tool did not exit normally
    std::string out, err;
};

inline std::string quote(const std::string &s) { return "'" + s + "'"; }

inline std::string slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "orx ARGUMENTS"; out.txt and err.txt in dir hold what it wrote.
inline CliResult runOrx(const std::filesystem::path &dir, const std::string &arguments)
{
    const std::filesystem::path out = dir / "out.txt", err = dir / "err.txt";
    const std::string command =
        quote(ORX_TOOL) + " " + arguments + " >" + quote(out.string()) + " 2>" + quote(err.string());
    const int raw = std::system(command.c_str());
    return CliResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

} // namespace orxtest

#endif
