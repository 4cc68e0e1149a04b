// The parsers of pushed byte streams, one per decoder type (A: type 1, B: 2,
// C: 3, D: 4, E: 5 and 6). A parser walks the buffered bytes, finds each frame by
// its tag, and hands every complete frame to a sink; it does no I/O and keeps no
// state beyond StreamParserState, so it can be tested and fuzzed on bytes alone.
//
// Rules every parser keeps:
//   - types 1-4 pad each frame to a multiple of 8 bytes counted from its tag: the
//     search for the next tag starts at that boundary (the padding is skipped)
//     and slides one byte at a time from there;
//   - garbage between frames is skipped by the tag search; when no tag is left,
//     the last 3 bytes stay buffered (a tag split across pushes is still found);
//   - a frame not completely buffered stays at the front of the buffer for the
//     next pass;
//   - a frame that could never fit the buffer (or whose length is below its
//     header) is dropped and counted, and the search resumes after its tag.
#pragma once

#include <cstdint>

namespace ql {

struct StreamParserState {
    int32_t type = 0; // 1..6
    int32_t kind = 0;
    // Slot of parsers A and E.
    int32_t currentChannel = 0;
    // Type 2: the camera digit remembered from the video frames; 0 = none.
    int32_t lastDigit = 0;
    // Parsers B, C and D: a key frame was seen on channel 0..3.
    bool keyFrameSeen[4] = {false, false, false, false};
    // Frames dropped because they could never be completed.
    int64_t droppedFrames = 0;
};

// Where parsed frames go. Slots are channel-decoder slots 0..7; the sink drops
// frames for slots that hold no decoder.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    // A frame for the frame queue.
    virtual void Video(int slot, const uint8_t *data, int length, uint32_t tag, uint64_t time) = 0;
    // An audio payload; the channel decodes it as its type requires.
    virtual void Audio(int slot, const uint8_t *data, int length) = 0;
    // A region-overlay record (types 1 and 3).
    virtual void Region(int slot, const uint8_t *data, int length) = 0;
    // Type 2: an alarm record, the bytes after the frame's 8-byte header.
    virtual void Alarm(const uint8_t *data, int length) = 0;
    // Type 2: the first camera digit seen becomes slot 0's camera mask.
    virtual void CameraMask(int digit) = 0;
    // Type 2: the camera digit changed; the rest of the buffer is discarded.
    virtual void ChannelChange(int digit) = 0;
    // Type 4 queues video only while the channel's decode thread runs.
    virtual bool SlotRunning(int slot) = 0;
};

// Parses buffer[0, used) of a buffer of capacity bytes. Returns the number of
// bytes left (moved to the front of the buffer) for the next pass.
int ParseStream(StreamParserState &state, uint8_t *buffer, int used, int capacity, StreamSink &sink);

// Offset of the next tag at or after from, or -1. Types 1-4 match on the last
// three characters; types 5 and 6 match the four MediaFrame tags exactly.
int FindTag(int type, const uint8_t *buffer, int used, int from);

} // namespace ql
