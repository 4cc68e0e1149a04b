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
    if (m_fd < 0 || m_bFailed)
        return false;
    const char *p = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t written = ::write(m_fd, p, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_bFailed = true;
            return false;
        }
        p += written;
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
    m_fd = -1;
    if (!synced || !closed || std::rename(m_strTempPath.c_str(), m_strPath.c_str()) != 0) {
        ::unlink(m_strTempPath.c_str());
        return false;
    }
    return true;
}

} // namespace ql
