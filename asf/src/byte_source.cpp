/*
 * Gives the reader random access to bytes held either in an open file descriptor or in
 * caller-owned memory, behind one interface. openFileSource and memorySource return owning
 * pointers to the hidden implementations. Each readAt either fills all n bytes or returns false.
 */
#include "byte_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace asf {
namespace {

class FileSource final : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    // The source owns the descriptor and closes it here, which is why copying is deleted: a copy
    // would close it twice.
    ~FileSource() override { ::close(m_fd); }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    uint64_t size() const override { return m_size; }
    bool readAt(uint64_t offset, void *buffer, size_t n) override
    {
        // Compared as n > m_size - offset so offset + n cannot wrap. m_size is fixed by fstat at
        // open, so a file that shrinks later ends the loop below with a zero-byte pread and false.
        if (offset > m_size || n > m_size - offset) return false;
        auto *out = static_cast<uint8_t *>(buffer);
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, out, n, static_cast<off_t>(offset));
            // Interrupted reads are retried, and short reads continue from where they stopped.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            out += got;
            offset += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    bool readAt(uint64_t offset, void *buffer, size_t n) override
    {
        if (offset > m_size || n > m_size - offset) return false;
        if (n > 0) std::memcpy(buffer, m_data + offset, n);
        return true;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};

} // namespace

std::unique_ptr<ByteSource> openFileSource(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<ByteSource> memorySource(const uint8_t *data, size_t size)
{
    return std::make_unique<MemorySource>(data, size);
}

} // namespace asf
