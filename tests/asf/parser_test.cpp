// The pure parsers: packets in every layout the format allows, fragment
// assembly, the header object and the simple index.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "audio_spread.h"
#include "bytes.h"
#include "guids.h"
#include "header_parser.h"
#include "object_assembler.h"
#include "packet_parser.h"
#include "simple_index.h"

namespace {

using asf::ByteWriter;
using Bytes = std::vector<uint8_t>;

// Writes a field of a two-bit length type.
void sized(ByteWriter &w, unsigned type, uint32_t v)
{
    // Type 0 writes nothing, so a field whose length type is 0 is simply absent from the packet.
    // Values wider than the chosen width are cut by the casts.
    if (type == 1) w.u8(static_cast<uint8_t>(v));
    if (type == 2) w.u16(static_cast<uint16_t>(v));
    if (type == 3) w.u32(v);
}

// One payload as buildPacket writes it. The stream number carries the key bit. Then come the
// object number, the offset into the object, and an 8-byte replicated block holding objectSize and
// then time, followed by the data.
struct PayloadSpec {
    uint8_t stream;
    bool key;
    uint32_t object;
    uint32_t offset;
    uint32_t objectSize; // replicated data: size and time
    uint32_t time;
    Bytes data;
};

// Length types for one packet, in the two-bit code sized() takes. The defaults give a 2-byte
// padding field, a 1-byte object number, a 4-byte offset and a 1-byte replicated length. With
// multiple payloads, each payload length takes 2 bytes.
struct Layout {
    bool errorCorrection = true;
    unsigned packetLengthType = 0; // 0: none
    unsigned sequenceType = 0;
    unsigned paddingType = 2;
    unsigned objectType = 1, offsetType = 3, replicatedType = 1;
    unsigned payloadLengthType = 2;
};

// The body is built first because its length sets the padding value. fixed counts every byte
// before the body. For the default layout that is 3 error-correction bytes, 2 flag bytes, a 2-byte
// padding field and 6 bytes of send time and duration: 13 in all. With payloads a and b, the body
// is 1 + 22 + 20 = 43 bytes, so the padding is 200 - 13 - 43 = 144.
Bytes buildPacket(size_t packetSize, const Layout &l, const std::vector<PayloadSpec> &payloads, bool multiple,
                  size_t statedLength = 0)
{
    Bytes body;
    ByteWriter b(body);
    // Payload flags byte: the length type of every payload's length field sits in the top two
    // bits, and the payload count in the low bits.
    if (multiple) b.u8(static_cast<uint8_t>((l.payloadLengthType << 6) | payloads.size()));
    for (const auto &p : payloads) {
        b.u8(static_cast<uint8_t>(p.stream | (p.key ? 0x80 : 0)));
        sized(b, l.objectType, p.object);
        sized(b, l.offsetType, p.offset);
        // The replicated length is always 8, covering the two u32 values written after it.
        sized(b, l.replicatedType, 8);
        b.u32(p.objectSize);
        b.u32(p.time);
        if (multiple) sized(b, l.payloadLengthType, static_cast<uint32_t>(p.data.size()));
        b.bytes(p.data.data(), p.data.size());
    }
    Bytes out;
    ByteWriter w(out);
    if (l.errorCorrection) {
        w.u8(0x82);
        w.u16(0);
    }
    // Each length type goes to a fixed bit position. The compressed-payload test writes these two
    // bytes by hand in the same packing.
    w.u8(static_cast<uint8_t>((l.packetLengthType << 5) | (l.paddingType << 3) | (l.sequenceType << 1) | (multiple ? 1 : 0)));
    w.u8(static_cast<uint8_t>(0x40 | (l.objectType << 4) | (l.offsetType << 2) | l.replicatedType));
    const size_t fixed = out.size() + (l.packetLengthType ? (1u << (l.packetLengthType - 1)) : 0) +
                         (l.sequenceType ? (1u << (l.sequenceType - 1)) : 0) +
                         (l.paddingType ? (1u << (l.paddingType - 1)) : 0) + 6;
    // With a stated length, the padding only fills up to that length. The zeros written at the end
    // still grow the buffer to packetSize, so the packet carries bytes past its stated end: 150 of
    // 200 in the test.
    const size_t used = statedLength ? statedLength : packetSize;
    // Callers must keep fixed plus the body within used, since this is an unsigned subtraction.
    const size_t padding = used - fixed - body.size();
    sized(w, l.packetLengthType == 3 ? 3 : l.packetLengthType, static_cast<uint32_t>(used));
    sized(w, l.sequenceType, 0);
    sized(w, l.paddingType, static_cast<uint32_t>(padding));
    w.u32(1234); // send time
    w.u16(40);
    w.bytes(body.data(), body.size());
    w.zeros(packetSize - out.size());
    return out;
}

// Each case builds a 200-byte packet in one layout and checks that every field of every payload
// comes back. This includes the ordinal, the payload's index within the packet.
TEST(PacketParser, LayoutsOfTheFormat)
{
    const PayloadSpec a{1, true, 7, 0, 5, 3100, {1, 2, 3, 4, 5}};
    const PayloadSpec b{2, false, 300, 10, 40, 3140, {9, 9, 9}};
    struct Case {
        const char *name;
        Layout layout;
        bool multiple;
        size_t statedLength;
    };
    Layout noEc;
    noEc.errorCorrection = false;
    Layout wide;
    wide.objectType = 3;
    wide.offsetType = 2;
    wide.replicatedType = 2;
    wide.payloadLengthType = 3;
    wide.sequenceType = 2;
    Layout stated;
    stated.packetLengthType = 2;
    Layout byteFields;
    byteFields.paddingType = 1;
    byteFields.offsetType = 1;
    byteFields.payloadLengthType = 1;
    byteFields.packetLengthType = 1;
    const Case cases[] = {
        {"multiple", Layout{}, true, 0},
        {"single", Layout{}, false, 0},
        {"no error correction", noEc, true, 0},
        {"wide fields and a sequence", wide, true, 0},
        {"stated length shorter than the packet", stated, true, 150},
        {"byte fields", byteFields, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PayloadSpec> specs{a};
        if (c.multiple) specs.push_back(b);
        // With a 1-byte offset field, the last payload's offset is set to 10, which one byte
        // holds.
        if (c.layout.offsetType == 1) specs.back().offset = 10;
        // Object number 300 needs more than one byte. With a 1-byte field, the expected value
        // becomes 300 & 0xFF = 44, what the packet actually holds.
        if (c.layout.objectType == 1) specs.back().object &= 0xFF;
        const Bytes packet = buildPacket(200, c.layout, specs, c.multiple, c.statedLength);
        asf::Packet out;
        // Payload data is a pointer-and-size view into packet, so packet has to outlive any use of
        // out.
        ASSERT_TRUE(asf::parsePacket({packet.data(), packet.size()}, out));
        EXPECT_EQ(out.sendTimeMs, 1234u);
        EXPECT_EQ(out.durationMs, 40);
        ASSERT_EQ(out.payloads.size(), specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            const asf::Payload &p = out.payloads[i];
            EXPECT_EQ(p.stream, specs[i].stream);
            EXPECT_EQ(p.key, specs[i].key);
            EXPECT_EQ(p.objectNumber, specs[i].object);
            EXPECT_EQ(p.offset, specs[i].offset);
            EXPECT_EQ(p.objectSize, specs[i].objectSize);
            EXPECT_EQ(p.presentationMs, specs[i].time);
            EXPECT_EQ(p.ordinal, i);
            EXPECT_EQ(Bytes(p.data.data, p.data.data + p.data.size), specs[i].data);
        }
    }
}

// Each case corrupts one byte of a valid 100-byte packet that holds two copies of payload a. The
// parse must fail. Any payload it filled in before failing must still point inside the buffer.
TEST(PacketParser, MalformedPacketsAreRefused)
{
    const PayloadSpec a{1, true, 7, 0, 5, 3100, {1, 2, 3, 4, 5}};
    const Bytes good = buildPacket(100, Layout{}, {a, a}, true);
    struct Case {
        const char *name;
        size_t at;
        uint8_t value;
    };
    // Offsets: EC 0-2, flags 3, properties 4, padding 5-6, send 7-10, duration 11-12, payload flags 13,
    // first payload length 29-30.
    const Case cases[] = {
        {"padding beyond the packet", 6, 0xFF},
        {"no payloads", 13, 0x80},
        {"payload length type zero", 13, 0x02},
        {"payload runs past the end", 30, 0xFF},
        {"error correction length type set", 0, 0xE2},
    };
    // At offset 13, 0x80 keeps length type 2 in the top bits but sets a payload count of 0, while
    // 0x02 keeps the count of 2 with length type 0. 0xFF at offset 6 or 30 makes the padding or
    // the first payload length exceed the 100-byte packet, whichever byte holds the high half.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        bad[c.at] = c.value;
        asf::Packet out;
        EXPECT_FALSE(asf::parsePacket({bad.data(), bad.size()}, out));
        for (const auto &p : out.payloads) {
            EXPECT_GE(p.data.data, bad.data());
            EXPECT_LE(p.data.data + p.data.size, bad.data() + bad.size());
        }
    }
    asf::Packet out;
    // A 5-byte prefix ends inside the fixed fields. A null, empty buffer must be refused rather
    // than read.
    EXPECT_FALSE(asf::parsePacket({good.data(), 5}, out));
    EXPECT_FALSE(asf::parsePacket({nullptr, 0}, out));
}

TEST(PacketParser, CompressedPayloadsGiveOneFramePerSubPayload)
{
    // Replicated length 1: offset field = presentation time, one delta byte, then sized sub-payloads.
    Bytes packet;
    ByteWriter w(packet);
    w.u8(0x82);
    w.u16(0);
    w.u8(0x00);  // single payload, no length fields
    // 0x5D is 0x40 | 1<<4 | 3<<2 | 1 in buildPacket's packing. That gives a 1-byte object number,
    // a 4-byte offset field, which here carries the presentation time, and a 1-byte replicated
    // length. The 0x00 before it sets no padding field, so no padding bytes follow.
    w.u8(0x5D);
    w.u32(500); // send time
    w.u16(0);
    w.u8(0x82);  // stream 2, key
    w.u8(4);     // object number
    w.u32(3200); // presentation time
    w.u8(1);     // replicated length 1: compressed
    w.u8(20);    // time delta
    // Three sub-payloads, each a size byte followed by bytes n*10 + k. Sizes 3, 1 and 2 give
    // {30,31,32}, {10} and {20,21}.
    for (uint8_t n : {3, 1, 2}) {
        w.u8(n);
        for (uint8_t k = 0; k < n; ++k) w.u8(static_cast<uint8_t>(n * 10 + k));
    }
    asf::Packet out;
    ASSERT_TRUE(asf::parsePacket({packet.data(), packet.size()}, out));
    ASSERT_EQ(out.payloads.size(), 1u);
    EXPECT_TRUE(out.payloads[0].compressed);
    asf::ObjectAssembler assembler;
    std::deque<asf::Frame> frames;
    // Each sub-payload becomes its own frame. The k-th one is stamped 3200 + k*20: the
    // presentation time plus k time deltas.
    assembler.feed(out.payloads[0], 9, frames);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, (Bytes{30, 31, 32}));
    EXPECT_EQ(frames[1].data, (Bytes{10}));
    EXPECT_EQ(frames[2].data, (Bytes{20, 21}));
    EXPECT_EQ(frames[0].presentationMs, 3200u);
    EXPECT_EQ(frames[1].presentationMs, 3220u);
    EXPECT_EQ(frames[2].presentationMs, 3240u);
    EXPECT_EQ(frames[2].stream, 2);
}

