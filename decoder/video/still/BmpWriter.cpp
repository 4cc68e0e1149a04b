/*
 * Writes packed 24-bit pixel rows as a BMP through AtomicFile. A 54-byte header goes out first.
 * Each row is then copied into a zero-padded buffer of the file's row length. Only a successful
 * Commit reports success.
 */
#include "video/still/BmpWriter.h"

#include "support/AtomicFile.h"

#include <cstring>
#include <vector>

namespace ql {

namespace {

constexpr uint32_t kHeaderSize = 54;

// BMP fields are little-endian, so bytes are stored lowest first.
void PutU16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

bool WriteBmp24(const char *path, const uint8_t *pixels, int32_t width, int32_t height)
{
    if (!path || !*path || !pixels || width <= 0 || height <= 0)
        return false;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 3;
    // Rows round up to 4 bytes: width 5 gives 15 bytes padded to 16, so height 3 gives 48 image
    // bytes and a file of 102.
    const uint64_t paddedRow = (rowBytes + 3) & ~uint64_t(3);
    const uint64_t imageBytes = paddedRow * static_cast<uint64_t>(height);
    // The 64-bit arithmetic keeps the product exact, so this limit check cannot itself overflow.
    if (imageBytes + kHeaderSize > UINT32_MAX)
        return false;

    uint8_t header[kHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header + 2, static_cast<uint32_t>(imageBytes + kHeaderSize));
    PutU32(header + 10, kHeaderSize);
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom row first, matching the order of the
    // pixels.
    PutU32(header + 22, static_cast<uint32_t>(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, static_cast<uint32_t>(imageBytes));

    AtomicFile file(path);
    if (!file.IsOpen() || !file.Write(header, sizeof(header)))
        return false;
    // The padding bytes are zeroed once and never overwritten, since each memcpy fills only
    // rowBytes.
    std::vector<uint8_t> row(static_cast<size_t>(paddedRow), 0);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(row.data(), pixels + static_cast<uint64_t>(y) * rowBytes, static_cast<size_t>(rowBytes));
        if (!file.Write(row.data(), row.size()))
            return false;
    }
    return file.Commit();
}

} // namespace ql
