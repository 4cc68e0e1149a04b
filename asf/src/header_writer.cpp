/*
 * Serializes the writer's streams and header values into the bytes that open an ASF file. These
 * are a header object holding file properties, one stream properties object per stream and an
 * empty header extension, then the data object preamble.
 */
#include "header_writer.h"

#include <algorithm>

namespace asf {

const Guid &kSideDataStreamType = guid::kCommandMedia;

namespace {

constexpr uint32_t kH264 = 0x34363248; // "H264"

void videoTypeData(ByteWriter &w, const ASF_VIDEO_PARAMS &v)
{
    // Codec data is capped at the array size. With 30 bytes the bitmap record is 40 + 30 = 70,
    // written as both the format size and the record's own size.
    const uint16_t extra = std::min<uint16_t>(v.codec_data_size, sizeof v.codec_data);
    const uint16_t formatSize = static_cast<uint16_t>(40 + extra);
    w.u32(v.width);
    w.u32(v.height);
    w.u8(2); // reserved flags
    w.u16(formatSize);
    // Bitmap information record.
    w.u32(formatSize);
    w.u32(v.width);
    w.u32(v.height);
    w.u16(1); // planes
    w.u16(v.bit_count ? v.bit_count : 24);
    w.u32(v.fourcc ? v.fourcc : kH264);
    w.u32(v.width * v.height * 3);
    w.u32(0); // resolution and colours
    w.u32(0);
    w.u32(0);
    w.u32(0);
    w.bytes(v.codec_data, extra);
}

void audioTypeData(ByteWriter &w, const ASF_AUDIO_PARAMS &a)
{
    // Missing rates are derived from each other. With bit_rate 64000 and avg_bytes_per_second 0
    // the byte rate is 8000, and at 32000 samples per second an unset sample size becomes 64000 /
    // 32000 = 2.
    const uint32_t bitRate = a.bit_rate ? a.bit_rate : a.avg_bytes_per_second * 8;
    const uint32_t byteRate = a.avg_bytes_per_second ? a.avg_bytes_per_second : bitRate / 8;
    uint16_t bits = a.bits_per_sample;
    if (bits == 0 && a.samples_per_second > 0) bits = static_cast<uint16_t>(bitRate / a.samples_per_second);
    // Wave format record.
    w.u16(a.format_tag);
    w.u16(a.channels ? a.channels : 1);
    w.u32(a.samples_per_second);
    w.u32(byteRate);
    w.u16(static_cast<uint16_t>(a.block_align ? std::min<uint32_t>(a.block_align, 0xFFFF) : 1));
    w.u16(bits);
    w.u16(0); // no extra bytes
}

void binaryTypeData(ByteWriter &w, const std::vector<uint8_t> &format)
{
    // Type data is written only when the side-data type is the binary media type; with the command
    // type, typeData stays empty.
    if (&kSideDataStreamType != &guid::kBinaryMedia) return; // a command stream has none
    writeGuid(w, Guid{}); // major type
    writeGuid(w, Guid{}); // subtype
    w.u32(0);             // fixed-size samples
    w.u32(0);             // temporal compression
    w.u32(0);             // sample size
    writeGuid(w, Guid{}); // format type
    w.u32(static_cast<uint32_t>(format.size()));
    w.bytes(format.data(), format.size());
}

void streamProperties(ByteWriter &w, const WriterStream &s)
{
    std::vector<uint8_t> typeData;
    ByteWriter t(typeData);
    const Guid *type = &kSideDataStreamType;
    if (s.kind == StreamKind::Video) {
        type = &guid::kVideoMedia;
        videoTypeData(t, s.video);
    } else if (s.kind == StreamKind::Audio) {
        type = &guid::kAudioMedia;
        audioTypeData(t, s.audio);
    } else {
        binaryTypeData(t, s.binaryFormat);
    }
    writeGuid(w, guid::kStreamProperties);
    // 54 bytes of fixed fields follow the object header: two GUIDs, the time offset, two lengths,
    // the flags and the reserved word.
    w.u64(kObjectHeaderSize + 54 + typeData.size());
    writeGuid(w, *type);
    writeGuid(w, guid::kNoErrorCorrection);
    w.u64(0); // time offset
    w.u32(static_cast<uint32_t>(typeData.size()));
    w.u32(0); // error correction data
    w.u16(static_cast<uint16_t>(s.number & 0x7F));
    w.u32(0); // reserved
    w.bytes(typeData.data(), typeData.size());
}

} // namespace

std::vector<uint8_t> buildHeader(const std::vector<WriterStream> &streams, const HeaderValues &v)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    writeGuid(w, guid::kHeader);
    w.u64(0); // patched below
    w.u32(static_cast<uint32_t>(2 + streams.size()));
    w.u8(1);
    w.u8(2);

    writeGuid(w, guid::kFileProperties);
    // 24-byte object header, file id, six 64-bit values and four 32-bit ones: 24 + 16 + 48 + 16 =
    // 104.
    w.u64(104);
    writeGuid(w, v.fileId);
    w.u64(v.fileSize);
    w.u64(v.creationTime);
    w.u64(v.packetCount);
    w.u64(v.playDuration);
    w.u64(v.sendDuration);
    w.u64(v.prerollMs);
    w.u32(0x02); // seekable
    w.u32(v.packetSize);
    w.u32(v.packetSize);
    w.u32(v.maxBitrate);

    for (const auto &s : streams) streamProperties(w, s);

    writeGuid(w, guid::kHeaderExtension);
    w.u64(46);
    writeGuid(w, guid::kHeaderExtensionReserved1);
    w.u16(6);
    w.u32(0);

    // Offset 16 is the size field after the header GUID. It is patched before the data object is
    // appended, so the header size excludes the data preamble.
    w.patch64(16, out.size());

    writeGuid(w, guid::kData);
    w.u64(kDataPreambleSize + v.packetCount * v.packetSize);
    writeGuid(w, v.fileId);
    w.u64(v.packetCount);
    w.u8(1);
    w.u8(1);
    return out;
}

} // namespace asf
