// CAviFileAsf: converts an ASF recording (".asf", ".sgf"): one channel, its H.264
// pictures as they are stored, its voice frames decoded to 16-bit PCM at 8000 Hz.
//
// The picture format: the size the file states (else the standard and resolution
// characters), the rate character (else the rate of the file's own time stamps,
// else 30 for 'N' and 25 for 'P'). The characters are read from a recording file
// name: the standard ('N' or 'P') at position 7, the resolution ('1'-'4') at 8 and
// the rate ('1'-'9', 'A'-'U') at 11; a character outside its set counts as absent.
//
// A recording that keeps its H.264 parameter sets only in its stream header
// (general-purpose writers) gets them written before every key frame that lacks
// them, since the AVI's format record has no room for them.
#pragma once

#include "convert/CAviFile.h"

#include <vector>

namespace ql {

class CAviFileAsf : public CAviFile {
public:
    // Frames larger than this are skipped (with a trace line).
    static constexpr size_t kReadBufferSize = 8u << 20;
    // The most PCM one audio frame may decode to.
    static constexpr int kMaxAudioBytes = 204800;

    CAviFileAsf() = default;
    bool Open(const std::string &path) override;
    SplitResult Split(AviChunkSink &sink) override;

    // The characters a recording file name carries (0 where absent), from the
    // last component of path.
    struct NameCodes {
        char standard = 0, resolution = 0, rate = 0;
    };
    static NameCodes CodesFromName(const std::string &path);
    // The rate of a stream from its pictures' time stamps (us): the median
    // interval's rate, 0 when fewer than two pictures or no positive interval.
    static uint32_t RateFromIntervals(std::vector<int64_t> intervals);

protected:
    void AdjustLayout(int channel, AviLayout &layout) const override;

private:
    NameCodes m_names;
    std::vector<uint8_t> m_parameterSets; // from the stream header; empty when none
    uint64_t m_nFileSize = 0;
};

} // namespace ql
