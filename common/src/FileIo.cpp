/*
 * Provides POSIX file helpers: an atomic replace, an exclusive create and a size-bounded read.
 * Both writers go through WriteTemporary, which writes and fsyncs a hidden file in the target's
 * folder so that the later rename or link stays on one file system. WriteFileAtomically renames
 * that file over the target, while CreateFileExclusively hard-links it to the new name and then
 * drops it. Fd closes its descriptor when it goes out of scope, and Close reports the close result
 * so that a late write error is not lost.
 */
#include "FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {
namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        // Close can be called more than once; after the first call the descriptor is -1, and later
        // calls succeed without doing anything.
        if (m_fd < 0) return true;
        int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    // write may store only part of the data, so the loop resumes at offset done. Interrupted calls
    // are retried.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string ResolveTarget(const std::string &path)
{
    struct stat st {};
    // Only a symbolic link is resolved, so the rename replaces the file it points to and leaves
    // the link in place. If the link is dangling, realpath fails and the link path itself is used.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

std::string FolderOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    // "cfg.xml" gives ".", "/x" gives "/", and "/a/b.xml" gives "/a".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A temporary file next to `target`, written and flushed; its name in `tmpName`.
bool WriteTemporary(const std::string &target, const std::string &bytes, mode_t mode, std::string &tmpName)
{
    std::string pattern = FolderOf(target) + "/.orx-tmp-XXXXXX";
    std::string name(pattern);
    // mkstemp creates the file exclusively and fills the XXXXXX in place, which is why a writable
    // copy of the pattern is passed.
    Fd fd(::mkstemp(name.data()));
    if (fd.Get() < 0) return false;
    // fsync puts the bytes on disk before the caller's rename or link makes them visible under the
    // real name.
    bool ok = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
    // The descriptor is closed even after an earlier failure, and a failing close also fails the
    // call.
    ok = fd.Close() && ok;
    if (!ok) {
        ::unlink(name.c_str());
        return false;
    }
    tmpName = name;
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string &path, const std::string &bytes)
{
    if (path.empty()) return false;
    std::string target = ResolveTarget(path);
    struct stat st {};
    mode_t mode = 0600;
    // An existing target must be a regular file, and its permission bits carry over to the new
    // file. A new file gets 0600.
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        mode = st.st_mode & 07777;
    }
    std::string tmp;
    if (!WriteTemporary(target, bytes, mode, tmp)) return false;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool CreateFileExclusively(const std::string &path, const std::string &bytes)
{
    if (path.empty()) return false;
    std::string tmp;
    if (!WriteTemporary(path, bytes, 0600, tmp)) return false;
    // link() never replaces an existing file, so a copy made meanwhile by
    // another process (or the user) is kept.
    int rc = ::link(tmp.c_str(), path.c_str());
    // errno is saved before unlink can overwrite it.
    int err = errno;
    ::unlink(tmp.c_str());
    if (rc == 0) return true;
    struct stat st {};
    // If the path was already taken, success still requires a regular file there.
    return err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadSmallFile(const std::string &path, size_t maxBytes, std::string &bytes)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // This first size check rejects a large file before reading; the loop checks again in case the
    // file grows while it is read.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return false;
    std::string data;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        if (data.size() + static_cast<size_t>(n) > maxBytes) return false;
        data.append(chunk, static_cast<size_t>(n));
    }
    // The swap leaves `bytes` untouched on every failure path.
    bytes.swap(data);
    return true;
}

} // namespace orx
