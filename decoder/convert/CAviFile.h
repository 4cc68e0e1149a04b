// CAviFile: the source side of a conversion. One reader class per recording kind
// (chosen by the source's ending) opens the source, learns its channels and their
// picture codes, splits its frames into AVI chunks for a sink, and finishes each
// channel's header block in its own way.
//
// Threading: a reader is used by one thread at a time (the conversion's).
#pragma once

#include "convert/AviChannelWriter.h"
#include "convert/AviHeaderBlock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ql {

// Where a reader's chunks go while it splits its source.
class AviChunkSink {
public:
    virtual ~AviChunkSink() = default;
    // One frame of channel (0-3) as a chunk. False ends the split (the chunk could
    // not be written).
    virtual bool Chunk(int channel, AviChunkKind kind, const uint8_t *data, size_t size) = 0;
    // Bytes of the source read so far out of total.
    virtual void Progress(uint64_t done, uint64_t total) = 0;
    // True once the conversion is asked to stop; checked between frames.
    virtual bool Stopped() const = 0;
    // Whether sound is written at all (readers skip converting it otherwise).
    virtual bool WantsAudio() const = 0;
};

enum class SplitResult { Done, ReadFailed, WriteFailed, Stopped };

// What a split learned of one channel's pictures.
struct AviStatedVideo {
    uint32_t width = 0, height = 0; // 0: not stated
    uint32_t rate = 0;              // pictures a second; 0: not stated
    uint32_t fourcc = kAviFourCcH264;
};

class CAviFile {
public:
    static constexpr int kMaxChannels = 4;

    // The reader for a source by its last four characters (".stm", ".atm", ".mad",
    // ".car", ".m65", ".asf", ".sgf"); null for any other.
    static std::unique_ptr<CAviFile> ForSource(const std::string &path);

    virtual ~CAviFile() = default;
    CAviFile(const CAviFile &) = delete;
    CAviFile &operator=(const CAviFile &) = delete;

    // Opens the source and learns its channels. False when it cannot be read as
    // this kind.
    virtual bool Open(const std::string &path) = 0;
    // Reads the whole source once, from its start.
    virtual SplitResult Split(AviChunkSink &sink) = 0;

    // The header layout of channel (0-based) after a split: the defaults, the
    // channel's codes, the reader's adjustment, then what the stream itself stated.
    AviLayout Layout(int channel, bool audio) const;

    int ChannelCount() const { return m_nChannels; }
    const AviChannelCodes &Codes(int channel) const { return m_codes[channel]; }
    const AviStatedVideo &Stated(int channel) const { return m_stated[channel]; }
    // Sound is copied as stored (the 508 bytes after the source's 4-byte header).
    bool KeepAudioRaw() const { return m_bKeepAudioRaw; }
    // The last index entry is written as a video entry.
    bool LastChunkFlag() const { return m_bLastChunkFlag; }
    // The reader option of the Ex start: 0 keeps the source's frame rate, 1-30
    // writes that rate.
    void SetOption(int option) { m_nOption = option; }
    int Option() const { return m_nOption; }
    const std::string &SourcePath() const { return m_strSource; }

protected:
    CAviFile() = default;
    // The reader's own finishing of the header block (after the codes).
    virtual void AdjustLayout(int channel, AviLayout &layout) const = 0;

    std::string m_strSource;
    int m_nChannels = 1;
    AviChannelCodes m_codes[kMaxChannels];
    AviStatedVideo m_stated[kMaxChannels];
    bool m_bKeepAudioRaw = false;
    bool m_bLastChunkFlag = false;
    int m_nOption = 0;
};

} // namespace ql
