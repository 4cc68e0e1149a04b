/*
 * Loads a whole AVI file into memory and checks it against the fixed layout the converter writes.
 * Header fields are read at set byte offsets, the chunks after "hdrl" must end exactly at offset
 * 2048 where the "movi" list starts, each "movi" chunk is recorded, and each "idx1" entry is
 * matched against the chunk at its position. A broken rule adds a line to faults and reading goes
 * on. It stops early only when nothing further can be located: a file that is too short, a "movi"
 * list past the end, or no "idx1". The AviInfo helpers then derive counts from the recorded
 * chunks.
 */
#include "AviInspect.h"

#include <fstream>
#include <iterator>

namespace {

// Little-endian read. A read past the end gives 0 instead of failing, so a truncated file shows up
// as faults on zero fields.
uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t> &b, size_t at)
{
    if (at + 2 > b.size()) return 0;
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// An out-of-range id is empty, so any comparison with an expected four-character code fails and
// records a fault.
std::string Id(const std::vector<uint8_t> &b, size_t at)
{
    if (at + 4 > b.size()) return "";
    return std::string(reinterpret_cast<const char *>(b.data() + at), 4);
}

} // namespace

uint32_t AviInfo::VideoChunks() const
{
    uint32_t n = 0;
    // The bool adds 0 or 1. Both "00db" (key) and "00dc" count as pictures.
    for (const AviChunkInfo &c : chunks) n += c.id == "00db" || c.id == "00dc";
    return n;
}

uint64_t AviInfo::AudioBytes() const
{
    uint64_t n = 0;
    for (const AviChunkInfo &c : chunks)
        if (c.id == "01wb") n += c.size;
    return n;
}

// Each "00db" records how many video chunks came before it. For example, the ids 00db, 01wb, 00dc,
// 00dc, 00db give {0, 3}.
std::vector<uint32_t> AviInfo::KeyFramePositions() const
{
    std::vector<uint32_t> keys;
    uint32_t video = 0;
    for (const AviChunkInfo &c : chunks) {
        if (c.id == "00db") keys.push_back(video);
        if (c.id == "00db" || c.id == "00dc") ++video;
    }
    return keys;
}