// Only the fragment at offset 0 is marked key. The time 1000 + object lets a test tell which
// object's time a frame carries.
asf::Payload fragment(uint8_t stream, uint32_t object, uint32_t offset, uint32_t size, const Bytes &data)
{
    asf::Payload p;
    p.stream = stream;
    p.key = offset == 0;
    p.objectNumber = object;
    p.offset = offset;
    p.objectSize = size;
    p.presentationMs = 1000 + object;
    p.data = {data.data(), data.size()};
    return p;
}

TEST(ObjectAssembler, JoinsFragmentsAndDropsBrokenObjects)
{
    const Bytes x{1, 2, 3}, y{4, 5}, z{6};
    asf::ObjectAssembler a;
    std::deque<asf::Frame> out;
    // Interleaved streams, each in three fragments.
    a.feed(fragment(1, 1, 0, 6, x), 0, out);
    a.feed(fragment(2, 9, 0, 3, y), 0, out);
    a.feed(fragment(1, 1, 3, 6, y), 1, out);
    a.feed(fragment(2, 9, 2, 3, z), 1, out);
    a.feed(fragment(1, 1, 5, 6, z), 2, out);
    // Stream 2's 3-byte object completes at the fourth feed, before stream 1's 6-byte object
    // completes at the fifth. So frames come out in completion order, not start order. A frame
    // takes its key flag, time and position from its first fragment: key true, time 1000 + 1, and
    // the position that fragment was fed with.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].stream, 2);
    EXPECT_EQ(out[0].data, (Bytes{4, 5, 6}));
    EXPECT_EQ(out[1].data, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(out[1].key);
    EXPECT_EQ(out[1].presentationMs, 1001u);
    EXPECT_EQ(out[1].position, asf::payloadPosition(0, 0));
    out.clear();

    struct Case {
        const char *name;
        std::vector<asf::Payload> payloads;
    };
    // A gap between bytes 3 and 5; a continuation at offset 3 with no offset 0; object 5 starting
    // while object 4 holds only 3 of 6 bytes; a 2-byte fragment at offset 3 of a 4-byte object;
    // and a declared size of 64 MiB.
    const Case broken[] = {
        {"a missing middle fragment", {fragment(1, 2, 0, 6, x), fragment(1, 2, 5, 6, z)}},
        {"a continuation without its start", {fragment(1, 3, 3, 6, y), fragment(1, 3, 5, 6, z)}},
        {"a new object before the old one ends", {fragment(1, 4, 0, 6, x), fragment(1, 5, 0, 9, x)}},
        {"a fragment past the object's end", {fragment(1, 6, 0, 4, x), fragment(1, 6, 3, 4, y)}},
        {"an object larger than allowed", {fragment(1, 7, 0, 64u << 20, x)}},
    };
    // Each broken case must emit no frame and must raise the dropped count. reset() clears any
    // partial object so one case cannot complete or spoil the next.
    for (const Case &c : broken) {
        SCOPED_TRACE(c.name);
        const uint64_t before = a.dropped();
        for (const auto &p : c.payloads) a.feed(p, 0, out);
        EXPECT_TRUE(out.empty());
        EXPECT_GT(a.dropped(), before);
        a.reset();
    }
}

// The callback's objects are wrapped in a header object. The 64-bit size at offset 16, right after
// the 16-byte GUID, is patched to the final length once everything is written. The object count
// comes from the caller and is not derived from what the callback writes.
Bytes headerWith(const std::function<void(ByteWriter &)> &objects, uint32_t count)
{
    Bytes out;
    ByteWriter w(out);
    asf::writeGuid(w, asf::guid::kHeader);
    w.u64(0);
    w.u32(count);
    w.u8(1);
    w.u8(2);
    objects(w);
    w.patch64(16, out.size());
    return out;
}

// A 104-byte file properties object: 24 bytes of GUID and size and 56 zero bytes. Then come the
// 3100 that the parser reports as prerollMs, a u32 of 2, and packetSize twice; the parser reports
// it as maxPacketSize.
void fileProperties(ByteWriter &w, uint32_t packetSize)
{
    asf::writeGuid(w, asf::guid::kFileProperties);
    w.u64(104);
    w.zeros(16 + 8 + 8 + 8 + 8 + 8);
    w.u64(3100);
    w.u32(2);
    w.u32(packetSize);
    w.u32(packetSize);
    w.u32(0);
}

// The type-specific data is 51 bytes plus extra. It holds width, height, one byte, the length of
// the next block, and a 40-byte block followed by extra. That block is its own length, width,
// height, two u16 values, the fourcc and 20 zeros. The object size adds 24 for GUID and size and
// 54 for the two GUIDs, a zero u64, both data lengths, the stream number and a zero u32.
void videoStream(ByteWriter &w, uint8_t number, const Bytes &extra, uint32_t fourcc = 0x34363248 /* "H264" */)
{
    Bytes t;
    ByteWriter tw(t);
    tw.u32(640);
    tw.u32(480);
    tw.u8(2);
    tw.u16(static_cast<uint16_t>(40 + extra.size()));
    tw.u32(static_cast<uint32_t>(40 + extra.size()));
    tw.u32(640);
    tw.u32(480);
    tw.u16(1);
    tw.u16(24);
    tw.u32(fourcc);
    tw.zeros(20);
    tw.bytes(extra.data(), extra.size());
    asf::writeGuid(w, asf::guid::kStreamProperties);
    w.u64(24 + 54 + t.size());
    asf::writeGuid(w, asf::guid::kVideoMedia);
    asf::writeGuid(w, asf::guid::kNoErrorCorrection);
    w.u64(0);
    w.u32(static_cast<uint32_t>(t.size()));
    w.u32(0);
    w.u16(number);
    w.u32(0);
    w.bytes(t.data(), t.size());
}

TEST(HeaderParser, CodecDataByCompression)
{
    // An MPEG-4 Part 2 configuration (visual object sequence, object, layer)
    // is kept as stored; H.264 under its other codes still gives its sets.
    const Bytes config{0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB5, 0x89, 0x13, 0, 0, 1, 0, 0, 0, 1, 0x20, 0, 0xC4, 0x88};
    // avcC in its standard layout. After the 6-byte prefix comes a 2-byte length of 3 with 67 64
    // 1F, then a count of 1 and a 2-byte length of 2 with 68 EE. The expected output puts 00 00 00
    // 01 before each set.
    const Bytes avcc{1, 0x64, 0, 0x1F, 0xFF, 0xE1, 0, 3, 0x67, 0x64, 0x1F, 1, 0, 2, 0x68, 0xEE};
    const Bytes sets{0, 0, 0, 1, 0x67, 0x64, 0x1F, 0, 0, 0, 1, 0x68, 0xEE};
    struct Case {
        const char *name;
        uint32_t fourcc;
        const Bytes &extra;
        Bytes expected;
    } const cases[] = {
        {"MP4V", 0x5634504D, config, config},
        {"FMP4", 0x34504D46, config, config},
        {"avc1", 0x31637661, avcc, sets},
        {"H264 with Annex B sets", 0x34363248, sets, sets},
        {"MP4V too long to keep", 0x5634504D, Bytes(113, 7), {}},
    };
    // Each header holds file properties and one video stream, so the count passed is 2. The last
    // case's 113 bytes are one more than the 112 passed as the limit in the Annex B test below.
    // They give no codec data at all rather than a cut copy.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes header = headerWith(
            [&](ByteWriter &w) {
                fileProperties(w, 3200);
                videoStream(w, 1, c.extra, c.fourcc);
            },
            2);
        asf::AsfHeader h;
        std::string error;
        ASSERT_TRUE(asf::parseHeaderObject({header.data(), header.size()}, h, error)) << error;
        ASSERT_EQ(h.streams.size(), 1u);
        const ASF_VIDEO_PARAMS &v = h.streams[0].video;
        EXPECT_EQ(Bytes(v.codec_data, v.codec_data + v.codec_data_size), c.expected);
    }
}

