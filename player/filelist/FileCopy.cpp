/*
 * Implements CopyFileReplacing with POSIX calls. The source must open as a regular file. Its bytes
 * stream into a uniquely named hidden file beside the destination. That file is renamed over the
 * destination only after the permissions and fsync succeed. Fd closes each descriptor on every
 * return.
 */
#include "FileCopy.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx::player {

namespace {

// Closes a descriptor on every path out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Reports close's own result and marks the descriptor gone, so the destructor does not close
    // it a second time.
    bool close()
    {
        if (m_fd < 0) return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure rather than looping forever.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool copyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, buffer.data(), static_cast<size_t>(n))) return false;
    }
}

} // namespace

bool CopyFileReplacing(const std::string &source, const std::string &destination)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(destination, ec) && fs::equivalent(source, destination, ec)) return true;

    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    const fs::path target(destination);
    // Example: "/b/a.mp4" gives "/b/.a.mp4.XXXXXX". mkostemp rewrites the Xs in place, so
    // `pattern` then holds the name that rename and unlink use.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd out(::mkostemp(pattern.data(), O_CLOEXEC));
    if (out.get() < 0) return false;
    const bool written = copyBytes(in.get(), out.get()) && ::fchmod(out.get(), st.st_mode & 0777) == 0 &&
                         ::fsync(out.get()) == 0;
    if (!out.close() || !written || ::rename(pattern.c_str(), destination.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    return true;
}

} // namespace orx::player
