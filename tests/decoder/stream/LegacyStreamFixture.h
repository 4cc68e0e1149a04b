// Pushed streams of decoder types 1 to 4: MPEG-4 Part 2 pictures carrying the
// generator's frame mark, each frame wrapped in the framing of its type, padded
// to a multiple of 8 bytes as the recorders send them.
//
// Framing, counted from the tag (4 ASCII characters, little-endian u32; the
// 24-bit payload length follows it in every frame but type 1/4 µ-law audio):
//   types 1-3: key frame "X0dc" with a 16-byte header, other frames "X1dc" with 8;
//   type 4:    key frame header 48 + (byte 39 >> 4) x 8 bytes with the clock in
//              BCD (month 8, year 9, second 10, minute 11, hour 12, day 13), other
//              frames 16 + (byte 15 >> 4) x 8 with minute 8, hour 9, second 10;
//   audio:     types 1 and 4 (kind other than 9) "01wb" and 508 µ-law bytes, no
//              length; types 3 and 4 kind 9 "01wb", length, an IMA ADPCM frame;
//              type 2 "11wb", length, an MPEG-1 audio frame.
#pragma once

#include "StreamTestSupport.h"

#include <cstdint>
#include <vector>

namespace qltest {

struct Mpeg4Frame {
    Bytes data;
    bool key = false;
};

// `frames` pictures numbered 0.. of width x height, a key frame every gop, split
// at picture boundaries; the stream headers stay with the key frame they precede.
// Empty when ffmpeg failed.
std::vector<Mpeg4Frame> MakeMpeg4Clip(int width, int height, int frames, int gop);
// The given I420 pictures (width x height each) encoded the same way.
std::vector<Mpeg4Frame> MakeMpeg4Pictures(int width, int height, const std::vector<Bytes> &pictures, int gop);

// Wraps frames for a decoder of this type and kind; the channel digit is the
// first character of every video tag.
class LegacyFramer {
public:
    LegacyFramer(int type, int kind, char digit = '0') : m_type(type), m_kind(kind), m_digit(digit) {}

    Bytes Video(const Mpeg4Frame &frame) const;
    // One audio frame of the type (filled with a pattern from seed).
    Bytes Audio(uint8_t seed) const;
    // Bytes of the µ-law payload Audio(seed) carries (types 1 and 4 kind != 9).
    static Bytes MuLaw(uint8_t seed);
    bool MuLawAudio() const { return m_type == 1 || (m_type == 4 && m_kind != 9); }

    // The type 4 clock: key frames carry 20yy-mm-dd hh:mi:ss, other frames
    // hh:mi:(ss + 1); the month byte's top bit is set (it is not part of the month).
    struct Clock {
        int year = 24, month = 6, day = 17, hour = 9, minute = 15, second = 30;
    } clock;

private:
    int m_type;
    int m_kind;
    char m_digit;
};

// Pads to a multiple of 8 bytes.
void PadTo8(Bytes &bytes);

// Bytes that never hold a tag, n of them.
Bytes Garbage(size_t n, uint8_t seed);

} // namespace qltest
