/*
 * Writes one AVI file in two streams that are joined at the end. Chunk data goes through an
 * AtomicFile, and the 16-byte index entries go to a separate work file. Open puts
 * kAviHeaderBlockSize zero bytes at the head of the 1 MiB data buffer. AddChunk buffers each chunk
 * and its entry, flushing either buffer when it is full. WriteIndex flushes everything, writes the
 * "idx1" header and copies the work file after the data. Commit patches the header block and
 * writes it at offset 0. Calls must come in the order Open, AddChunk, WriteIndex, Commit: AddChunk
 * after WriteIndex, and Commit before it, return false.
 */
#include "convert/AviChannelWriter.h"

#include "recording/ByteOrder.h"

#include "ql/platform.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ql {

namespace {

// A chunk whose 8-byte header plus padded data exceeds this size bypasses the buffer.
constexpr size_t kDataBufferSize = 1 << 20;
constexpr size_t kIndexBufferSize = 64 * 1024;
// An idx1 entry is the id, the flags, the offset and the size, each stored as a little-endian
// 32-bit value.
constexpr size_t kIndexEntry = 16;
constexpr uint32_t kIndexKeyFrame = 0x10;

// Stream 00 is the video, stream 01 the audio. A value outside the enum falls back to "00dc".
const char *ChunkId(AviChunkKind kind)
{
    switch (kind) {
    case AviChunkKind::VideoKey: return "00db";
    case AviChunkKind::Video: return "00dc";
    case AviChunkKind::Audio: return "01wb";
    }
    return "00dc";
}

// Loops over partial writes and retries when errno is EINTR; any other error returns false. A
// length of 0 returns true without writing.
bool WriteAll(int fd, const uint8_t *p, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

AviChannelWriter::AviChannelWriter(std::string outputPath, std::string indexPath)
    : m_strOutput(std::move(outputPath)), m_strIndexPath(std::move(indexPath)), m_output(m_strOutput)
{
}

// The work file is still open only before a successful WriteIndex, so only then is it closed and
// removed here.
AviChannelWriter::~AviChannelWriter()
{
    if (m_indexFd >= 0) {
        ::close(m_indexFd);
        ::unlink(m_strIndexPath.c_str());
    }
}

bool AviChannelWriter::Open()
{
    if (!m_output.IsOpen()) {
        ql_trace("AVI: cannot create the output %s", m_strOutput.c_str());
        return false;
    }
    // O_EXCL makes the open fail when the path already exists, so an existing file is never reused
    // or truncated.
    m_indexFd = ::open(m_strIndexPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_indexFd < 0) {
        ql_trace("AVI: cannot create the work file %s", m_strIndexPath.c_str());
        return false;
    }
    m_dataBuffer.reserve(kDataBufferSize);
    m_indexBuffer.reserve(kIndexBufferSize);
    // Room for the header block, written once the counts are known.
    m_dataBuffer.assign(kAviHeaderBlockSize, 0);
    return true;
}

bool AviChannelWriter::AddChunk(AviChunkKind kind, const uint8_t *data, size_t size)
{
    if (m_indexFd < 0 || m_bIndexWritten)
        return false;
    // An odd size gets one pad byte: 5 becomes 6.
    const uint64_t padded = size + (size & 1);
    const uint64_t entries = uint64_t{m_nChunks} + 1;
    // This is the file size if this chunk were the last. For a first chunk of 1000 bytes it is
    // 2060 + 0 + 8 + 1000 + 8 + 16 = 3092, which is the same sum Commit uses.
    const uint64_t fileAfter = kAviHeaderBlockSize + m_nDataSize + 8 + padded + 8 + entries * kIndexEntry;
    if (size > UINT32_MAX || fileAfter > kMaxFileSize) {
        ql_trace("AVI: %s would pass the format's 4 GiB limit", m_strOutput.c_str());
        return false;
    }
    // Buffered chunks go out first so that chunks stay in order.
    if (m_dataBuffer.size() + 8 + padded > kDataBufferSize && !flushData())
        return false;

    uint8_t header[8];
    std::memcpy(header, ChunkId(kind), 4);
    PutLe32(header + 4, static_cast<uint32_t>(size));
    uint8_t entry[kIndexEntry];
    // A key frame's chunk is "00db", but its entry is written as "00dc" with the key-frame flag.
    std::memcpy(entry, kind == AviChunkKind::VideoKey ? "00dc" : ChunkId(kind), 4);
    PutLe32(entry + 4, kind == AviChunkKind::VideoKey ? kIndexKeyFrame : 0);
    // The offset counts from the "movi" fourcc, so the first chunk's offset is 4.
    PutLe32(entry + 8, static_cast<uint32_t>(m_nDataSize + 4));
    PutLe32(entry + 12, static_cast<uint32_t>(size));

    if (8 + padded > kDataBufferSize) { // a chunk larger than the buffer goes out directly
        if (!flushData() || !m_output.Write(header, 8) || (size && !m_output.Write(data, size)))
            return false;
        // The pad byte is the terminating NUL of the empty literal.
        if ((size & 1) && !m_output.Write("", 1))
            return false;
    } else {
        m_dataBuffer.insert(m_dataBuffer.end(), header, header + 8);
        if (size)
            m_dataBuffer.insert(m_dataBuffer.end(), data, data + size);
        if (size & 1)
            m_dataBuffer.push_back(0);
    }
    // The last entry stays buffered so WriteIndex can still rename it.
    if (m_indexBuffer.size() + kIndexEntry > kIndexBufferSize && !flushIndex(kIndexEntry))
        return false;
    m_indexBuffer.insert(m_indexBuffer.end(), entry, entry + kIndexEntry);

    // Advancing by the header plus the padded size keeps the next entry's offset right.
    m_nDataSize += 8 + padded;
    ++m_nChunks;
    // Audio counts unpadded bytes. Every non-audio chunk, key frame or not, counts as one video
    // frame.
    if (kind == AviChunkKind::Audio)
        m_nAudioBytes += size;
    else
        ++m_nVideoFrames;
    return true;
}

bool AviChannelWriter::flushData()
{
    if (m_dataBuffer.empty())
        return true;
    // The buffer is cleared even when the write fails, so the failed data is dropped.
    const bool ok = m_output.Write(m_dataBuffer.data(), m_dataBuffer.size());
    m_dataBuffer.clear();
    if (!ok)
        ql_trace("AVI: writing %s failed", m_strOutput.c_str());
    return ok;
}

// Writes all but the last keep bytes to the work file and moves the remainder to the front; keep 0
// writes everything.
bool AviChannelWriter::flushIndex(size_t keep)
{
    if (m_indexBuffer.size() <= keep)
        return true;
    const size_t out = m_indexBuffer.size() - keep;
    if (!WriteAll(m_indexFd, m_indexBuffer.data(), out)) {
        ql_trace("AVI: writing the work file %s failed", m_strIndexPath.c_str());
        return false;
    }
    m_indexBuffer.erase(m_indexBuffer.begin(), m_indexBuffer.begin() + static_cast<std::ptrdiff_t>(out));
    m_nIndexBytes += out;
    return true;
}

// Rewinds the work file and copies m_nIndexBytes bytes from it in 1 MiB blocks, retrying on EINTR.
// An early end of file (read returning 0) or any error returns false.
bool AviChannelWriter::appendIndexFile()
{
    if (::lseek(m_indexFd, 0, SEEK_SET) != 0)
        return false;
    std::vector<uint8_t> block(kDataBufferSize);
    uint64_t left = m_nIndexBytes;
    while (left > 0) {
        const size_t want = left < block.size() ? static_cast<size_t>(left) : block.size();
        const ssize_t n = ::read(m_indexFd, block.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !m_output.Write(block.data(), static_cast<size_t>(n)))
            return false;
        left -= static_cast<uint64_t>(n);
    }
    return true;
}

bool AviChannelWriter::WriteIndex(bool lastAsVideo)
{
    // Flushing the data first puts "idx1" after every chunk.
    if (m_indexFd < 0 || m_bIndexWritten || !flushData())
        return false;
    if (lastAsVideo && !m_indexBuffer.empty())
        std::memcpy(m_indexBuffer.data() + m_indexBuffer.size() - kIndexEntry, "00dc", 4);
    if (!flushIndex(0))
        return false;
    uint8_t header[8];
    std::memcpy(header, "idx1", 4);
    // The limit in AddChunk keeps this count within 32 bits.
    PutLe32(header + 4, static_cast<uint32_t>(m_nIndexBytes));
    if (!m_output.Write(header, 8) || !appendIndexFile()) {
        ql_trace("AVI: writing the index of %s failed", m_strOutput.c_str());
        return false;
    }
    ::close(m_indexFd);
    ::unlink(m_strIndexPath.c_str());
    m_indexFd = -1;
    m_bIndexWritten = true;
    return true;
}

bool AviChannelWriter::Commit(AviHeaderBytes header, uint16_t audioBlockAlign)
{
    if (!m_bIndexWritten)
        return false;
    AviTotals totals;
    totals.chunkDataSize = m_nDataSize;
    // One 1000-byte chunk gives 2060 + 1008 + 8 + 16 = 3092.
    totals.fileSize = kAviHeaderBlockSize + m_nDataSize + 8 + m_nIndexBytes;
    totals.videoFrames = m_nVideoFrames;
    totals.audioBytes = m_nAudioBytes;
    PatchAviHeaderBlock(header, totals, audioBlockAlign);
    // The header overwrites the zero placeholder that Open reserved at offset 0.
    if (!m_output.WriteAt(0, header.data(), header.size()) || !m_output.Commit()) {
        ql_trace("AVI: %s could not be completed", m_strOutput.c_str());
        return false;
    }
    return true;
}

} // namespace ql
