/*
 * Decodes an ASF header object into an AsfHeader. parseHeaderObject checks the header GUID and
 * size, then walks the sub-objects, passing file properties and stream properties to their parsers
 * and skipping everything else. Video streams of H.264 have their codec data reduced to parameter
 * sets by parameterSetsAnnexB. Every read goes through ByteReader, so truncated input leaves
 * fields zero.
 */
#include "header_parser.h"

#include <algorithm>
#include <cstring>

namespace asf {
namespace {

void appendNal(std::vector<uint8_t> &out, const uint8_t *nal, size_t size)
{
    static const uint8_t kStart[4] = {0, 0, 0, 1};
    out.insert(out.end(), kStart, kStart + 4);
    out.insert(out.end(), nal, nal + size);
}

bool isParameterSet(uint8_t nalHeader)
{
    const int type = nalHeader & 0x1F;
    // NAL unit types 7 and 8 are the sequence and picture parameter sets; the low five bits of the
    // NAL header hold the type.
    return type == 7 || type == 8;
}

void parameterSetsFromAnnexB(ByteSpan d, std::vector<uint8_t> &out)
{
    // Split at 00 00 01 (a preceding zero belongs to the 4-byte form).
    size_t i = 0;
    auto nextStart = [&](size_t from) {
        for (size_t k = from; k + 3 <= d.size; ++k)
            if (d.data[k] == 0 && d.data[k + 1] == 0 && d.data[k + 2] == 1) return k;
        return d.size;
    };
    i = nextStart(0);
    while (i < d.size) {
        const size_t begin = i + 3;
        size_t end = nextStart(begin);
        const size_t next = end;
        while (end > begin && d.data[end - 1] == 0) --end;
        if (end > begin && isParameterSet(d.data[begin])) appendNal(out, d.data + begin, end - begin);
        i = next;
    }
}

void parameterSetsFromAvcC(ByteSpan d, std::vector<uint8_t> &out)
{
    ByteReader r(d);
    // Skips the five fixed avcC bytes before the count of sequence parameter sets. The first count
    // keeps only its low five bits; the second, for picture parameter sets, is a whole byte.
    r.skip(5);
    for (int list = 0; list < 2 && r.ok(); ++list) {
        const unsigned count = list == 0 ? (r.u8() & 0x1F) : r.u8();
        for (unsigned k = 0; k < count && r.ok(); ++k) {
            const uint16_t len = static_cast<uint16_t>((r.u8() << 8) | r.u8());
            ByteSpan nal = r.take(len);
            if (r.ok() && nal.size > 0 && isParameterSet(nal.data[0])) appendNal(out, nal.data, nal.size);
        }
    }
}

// The compression codes H.264 is stored under (first character in the lowest
// byte), in either case.
bool isH264(uint32_t fourcc)
{
    constexpr uint32_t kFold = 0xDFDFDFDFu; // folds the case of letters (digits fold alike on both sides)
    for (const char *code : {"H264", "AVC1", "X264"}) {
        const uint32_t word = static_cast<uint32_t>(code[0]) | static_cast<uint32_t>(code[1]) << 8 |
                              static_cast<uint32_t>(code[2]) << 16 | static_cast<uint32_t>(code[3]) << 24;
        if ((fourcc & kFold) == (word & kFold))
            return true;
    }
    return false;
}

void parseVideo(ByteReader &r, StreamInfo &s)
{
    s.video.width = r.u32();
    s.video.height = r.u32();
    r.u8(); // reserved flags
    const uint16_t formatSize = r.u16();
    ByteReader f(r.take(formatSize));
    if (!r.ok()) return;
    const uint32_t biSize = f.u32();
    f.u32(); // width and height again, as the bitmap record states them
    f.u32();
    f.u16(); // planes
    s.video.bit_count = f.u16();
    s.video.fourcc = f.u32();
    // A bitmap record shorter than 40 bytes, or a truncated one, leaves codec_data_size at zero.
    if (!f.ok() || biSize < 40 || formatSize < 40) return;
    f.skip(20); // image size, resolution, colours
    const ByteSpan extra = f.take(f.remaining());
    // Non-H.264 extra data is copied only when it fits whole in codec_data; otherwise
    // codec_data_size stays zero.
    if (isH264(s.video.fourcc)) {
        // For H.264 only the parameter sets are kept. When they exceed the codec_data array the
        // result is empty and the size is set to zero.
        const std::vector<uint8_t> sets = parameterSetsAnnexB(extra, sizeof s.video.codec_data);
        if (!sets.empty()) std::memcpy(s.video.codec_data, sets.data(), sets.size());
        s.video.codec_data_size = static_cast<uint16_t>(sets.size());
    } else if (extra.size <= sizeof s.video.codec_data) {
        // Other codecs (MPEG-4 Part 2: its configuration headers) as stored.
        if (extra.size) std::memcpy(s.video.codec_data, extra.data, extra.size);
        s.video.codec_data_size = static_cast<uint16_t>(extra.size);
    }
}

void parseAudio(ByteReader &r, StreamInfo &s)
{
    s.audio.format_tag = r.u16();
    s.audio.channels = r.u16();
    s.audio.samples_per_second = r.u32();
    s.audio.avg_bytes_per_second = r.u32();
    s.audio.block_align = r.u16();
    s.audio.bits_per_sample = r.u16();
    const uint64_t bitRate = static_cast<uint64_t>(s.audio.avg_bytes_per_second) * 8;
    // The rate is clamped to 16 bits: 16000 bytes per second is 128000 bits and is stored as
    // 65535.
    s.audio.bit_rate = static_cast<uint16_t>(std::min<uint64_t>(bitRate, 0xFFFF));
}

void parseStreamProperties(ByteReader &r, AsfHeader &h)
{
    const Guid type = readGuid(r);
    const Guid errorCorrection = readGuid(r);
    r.u64(); // time offset
    const uint32_t typeSize = r.u32();
    const uint32_t correctionSize = r.u32();
    const uint16_t flags = r.u16();
    r.u32(); // reserved
    ByteReader typeData(r.take(typeSize));
    ByteReader correction(r.take(correctionSize));
    if (!r.ok()) return;

    StreamInfo s;
    // The low seven bits of the flags are the stream number, and a stream numbered 0 is skipped.
    s.number = flags & 0x7F;
    if (s.number == 0) return;
    for (const auto &known : h.streams)
        if (known.number == s.number) return; // the first description of a number holds
    if (type == guid::kVideoMedia) {
        s.kind = StreamKind::Video;
        parseVideo(typeData, s);
    } else if (type == guid::kAudioMedia) {
        s.kind = StreamKind::Audio;
        parseAudio(typeData, s);
        if (errorCorrection == guid::kAudioSpread) {
            s.spread.span = correction.u8();
            s.spread.packetLength = correction.u16();
            s.spread.chunkLength = correction.u16();
            // Truncated spread data resets the spread to its default, which active() reports as
            // off, so the audio is not reordered.
            if (!correction.ok()) s.spread = AudioSpread{};
        }
    } else if (type == guid::kBinaryMedia || type == guid::kCommandMedia || type == guid::kFileTransferMedia) {
        s.kind = StreamKind::Binary;
    }
    // Streams of unknown type are kept with kind Other but fill no slot below. Each slot takes the
    // first stream number of its kind.
    h.streams.push_back(s);
    int *slot = s.kind == StreamKind::Video ? &h.videoStream
              : s.kind == StreamKind::Audio ? &h.audioStream
              : s.kind == StreamKind::Binary ? &h.binaryStream
                                             : nullptr;
    if (slot && *slot < 0) *slot = s.number;
}

void parseFileProperties(ByteReader &r, AsfHeader &h)
{
    FileProperties &f = h.file;
    f.fileId = readGuid(r);
    f.fileSize = r.u64();
    f.creationTime = r.u64();
    f.packetCount = r.u64();
    f.playDuration = r.u64();
    f.sendDuration = r.u64();
    f.prerollMs = r.u64();
    f.flags = r.u32();
    f.minPacketSize = r.u32();
    f.maxPacketSize = r.u32();
    f.maxBitrate = r.u32();
    // True only when every field was present. A later file properties object overwrites an earlier
    // one.
    h.haveFileProperties = r.ok();
}

} // namespace

bool parseHeaderObject(ByteSpan bytes, AsfHeader &out, std::string &error)
{
    out = AsfHeader{};
    ByteReader r(bytes);
    if (readGuid(r) != guid::kHeader || !r.ok()) {
        error = "not an ASF header";
        return false;
    }
    const uint64_t size = r.u64();
    const uint32_t count = r.u32();
    r.skip(2);
    if (!r.ok() || size < kHeaderPreambleSize || size > bytes.size) {
        error = "header object size out of range";
        return false;
    }
    ByteReader body(bytes.data + kHeaderPreambleSize, static_cast<size_t>(size) - kHeaderPreambleSize);
    // The object count is advisory: the walk ends at the header's end or at a
    // sub-object whose size does not fit.
    for (uint32_t i = 0; i < count && body.remaining() >= kObjectHeaderSize; ++i) {
        const Guid id = readGuid(body);
        const uint64_t objSize = body.u64();
        // Checked as a difference so a huge objSize cannot wrap. A sub-object that does not fit
        // ends the walk and keeps what was already parsed.
        if (objSize < kObjectHeaderSize || objSize - kObjectHeaderSize > body.remaining()) break;
        ByteReader obj(body.take(objSize - kObjectHeaderSize));
        if (id == guid::kFileProperties)
            parseFileProperties(obj, out);
        else if (id == guid::kStreamProperties)
            parseStreamProperties(obj, out);
    }
    if (!out.haveFileProperties) {
        error = "no file properties";
        return false;
    }
    if (out.streams.empty()) {
        error = "no stream";
        return false;
    }
    return true;
}

std::vector<uint8_t> parameterSetsAnnexB(ByteSpan codecData, size_t max)
{
    std::vector<uint8_t> sets;
    // A first byte of 1 is taken as the avcC configuration version; anything else is scanned for
    // start codes.
    if (codecData.size >= 3 && codecData.data[0] == 1)
        parameterSetsFromAvcC(codecData, sets);
    else
        parameterSetsFromAnnexB(codecData, sets);
    if (sets.size() > max) sets.clear();
    return sets;
}

} // namespace asf