TEST(HeaderParser, ReadsStreamsAndSkipsWhatItDoesNotKnow)
{
    // avcC codec data: the parameter sets come out with start codes.
    const Bytes avcc{1, 0x64, 0, 0x1F, 0xFF, 0xE1, 0, 3, 0x67, 0x64, 0x1F, 1, 0, 2, 0x68, 0xEE};
    const Bytes header = headerWith(
        [&](ByteWriter &w) {
            // A header extension carrying an extended stream properties object, skipped whole.
            asf::writeGuid(w, asf::guid::kHeaderExtension);
            // 46 is 24 bytes of GUID and size, plus a 16-byte GUID, a u16, and the u32 length of
            // the 30 data bytes that follow.
            w.u64(46 + 30);
            asf::writeGuid(w, asf::guid::kHeaderExtensionReserved1);
            w.u16(6);
            w.u32(30);
            w.zeros(30);
            fileProperties(w, 3200);
            videoStream(w, 3, avcc);
            videoStream(w, 3, {}); // a repeated number keeps the first description
        },
        4);
    asf::AsfHeader h;
    std::string error;
    ASSERT_TRUE(asf::parseHeaderObject({header.data(), header.size()}, h, error)) << error;
    EXPECT_EQ(h.file.prerollMs, 3100u);
    EXPECT_EQ(h.file.maxPacketSize, 3200u);
    ASSERT_EQ(h.streams.size(), 1u);
    EXPECT_EQ(h.videoStream, 3);
    EXPECT_EQ(h.audioStream, -1);
    EXPECT_EQ(h.streams[0].video.width, 640u);
    const Bytes sets{0, 0, 0, 1, 0x67, 0x64, 0x1F, 0, 0, 0, 1, 0x68, 0xEE};
    EXPECT_EQ(Bytes(h.streams[0].video.codec_data, h.streams[0].video.codec_data + h.streams[0].video.codec_data_size),
              sets);

    // Every cut of the header either parses or is refused with a reason.
    for (size_t cut = 0; cut < header.size(); ++cut) {
        Bytes part(header.begin(), header.begin() + cut);
        // Each prefix gets its size field patched to the prefix length, so the parser sees a
        // header that is consistent but ends early. Prefixes under 24 bytes cannot hold that field
        // and stay as cut. Whatever happens, a refusal has to come with a reason.
        if (part.size() >= 24) asf::ByteWriter(part).patch64(16, part.size());
        if (!asf::parseHeaderObject({part.data(), part.size()}, h, error)) {
            EXPECT_FALSE(error.empty());
        }
    }
    // A header with only file properties, and a count of 1, must be refused with exactly this
    // message.
    const Bytes noStream = headerWith([](ByteWriter &w) { fileProperties(w, 3200); }, 1);
    EXPECT_FALSE(asf::parseHeaderObject({noStream.data(), noStream.size()}, h, error));
    EXPECT_EQ(error, "no stream");
}

