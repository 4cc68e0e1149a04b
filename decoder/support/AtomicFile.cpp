/*
 * Writes a file under a unique temporary name beside its target and renames it onto the target
 * only in Commit. A failed write latches m_bFailed. After that, Commit refuses and the destructor
 * removes the temporary file.
 */
#include "support/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ql {

namespace {
std::atomic<unsigned> g_nTempCounter{0};
}

AtomicFile::AtomicFile(std::string path) : m_strPath(std::move(path))
{
    if (m_strPath.empty())
        return;
    // O_EXCL makes open fail when the name already exists; only that case retries with the next
    // counter value, up to 16 names, and any other error leaves m_fd at -1.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_strTempPath = m_strPath + ".part-" + std::to_string(getpid()) + "-" + std::to_string(g_nTempCounter++);
        m_fd = ::open(m_strTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_strTempPath.c_str());
    }
}

bool AtomicFile::Write(const void *data, size_t length)
{
    return put(data, length, -1);
}

bool AtomicFile::WriteAt(uint64_t offset, const void *data, size_t length)
{
    return put(data, length, static_cast<int64_t>(offset));
}

bool AtomicFile::put(const void *data, size_t length, int64_t offset)
{
    if (m_fd < 0 || m_bFailed)
        return false;
    const char *p = static_cast<const char *>(data);
    // write and pwrite may store fewer bytes than asked, so the loop continues from where the last
    // call stopped; EINTR repeats the same call.
    while (length > 0) {
        const ssize_t written = offset < 0 ? ::write(m_fd, p, length)
                                           : ::pwrite(m_fd, p, length, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_bFailed = true;
            return false;
        }
        p += written;
        if (offset >= 0)
            offset += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0 || m_bFailed)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    // Cleared before the checks so the destructor never closes this descriptor a second time,
    // whichever way Commit ends.
    m_fd = -1;
    if (!synced || !closed || std::rename(m_strTempPath.c_str(), m_strPath.c_str()) != 0) {
        ::unlink(m_strTempPath.c_str());
        return false;
    }
    return true;
}

} // namespace ql
