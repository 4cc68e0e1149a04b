// Random-access byte sources the reader streams from: a file, or memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace asf {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool readAt(uint64_t offset, void *buffer, size_t n) = 0;
};

// Opens a file for reading; null when it cannot be opened or is not a regular file.
std::unique_ptr<ByteSource> openFileSource(const std::string &path);
// Reads from bytes the caller keeps alive.
std::unique_ptr<ByteSource> memorySource(const uint8_t *data, size_t size);

} // namespace asf