TEST(HeaderParser, ParameterSetsFromAnnexBKeepOnlySpsAndPps)
{
    const Bytes annexB{0, 0, 1, 0x06, 5, 5, 0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3, 0, 0, 1, 0x65, 9};
    const Bytes expect{0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3};
    // The input uses 3-byte start codes and holds NAL types 06, 67, 68 and 65. Only 67 and 68
    // survive, each with a 4-byte start code: 13 bytes in all. With a limit of 8, those 13 bytes
    // do not fit, and the result is empty rather than cut.
    EXPECT_EQ(asf::parameterSetsAnnexB({annexB.data(), annexB.size()}, 112), expect);
    EXPECT_TRUE(asf::parameterSetsAnnexB({annexB.data(), annexB.size()}, 8).empty());
}

TEST(SimpleIndex, RoundTripAndRefusals)
{
    asf::SimpleIndex index;
    index.intervalHns = 10000000;
    index.maxPacketCount = 3;
    index.entries = {{0, 1}, {5, 3}, {9, 2}};
    Bytes bytes;
    ByteWriter w(bytes);
    // The entry count sits at offset 52, after 24 bytes of GUID and size, a 16-byte GUID, the
    // 8-byte interval and the 4-byte max packet count. A 30-byte cut ends before the count.
    asf::writeSimpleIndex(w, asf::Guid{}, index);
    asf::SimpleIndex back;
    ASSERT_TRUE(asf::parseSimpleIndex({bytes.data(), bytes.size()}, back));
    EXPECT_EQ(back.intervalHns, index.intervalHns);
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[1].packet, 5u);
    EXPECT_EQ(back.entries[1].packetCount, 3);
    // More entries claimed than the object holds.
    bytes[52] = 200;
    EXPECT_FALSE(asf::parseSimpleIndex({bytes.data(), bytes.size()}, back));
    EXPECT_FALSE(asf::parseSimpleIndex({bytes.data(), 30}, back));
}

} // namespace

