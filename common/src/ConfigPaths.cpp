/*
 * Works out the per-user configuration folder and the data folder, and creates the user's
 * configuration file on first use. It draws on environment variables, the password database, the
 * running executable's location and two compile-time folder macros. ConfigDir and DataDir are the
 * roots; the other path functions append to them and pass an empty result through.
 * EnsureConfigFile reads the default with ReadSmallFile and places the copy with
 * CreateFileExclusively. Nothing is cached: each call reads the environment and probes the file
 * system again.
 */
#include "orx/common/ConfigPaths.h"

#include "orx/common/Settings.h"
#include "FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {
namespace {

// A default configuration larger than 1 MiB makes the read, and so EnsureConfigFile, fail.
constexpr size_t kMaxDefaultConfigBytes = 1u << 20;

std::string EnvPath(const char *name)
{
    // An unset, empty or relative value counts as absent. For example, ORX_CONFIG_DIR=conf is
    // ignored and the next source is tried.
    const char *value = std::getenv(name);
    // The XDG rules ignore relative paths.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string WithSlash(std::string dir)
{
    // An empty path stays empty, so callers can still tell "no folder" apart from the root.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string HomeDir()
{
    std::string home = EnvPath("HOME");
    if (!home.empty()) return home;
    // This runs only when HOME is unset or relative. Any lookup failure, including an entry too
    // large for the 4096-byte buffer, gives an empty result.
    struct passwd pw {};
    struct passwd *result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

std::string ExecutableDir()
{
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the returned length. The
    // result is kept up to and including the last slash: /usr/bin/orx gives /usr/bin/.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsDataDir(const std::string &dir)
{
    struct stat st {};
    // A candidate counts only when it has a lang subfolder. The candidate must already end in '/'
    // for the join to work.
    return !dir.empty() && stat((dir + "lang").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for what it creates.
bool MakeDirs(const std::string &dir)
{
    std::string partial;
    size_t pos = 0;
    // Each prefix is created in turn. For "/a/b/", the leading empty prefix is skipped, then "/a"
    // and "/a/b" are made, and "/a/b" is tried again at the end. EEXIST is tolerated, so existing
    // folders keep their mode. Because EEXIST is also returned for an existing file, the final
    // stat confirms that the result is a folder.
    while (pos <= dir.size()) {
        size_t slash = dir.find('/', pos);
        if (slash == std::string::npos) slash = dir.size();
        partial = dir.substr(0, slash);
        pos = slash + 1;
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string ConfigDir()
{
    std::string dir = EnvPath("ORX_CONFIG_DIR");
    // ORX_CONFIG_DIR is used as given, while the XDG and home folders get "ORX/" appended.
    if (!dir.empty()) return WithSlash(dir);
    dir = EnvPath("XDG_CONFIG_HOME");
    if (dir.empty()) {
        std::string home = HomeDir();
        if (home.empty()) return {};
        dir = WithSlash(home) + ".config";
    }
    return WithSlash(dir) + "ORX/";
}

std::string DataDir()
{
    std::string exeDir = ExecutableDir();
    // The candidates are probed in this order and the first one holding lang/ wins. An empty
    // candidate, such as an unset ORX_DATA_DIR, is skipped by IsDataDir.
    const std::string candidates[] = {
        WithSlash(EnvPath("ORX_DATA_DIR")),
        WithSlash(ORX_INSTALL_DATA_DIR),
        exeDir.empty() ? std::string() : exeDir + "../share/orx/",
        WithSlash(ORX_SOURCE_RESOURCES_DIR),
    };
    for (const std::string &dir : candidates)
        if (IsDataDir(dir)) return dir;
    return {};
}

std::string LanguageDir()
{
    std::string data = DataDir();
    return data.empty() ? std::string() : data + "lang/";
}

std::string PictureDir()
{
    std::string data = DataDir();
    return data.empty() ? std::string() : data + "Picture/";
}

std::string ConfigFilePath()
{
    std::string dir = ConfigDir();
    return dir.empty() ? std::string() : dir + kConfigFileName;
}

std::string DefaultConfigFilePath()
{
    std::string data = DataDir();
    return data.empty() ? std::string() : data + "config/" + kConfigFileName;
}

std::string EnsureConfigFile()
{
    std::string file = ConfigFilePath();
    if (file.empty()) return {};
    struct stat st {};
    // Any existing entry at that path, of whatever type, is returned untouched.
    if (stat(file.c_str(), &st) == 0) return file;
    std::string defaults;
    // The folder must exist before the copy can be placed in it.
    if (!MakeDirs(ConfigDir()) || !ReadSmallFile(DefaultConfigFilePath(), kMaxDefaultConfigBytes, defaults))
        return {};
    // This also succeeds when another process created the file in the meantime; that file is kept.
    return CreateFileExclusively(file, defaults) ? file : std::string();
}

} // namespace orx