AviInfo InspectAvi(const std::string &path)
{
    AviInfo a;
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty buffer, which the length check below reports.
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    a.fileSize = b.size();
    auto fault = [&](const std::string &what) { a.faults.push_back(what); };
    // The first "movi" chunk starts at 2060 (the LIST at 2048, its 8-byte header, then "movi").
    // The extra 8 bytes ensure at least one chunk or index header can be read.
    if (b.size() < 2060 + 8) {
        fault("shorter than the header block and an index");
        return a;
    }
    if (Id(b, 0) != "RIFF" || Id(b, 8) != "AVI " || Id(b, 12) != "LIST" || Id(b, 20) != "hdrl" || Id(b, 24) != "avih")
        fault("RIFF / hdrl / avih ids");
    a.riffSize = U32(b, 4);
    // The RIFF size excludes its own 8-byte header. Widening first keeps a size near 2^32 from
    // wrapping.
    if (uint64_t{a.riffSize} + 8 != b.size()) fault("RIFF size is not the file size - 8");
    a.hdrlSize = U32(b, 16);
    a.usPerFrame = U32(b, 32);
    a.totalFrames = U32(b, 48);
    a.streams = U32(b, 56);
    a.width = U32(b, 64);
    a.height = U32(b, 68);
    if (Id(b, 96) != "strl" || Id(b, 100) != "strh" || Id(b, 108) != "vids" || Id(b, 164) != "strf")
        fault("video stream list ids");
    a.videoHandler = Id(b, 112);
    a.videoScale = U32(b, 128);
    a.videoRate = U32(b, 132);
    a.videoLength = U32(b, 140);
    a.rectRight = U16(b, 160);
    a.rectBottom = U16(b, 162);
    a.bitmapWidth = U32(b, 176);
    a.bitmapHeight = U32(b, 180);
    a.compression = Id(b, 188);
    a.audioListInHdrl = a.hdrlSize == 294;
    if (a.streams == 2) {
        if (Id(b, 212) != "LIST" || Id(b, 220) != "strl" || Id(b, 232) != "auds" || Id(b, 288) != "strf")
            fault("audio stream list ids");
        a.audioScale = U32(b, 252);
        a.audioRate = U32(b, 256);
        a.audioLength = U32(b, 264);
        a.audioSampleSize = U32(b, 276);
        a.formatTag = U16(b, 296);
        a.channels = U16(b, 298);
        a.sampleRate = U32(b, 300);
        a.avgBytes = U32(b, 304);
        a.blockAlign = U16(b, 308);
        a.bitsPerSample = U16(b, 310);
    }
    // The chunks between "hdrl" and "movi" must tile the bytes exactly.
    size_t at = 20 + a.hdrlSize;
    // The walk starts right after the "hdrl" list, whose size counts from offset 20. Each chunk
    // advances by its 8-byte header, its payload and one pad byte when the size is odd. For
    // example, hdrlSize 192 gives 212, and a 1828-byte filler chunk then ends at 2048. Past the
    // end U32 gives 0, so each step still advances by 8 and the loop ends.
    while (at < 2048) {
        const uint32_t size = U32(b, at + 4);
        at += 8 + size + (size & 1);
    }
    if (at != 2048) fault("the chunks after hdrl do not end at the movi list");
    if (Id(b, 2048) != "LIST" || Id(b, 2056) != "movi") fault("movi list ids");
    a.moviSize = U32(b, 2052);
    // The "movi" size counts from its fourcc at 2056, not from the LIST header.
    const uint64_t moviEnd = 2056 + uint64_t{a.moviSize};
    // Room is also needed for the 8-byte "idx1" header that must follow.
    if (moviEnd + 8 > b.size()) {
        fault("movi list runs past the file");
        return a;
    }
    for (uint64_t pos = 2060; pos < moviEnd;) {
        // Faults here are recorded but the walk goes on, so one misplaced chunk can produce
        // several lines.
        if (pos % 2 != 0) fault("chunk at an odd offset");
        if (pos + 8 > moviEnd) {
            fault("chunk header runs past the movi list");
            break;
        }
        AviChunkInfo c{Id(b, pos), U32(b, pos + 4), pos};
        if (c.id != "00db" && c.id != "00dc" && c.id != "01wb") fault("unknown chunk id " + c.id);
        // Same padding rule as above: a 3-byte chunk at 2060 puts the next one at 2072.
        pos += 8 + uint64_t{c.size} + (c.size & 1);
        if (pos > moviEnd) fault("chunk runs past the movi list");
        a.chunks.push_back(c);
    }
    if (Id(b, moviEnd) != "idx1") {
        fault("no idx1 after the movi list");
        return a;
    }
    const uint32_t indexSize = U32(b, moviEnd + 4);
    if (moviEnd + 8 + indexSize != b.size()) fault("idx1 does not end the file");
    if (indexSize % 16 != 0) fault("idx1 size not a multiple of 16");
    // Bounded by both the file and the declared size, so a short file yields fewer entries, and
    // the count check then fails.
    for (uint64_t pos = moviEnd + 8; pos + 16 <= b.size() && pos + 16 <= moviEnd + 8 + indexSize; pos += 16)
        a.index.push_back({Id(b, pos), U32(b, pos + 4), U32(b, pos + 8), U32(b, pos + 12)});
    if (a.index.size() != a.chunks.size()) {
        fault("index entries and chunks differ in number");
    } else {
        for (size_t i = 0; i < a.index.size(); ++i) {
            const AviIndexInfo &e = a.index[i];
            const AviChunkInfo &c = a.chunks[i];
            // Key chunks are indexed under "00dc" and are marked by flag 0x10 instead.
            const std::string expectedId = c.id == "00db" ? "00dc" : c.id;
            // The last entry may carry "00dc" for any chunk (the readers' last-chunk flag).
            if (e.id != expectedId && !(i + 1 == a.index.size() && e.id == "00dc"))
                fault("index entry " + std::to_string(i) + " id " + e.id);
            if (e.flags != (c.id == "00db" ? 0x10u : 0u)) fault("index entry " + std::to_string(i) + " flags");
            // Index offsets are relative to the "movi" fourcc at 2056. The first chunk at 2060 has
            // offset 4.
            if (uint64_t{e.offset} + 2056 != c.offset) fault("index entry " + std::to_string(i) + " offset");
            if (e.size != c.size) fault("index entry " + std::to_string(i) + " size");
        }
    }
    if (a.totalFrames != a.VideoChunks() || a.videoLength != a.VideoChunks()) fault("frame counts");
    // The audio length is in blocks, so 5 bytes with blockAlign 2 expect 2. A zero blockAlign
    // skips the check.
    if (a.streams == 2 && a.blockAlign && a.audioLength != a.AudioBytes() / a.blockAlign) fault("audio length");
    return a;
}