namespace {

TEST(AudioSpread, ChunksComeBackInPlayingOrder)
{
    // Span 3, virtual packets of 4 bytes, chunks of 2: six chunks stored column by column.
    asf::AudioSpread spread;
    spread.span = 3;
    spread.packetLength = 4;
    spread.chunkLength = 2;
    ASSERT_TRUE(spread.active());
    // Chunk c holds the value c twice. Laying the playing order 0..5 in rows of span = 3 chunks
    // and reading down the columns gives the stored order 0,3,1,4,2,5. The object is span ×
    // packetLength = 12 bytes.
    const Bytes stored{0, 0, 3, 3, 1, 1, 4, 4, 2, 2, 5, 5};
    Bytes data = stored, scratch;
    asf::unscramble(spread, data, scratch);
    EXPECT_EQ(data, (Bytes{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));

    // Objects of another size, and a span of 1, stay as stored.
    Bytes odd{1, 2, 3, 4, 5, 6, 7, 8};
    asf::unscramble(spread, odd, scratch);
    EXPECT_EQ(odd, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    spread.span = 1;
    EXPECT_FALSE(spread.active());
    spread.span = 3;
    spread.chunkLength = 4; // one chunk per packet: nothing to reorder
    EXPECT_FALSE(spread.active());
}

TEST(AudioSpread, ReadFromTheStreamProperties)
{
    const Bytes header = headerWith(
        [](ByteWriter &w) {
            fileProperties(w, 3200);
            asf::writeGuid(w, asf::guid::kStreamProperties);
            // Object size 24 + 54 + 18 + 8. The 18-byte wave format is the type-specific data and
            // 8 bytes of spread data are the error-correction data; their lengths are the 18 and 8
            // written below.
            w.u64(24 + 54 + 18 + 8);
            asf::writeGuid(w, asf::guid::kAudioMedia);
            asf::writeGuid(w, asf::guid::kAudioSpread);
            w.u64(0);
            w.u32(18);
            w.u32(8);
            w.u16(2);
            w.u32(0);
            w.u16(0x45); // wave format: G.726, mono, 8 kHz, 2000 bytes a second
            w.u16(1);
            w.u32(8000);
            w.u32(2000);
            w.u16(1);
            w.u16(2);
            w.u16(0);
            // Spread data: one byte of span, two u16 lengths, a u16 silence length of 1 and that
            // one silence byte, 8 bytes in all.
            w.u8(4);     // span
            w.u16(400);  // virtual packet length
            w.u16(100);  // virtual chunk length
            w.u16(1);    // silence data
            w.u8(0);
        },
        2);
    asf::AsfHeader h;
    std::string error;
    ASSERT_TRUE(asf::parseHeaderObject({header.data(), header.size()}, h, error)) << error;
    ASSERT_EQ(h.audioStream, 2);
    EXPECT_EQ(h.streams[0].audio.format_tag, 0x45);
    EXPECT_EQ(h.streams[0].audio.avg_bytes_per_second, 2000u);
    // bit_rate is never written; the expected 16000 equals the 2000 bytes a second times 8.
    EXPECT_EQ(h.streams[0].audio.bit_rate, 16000);
    EXPECT_EQ(h.streams[0].spread.span, 4);
    EXPECT_EQ(h.streams[0].spread.packetLength, 400);
    EXPECT_EQ(h.streams[0].spread.chunkLength, 100);
}

} // namespace
