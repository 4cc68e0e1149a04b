// An output file written under a temporary name in its own folder and renamed to
// its real name only when complete, so a failed or interrupted write never leaves
// a truncated file under the real name and never destroys the previous one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ql {

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const void *data, size_t length);
    // Overwrites bytes already written (a header patched once the rest is known).
    bool WriteAt(uint64_t offset, const void *data, size_t length);
    // Flushes, closes and renames onto the real name.
    bool Commit();

private:
    // Writes at the end (offset < 0) or at offset.
    bool put(const void *data, size_t length, int64_t offset);

    std::string m_strPath;
    std::string m_strTempPath;
    int m_fd = -1;
    bool m_bFailed = false;
};

} // namespace ql
