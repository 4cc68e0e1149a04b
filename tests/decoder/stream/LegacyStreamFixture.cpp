/*
 * Encodes MPEG-4 Part 2 clips into a temporary directory, reads the file back and cuts it into
 * per-picture frames flagged as key or not. LegacyFramer then wraps each frame in the tag, length
 * and header of a decoder type, and builds audio frames. Its type 4 headers carry the clock in
 * BCD. Video output and length-bearing audio output are zero-padded to a multiple of 8 bytes.
 * Garbage gives filler bytes that all have their top bit set.
 */
#include "LegacyStreamFixture.h"

#include "VideoTestSupport.h"

namespace qltest {

namespace {

// Needs four bytes from i so that the caller can read the start code value at s[i + 3]; a 00 00 01
// in the last three bytes never matches.
bool StartCodeAt(const Bytes &s, size_t i) { return i + 4 <= s.size() && s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1; }

// Start codes of the stream headers: visual object sequence, visual object,
// video object, video object layer, group of VOPs, user data.
bool IsHeaderCode(uint8_t code) { return code <= 0x2F || code == 0xB0 || code == 0xB2 || code == 0xB3 || code == 0xB5; }

// Packs two decimal digits, for example 24 -> (2 << 4) | 4 = 0x24; it holds only for 0..99.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

std::string Mpeg4Args(int gop) { return "-c:v mpeg4 -q:v 3 -bf 0 -threads 1 -g " + std::to_string(gop) + " -f m4v"; }

std::vector<Mpeg4Frame> SplitMpeg4(const Bytes &s)
{
    std::vector<Mpeg4Frame> out;
    size_t begin = 0;
    bool haveVop = false; // the frame from begin holds a picture already
    bool intra = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!StartCodeAt(s, i))
            continue;
        const uint8_t code = s[i + 3];
        // Once a picture is held, the next picture or stream header closes the frame. Headers
        // before a key picture therefore start the next frame, and headers before the first
        // picture stay in the first frame.
        if (haveVop && (code == 0xB6 || IsHeaderCode(code))) {
            out.push_back({Bytes(s.begin() + static_cast<long>(begin), s.begin() + static_cast<long>(i)), intra});
            begin = i;
            haveVop = false;
        }
        // The byte after the start code must exist. Its top two bits are vop_coding_type: 0x40 >>
        // 6 = 1 is not intra, and 0x10 >> 6 = 0 is intra.
        if (code == 0xB6 && i + 4 < s.size()) {
            haveVop = true;
            intra = (s[i + 4] >> 6) == 0; // vop_coding_type I
        }
    }
    // Bytes after the last cut that hold no picture are left out.
    if (haveVop)
        out.push_back({Bytes(s.begin() + static_cast<long>(begin), s.end()), intra});
    return out;
}

} // namespace

std::vector<Mpeg4Frame> MakeMpeg4Clip(int width, int height, int frames, int gop)
{
    TempDir dir;
    const std::string path = dir.file("clip.m4v");
    if (!encodeBarcode(path, width, height, frames, Mpeg4Args(gop)))
        return {};
    return SplitMpeg4(readFile(path));
}

std::vector<Mpeg4Frame> MakeMpeg4Pictures(int width, int height, const std::vector<Bytes> &pictures, int gop)
{
    TempDir dir;
    const std::string path = dir.file("pictures.m4v");
    if (!encodeI420(path, width, height, pictures, Mpeg4Args(gop)))
        return {};
    return SplitMpeg4(readFile(path));
}

void PadTo8(Bytes &bytes)
{
    // For example, 21 bytes get 3 zeros and become 24.
    while (bytes.size() % 8 != 0)
        bytes.push_back(0);
}

Bytes Garbage(size_t n, uint8_t seed)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(0x80 | ((seed + i * 13) & 0x7F)); // never an ASCII tag character
    return out;
}

Bytes LegacyFramer::Video(const Mpeg4Frame &frame) const
{
    Bytes out;
    const char tag[4] = {m_digit, frame.key ? '0' : '1', 'd', 'c'};
    AppendU32(out, Tag(tag));
    AppendU32(out, static_cast<uint32_t>(frame.data.size()));
    if (m_type == 4) {
        if (frame.key) {
            // 56 bytes counted from the tag: byte 39's high nibble 1 gives 48 + 1 x 8.
            out.resize(56, 0);
            out[39] = 0x10; // 48 + 1 x 8 header bytes
            // Month 6 becomes 0x86.
            out[8] = static_cast<uint8_t>(0x80 | Bcd(clock.month));
            out[9] = Bcd(clock.year);
            out[10] = Bcd(clock.second);
            out[11] = Bcd(clock.minute);
            out[12] = Bcd(clock.hour);
            out[13] = Bcd(clock.day);
        } else {
            out.resize(24, 0);
            out[15] = 0x10; // 16 + 1 x 8
            out[8] = Bcd(clock.minute);
            out[9] = Bcd(clock.hour);
            // With the default second of 30 this writes 0x31.
            out[10] = Bcd(clock.second + 1);
        }
    } else {
        // Other types use only the zero-filled header: 16 bytes for a key frame, 8 otherwise.
        out.resize(frame.key ? 16 : 8, 0);
    }
    out.insert(out.end(), frame.data.begin(), frame.data.end());
    PadTo8(out);
    return out;
}

Bytes LegacyFramer::MuLaw(uint8_t seed) { return Filled(508, seed); }

Bytes LegacyFramer::Audio(uint8_t seed) const
{
    Bytes out;
    // µ-law frames carry no length word and are not padded: 4 + 508 = 512 bytes.
    if (MuLawAudio()) {
        AppendU32(out, Tag("01wb"));
        const Bytes payload = MuLaw(seed);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    Bytes payload;
    if (m_type == 2) {
        payload = Filled(576, seed); // not a valid MPEG frame: decoded as nothing
    } else {
        // 4 header bytes plus 252 codes make a 256-byte payload.
        payload = {0x00, 0x00, 0x00, 0x00}; // ADPCM: predictor 0, step index 0
        const Bytes codes = Filled(252, seed);
        payload.insert(payload.end(), codes.begin(), codes.end());
    }
    AppendU32(out, Tag(m_type == 2 ? "11wb" : "01wb"));
    AppendU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // Both payloads already land on the grid: 8 + 576 = 584 and 8 + 256 = 264.
    PadTo8(out);
    return out;
}

} // namespace qltest
