// AviChannelWriter: one output AVI file of a conversion, written as the chunks
// arrive. The chunk data goes straight into the output's temporary file (in the
// output's own folder) after room for the header block; the index entries go to a
// work file in the conversion's private folder. WriteIndex appends the "idx1"
// chunk, Commit writes the header block and gives the file its name. Destroyed
// before Commit, it leaves neither the output nor the work file behind.
//
// Threading: used by one thread at a time (the conversion's).
#pragma once

#include "convert/AviHeaderBlock.h"
#include "support/AtomicFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ql {

enum class AviChunkKind { VideoKey, Video, Audio };

class AviChannelWriter {
public:
    // The largest file the format's 32-bit sizes can describe.
    static constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

    AviChannelWriter(std::string outputPath, std::string indexPath);
    ~AviChannelWriter();
    AviChannelWriter(const AviChannelWriter &) = delete;
    AviChannelWriter &operator=(const AviChannelWriter &) = delete;

    // Creates the output's temporary file and the index work file. False when
    // either cannot be made.
    bool Open();
    // Appends one chunk ("00db", "00dc" or "01wb"), padded to an even length.
    // False when a write fails or the file would outgrow the format.
    bool AddChunk(AviChunkKind kind, const uint8_t *data, size_t size);
    // Appends the "idx1" chunk. lastAsVideo: the last entry's id becomes "00dc".
    bool WriteIndex(bool lastAsVideo);
    // Writes the header block with its final patches and renames the file onto
    // the output path.
    bool Commit(AviHeaderBytes header, uint16_t audioBlockAlign);

    uint32_t ChunkCount() const { return m_nChunks; }
    uint32_t VideoFrames() const { return m_nVideoFrames; }
    uint64_t AudioBytes() const { return m_nAudioBytes; }
    uint64_t ChunkDataSize() const { return m_nDataSize; }
    const std::string &OutputPath() const { return m_strOutput; }

private:
    bool flushData();
    bool flushIndex(size_t keep);
    bool appendIndexFile();

    std::string m_strOutput;
    std::string m_strIndexPath;
    AtomicFile m_output;
    int m_indexFd = -1;
    std::vector<uint8_t> m_dataBuffer;
    std::vector<uint8_t> m_indexBuffer;
    uint64_t m_nDataSize = 0;   // chunk data after "movi", padding included
    uint64_t m_nIndexBytes = 0; // index entries written to the work file
    uint32_t m_nChunks = 0;
    uint32_t m_nVideoFrames = 0;
    uint64_t m_nAudioBytes = 0;
    bool m_bIndexWritten = false;
};

} // namespace ql
