// CAviFileOlder: the part every reader of the older recordings shares (".stm",
// ".atm", ".mad", ".car", ".m65"). Such a file is the frame sequence of the live
// stream of its type written back to back; it is opened as a LegacyRecording
// (which refuses a file without that framing and tells which channels hold
// pictures) and split with the library's one parser set for those streams: read
// in 102400-byte portions, each frame found by its tag, a frame cut by a
// portion's end read again with the next. Each kind names its stream type,
// channel count and sound, and finishes the header block its own way; the codes
// come from the file's name where its layout holds them.
#pragma once

#include "convert/CAviFile.h"
#include "recording/FileType.h"
#include "stream/LegacyRecording.h"

#include <memory>

class MpegAudioDecoder;

namespace ql {

class CAviFileOlder : public CAviFile {
public:
    enum class Sound {
        Raw,   // µ-law, copied as stored (508 bytes after the 4-byte tag)
        Mpeg,  // MPEG-1 audio frames, decoded to 16-bit stereo PCM
        Adpcm, // IMA ADPCM frames, decoded to 16-bit mono PCM at 8000 Hz
    };
    struct Kind {
        int streamType;   // the live stream type the file holds (1-4), its file type
        int streamKind;   // its file sub-type (type 4: 9 for ADPCM sound)
        int channels;     // 0: as the file's frames give (the highest channel with pictures)
        Sound sound;
        NameLayout layout; // where the name holds the standard and rate codes
    };

    static constexpr size_t kPortionSize = 102400;
    // Frames larger than this are dropped by the parser (with a trace line).
    static constexpr int kParseBufferSize = 4 << 20;

    ~CAviFileOlder() override;
    bool Open(const std::string &path) override;
    SplitResult Split(AviChunkSink &sink) override;

protected:
    explicit CAviFileOlder(const Kind &kind);

    const Kind m_kind;

private:
    LegacyRecording m_recording;
    class Splitter;
};

} // namespace ql
