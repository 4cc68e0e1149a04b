// LegacyRecording: a recording of an older recorder generation (".stm", ".atm",
// ".mad", ".car", ".m65"). Such a file holds the frame sequence of the live
// stream of its decoder type (1-4), written back to back, so it is read with the
// same parsers as a pushed stream. Opening scans the whole file once and keeps
// where every video frame starts, per channel, so play can start at any key
// frame; the frames themselves are read again when played.
//
// A file that holds no video frame in its type's framing is refused.
//
// Threading: Open before use; afterwards the object is read-only and Read may
// be called from any thread.
#pragma once

#include "recording/PlayTime.h"
#include "stream/Type4Header.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ql {

struct LegacyVideoFrame {
    int64_t tagOffset = 0; // where the frame's tag sits in the file
    uint32_t tag = 0;
    int32_t length = 0; // the picture's bytes (type 4: with its header)
    bool key = false;
};

class LegacyRecording {
public:
    static constexpr int kChannels = 4;
    static constexpr int kScanChunk = 1048576;

    LegacyRecording() = default;
    ~LegacyRecording();
    LegacyRecording(const LegacyRecording &) = delete;
    LegacyRecording &operator=(const LegacyRecording &) = delete;

    // Scans path as a stream of decoder type 1-4 and kind. False, with a reason
    // a user can read in *why, when the file cannot be read or holds no frame
    // of that framing.
    bool Open(const char *path, int type, int kind, std::string *why);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    int Type() const { return m_nType; }
    int Kind() const { return m_nKind; }
    int64_t Size() const { return m_nSize; }
    // The video frames of channel slot 0-3 in file order.
    const std::vector<LegacyVideoFrame> &VideoFrames(int slot) const;
    // Bit n set: channel slot n holds video.
    int ChannelMask() const { return m_nChannelMask; }
    uint64_t AudioFrames() const { return m_nAudioFrames; }
    // Frames the parser dropped as damaged while scanning.
    int64_t DroppedFrames() const { return m_nDropped; }
    // Type 4: the recorder's clock on the first and last key frame that carry a
    // valid one; false when none does.
    bool FirstClock(Type4Clock *clock) const;
    bool LastClock(Type4Clock *clock) const;

    // Seconds the longest channel plays at intervalMs a picture.
    int LengthSeconds(int intervalMs) const;
    // Type 4: start and end from the recorder's clock in the frames, years since
    // 2000 as older names give them; the end is at least start + lengthSeconds.
    // False when no key frame carries a valid clock.
    bool ClockTimes(int lengthSeconds, PlayTime *start, PlayTime *end) const;

    // The index of the last key frame of slot at or before frame `frame`; -1 when none.
    int64_t KeyFrameAtOrBefore(int slot, int64_t frame) const;
    // How many video frames of slot start before offset.
    int64_t FramesBefore(int slot, int64_t offset) const;

    // Up to capacity bytes from offset; the count read (0 at the end, -1 on error).
    int64_t Read(int64_t offset, uint8_t *buffer, size_t capacity) const;

private:
    class Scanner;

    int m_fd = -1;
    int m_nType = 0;
    int m_nKind = 0;
    int64_t m_nSize = 0;
    std::array<std::vector<LegacyVideoFrame>, kChannels> m_frames;
    int m_nChannelMask = 0;
    uint64_t m_nAudioFrames = 0;
    int64_t m_nDropped = 0;
    bool m_bHaveClock = false;
    Type4Clock m_firstClock, m_lastClock;
};

} // namespace ql
