// The parsers on bad and awkward input: registration records, the heartbeat
// walk, record lists and the media splitter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "QUOLAN_Decoder.h"
#include "protocol/Heartbeat.h"
#include "protocol/MediaSplitter.h"
#include "protocol/PacketHeader.h"
#include "protocol/RegistrationRecord.h"
#include "protocol/Responses.h"

using namespace qln;
using nettest::Cat;
using nettest::Hex;
using nettest::Text;

// Only "T2", "CT2" and "DECODER" are accepted; prefixes, longer names, other case and the empty
// name are refused. Each record is 20 + 32 + 4 + 40 = 96 bytes, with port 1, link 1 and channel 0.
TEST(Registration, NamesAreComparedExactly)
{
    struct Case {
        const char *name;
        ParseResult result;
    } cases[] = {{"T2", ParseResult::Good},    {"CT2", ParseResult::Good}, {"DECODER", ParseResult::Good},
                 {"T2X", ParseResult::Bad},    {"t2", ParseResult::Bad},   {"DECODER2", ParseResult::Bad},
                 {"", ParseResult::Bad},       {"T", ParseResult::Bad}};
    for (const Case &c : cases) {
        auto record = Cat({Text(c.name, 20), Text("ID1", 32), Hex("00 01 01 00"), std::vector<uint8_t>(40, 0)});
        Registration reg;
        EXPECT_EQ(ParseRegistration(record.data(), record.size(), reg), c.result) << c.name;
    }
}

// Short input gives NeedMore rather than Bad, even with zero bytes, so the caller keeps the bytes
// and waits for more.
TEST(Registration, NeedsAllNinetySixBytes)
{
    const auto record = EncodeRegistration(DeviceKind::Recorder, "ID1", 1, kLinkCommand, 4);
    Registration reg;
    EXPECT_EQ(ParseRegistration(record.data(), 95, reg), ParseResult::NeedMore);
    EXPECT_EQ(ParseRegistration(record.data(), 0, reg), ParseResult::NeedMore);
}

// The ID field is all 'A' with no terminator, so the parser keeps 31 characters. The encoder
// writes 0 at byte 20 + 31 = 51, the last byte of the 32-byte ID field.
TEST(Registration, UnterminatedFieldsAreBounded)
{
    std::vector<uint8_t> record(96, 'A');
    std::memcpy(record.data(), "CT2\0", 4);
    Registration reg;
    ASSERT_EQ(ParseRegistration(record.data(), record.size(), reg), ParseResult::Good);
    EXPECT_EQ(reg.deviceId, std::string(31, 'A'));
    EXPECT_EQ(EncodeRegistration(DeviceKind::Ct2, std::string(40, 'B'), 1, 1, 1)[20 + 31], 0);
}

namespace {

// Holds copies of what each callback got, in order: the first callback's packets in strays and the
// second's in statuses. consumed is the walk's return value.
struct Walk {
    std::vector<std::vector<uint8_t>> strays, statuses;
    size_t consumed = 0;
};

Walk RunWalk(const std::vector<uint8_t> &bytes)
{
    Walk w;
    w.consumed = WalkHeartbeat(
        bytes.data(), bytes.size(), [&](const uint8_t *p, size_t n) { w.strays.emplace_back(p, p + n); },
        [&](const uint8_t *p, size_t n) { w.statuses.emplace_back(p, p + n); });
    return w;
}

} // namespace

// Letter 'T' goes to the stray callback and 'c' goes to the status callback; consumed covers both
// packets.
TEST(HeartbeatWalk, TwoPacketsInOneReceive)
{
    const auto first = EncodeStatus(1, 'T', 0, 0, "", 0, nullptr, 0);
    const auto second = EncodeStatus(2, 'c', 0, 3, "", 0, nullptr, 0);
    const Walk w = RunWalk(Cat({first, second}));
    ASSERT_EQ(w.strays.size(), 1u); // the first goes to the responses ("Heart Error")
    EXPECT_EQ(w.strays[0], first);
    ASSERT_EQ(w.statuses.size(), 1u);
    EXPECT_EQ(w.statuses[0], second);
    EXPECT_EQ(w.consumed, first.size() + second.size());
}

TEST(HeartbeatWalk, EdgeCases)
{
    const auto status = EncodeStatus(1, 'T', 0, 0, "", 0, nullptr, 0);
    {
        // incomplete: nothing processed, nothing consumed, waits for the rest
        const Walk w = RunWalk(std::vector<uint8_t>(status.begin(), status.begin() + 30));
        // Only 30 of the 44 bytes arrived.
        EXPECT_TRUE(w.statuses.empty());
        EXPECT_EQ(w.consumed, 0u);
    }
    {
        // a header split in two
        const Walk w = RunWalk(std::vector<uint8_t>(status.begin(), status.begin() + 5));
        EXPECT_EQ(w.consumed, 0u);
    }
    // The following valid status is consumed too but never handed on, so everything after the bad
    // length is discarded.
    for (uint16_t length : {0, 1, 11}) {
        // a length under the header's size ends the walk instead of stalling it
        auto bad = status;
        bad[4] = static_cast<uint8_t>(length >> 8);
        bad[5] = static_cast<uint8_t>(length);
        const Walk w = RunWalk(Cat({bad, status}));
        EXPECT_TRUE(w.statuses.empty());
        EXPECT_EQ(w.consumed, bad.size() + status.size()) << length;
    }
    {
        // a packet that is not a status packet at the end is not processed
        auto reply = Hex("01 00 80 01 00 10 03 00 01 00 00 00 00 00 00 00");
        const Walk w = RunWalk(reply);
        EXPECT_TRUE(w.statuses.empty());
        EXPECT_EQ(w.consumed, reply.size());
    }
}

// Header length 0x012C = 300 matches the 300-byte buffer, and the name bytes run on without a
// terminator.
TEST(StatusPacket, FileNamesAreBoundedAndTerminated)
{
    std::vector<uint8_t> packet(300, 'n');
    const auto head = Hex("01 00 00 01 01 2C 02 00 60 00 00 00");
    std::copy(head.begin(), head.end(), packet.begin());
    StatusPacket s;
    ASSERT_TRUE(ParseStatus(packet.data(), packet.size(), s));
    EXPECT_EQ(s.fileName.size(), kStatusNameCapacity - 1);
    // a length past the bytes received is refused
    EXPECT_FALSE(ParseStatus(packet.data(), 100, s));
}

TEST(RecordList, OnlyWholeRecordsAndBoundedNames)
{
    // The stated length goes at byte 0, the name at byte 4 with up to 100 bytes, and the size at
    // byte 104. Only bytes 104 and 107 of the size are written, which is enough for the sizes
    // under 256 used here.
    auto record = [](uint32_t stated, const std::string &name, uint32_t size) {
        std::vector<uint8_t> r(108, 0);
        r[0] = static_cast<uint8_t>(stated >> 24);
        r[1] = static_cast<uint8_t>(stated >> 16);
        r[2] = static_cast<uint8_t>(stated >> 8);
        r[3] = static_cast<uint8_t>(stated);
        std::memcpy(r.data() + 4, name.data(), std::min<size_t>(name.size(), 100));
        r[104] = static_cast<uint8_t>(size >> 24);
        r[107] = static_cast<uint8_t>(size);
        return r;
    };
    // The header's own length field is left zero, and the count is one byte, so it can only reach
    // 255.
    const auto head = [](uint32_t count) {
        // 16: the count
        return Cat({Hex("01 00 80 01 00 00 04 00 04 00 00 00 | 00 00 00 00"),
                    std::vector<uint8_t>{0, 0, 0, static_cast<uint8_t>(count)}});
    };
    {
        // a stated length of 4000 and a name without terminator: 99 characters
        const auto bytes = Cat({head(1), record(4000, std::string(100, 'z'), 7)});
        // The stated 4000 exceeds the 100-byte field, and the 100 'z' leave no terminator, so 99
        // characters are kept.
        const auto list = ParseRecordList(bytes.data(), bytes.size());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, std::string(99, 'z'));
        EXPECT_EQ(list[0].size, 7u);
    }
    {
        // the count claims 3, two and a half records arrived
        auto bytes = Cat({head(3), record(3, "abc", 1), record(3, "def", 2), record(3, "ghi", 3)});
        // The full list is 20 + 3 * 108 = 344 bytes. Cutting 50 leaves 294, which holds two whole
        // records (236) but not a third.
        bytes.resize(bytes.size() - 50);
        const auto list = ParseRecordList(bytes.data(), bytes.size());
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1].name, "def");
    }
    {
        // stated length shorter than the text: cut at the stated length
        const auto bytes = Cat({head(1), record(2, "abcdef", 1)});
        EXPECT_EQ(ParseRecordList(bytes.data(), bytes.size())[0].name, "ab");
    }
    // Counts of 0, 51 and 255 all give an empty list, even though one whole record follows.
    for (uint32_t count : {0u, 51u, 255u}) {
        const auto bytes = Cat({head(count), record(3, "abc", 1)});
        EXPECT_TRUE(ParseRecordList(bytes.data(), bytes.size()).empty()) << count;
    }
}

namespace {

struct Split {
    std::vector<uint32_t> tags;
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<uint64_t> stamps;
};

// Pushes all the bytes at once and copies each chunk's tag, payload and stamp during the callback.
void Feed(MediaSplitter &splitter, Split &out, const std::vector<uint8_t> &bytes)
{
    splitter.Push(bytes.data(), bytes.size(), [&](const MediaChunk &c) {
        out.tags.push_back(c.tag);
        out.payloads.emplace_back(c.payload, c.payload + c.payloadSize);
        out.stamps.push_back(c.timeStamp);
    });
}

std::vector<uint8_t> Payload(size_t n, uint8_t seed)
{
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(seed + i * 7); // never spells a tag
    return p;
}

} // namespace

// All four chunks arrive from one push, and nothing is left buffered. LastVideoTimeStamp reports
// the last video chunk's 80000, not the side data's 40001.
TEST(MediaSplitter, ChunksOfEveryKind)
{
    MediaSplitter splitter;
    Split out;
    const auto key = Payload(200, 1), audio = Payload(80, 2), side = Payload(60, 3);
    Feed(splitter, out,
         Cat({EncodeMediaChunk(QL_TAG_VIDEO_KEY, 40000, key.data(), key.size()),
              EncodeMediaChunk(QL_TAG_AUDIO, 0, audio.data(), audio.size()),
              EncodeMediaChunk(QL_TAG_SIDE_DATA, 40001, side.data(), side.size()),
              EncodeMediaChunk(QL_TAG_VIDEO, 80000, key.data(), key.size())}));
    ASSERT_EQ(out.tags.size(), 4u);
    EXPECT_EQ(out.tags[1], QL_TAG_AUDIO);
    EXPECT_EQ(out.payloads[0], key);
    EXPECT_EQ(out.payloads[1], audio);
    EXPECT_EQ(out.payloads[2], side);
    EXPECT_EQ(out.stamps[2], 40001u);
    EXPECT_EQ(splitter.LastVideoTimeStamp(), 80000u);
    EXPECT_EQ(splitter.Buffered(), 0u);
}

TEST(MediaSplitter, GarbageSplitsAndLengthTopByte)
{
    const auto key = Payload(300, 5);
    auto chunk = EncodeMediaChunk(QL_TAG_VIDEO_KEY, 7, key.data(), key.size());
    // 0xFF becomes the top byte of the 4-byte length field and must be ignored.
    chunk[4] = 0xFF; // only the low 24 bits are the length
    const auto stream = Cat({Payload(57, 9), chunk, chunk});
    // every split point of the stream gives the same two chunks
    for (size_t cut = 1; cut < stream.size(); cut += 13) {
        MediaSplitter splitter;
        Split out;
        Feed(splitter, out, std::vector<uint8_t>(stream.begin(), stream.begin() + cut));
        Feed(splitter, out, std::vector<uint8_t>(stream.begin() + cut, stream.end()));
        Feed(splitter, out, Payload(120, 11)); // trailing bytes let the last chunk be read
        ASSERT_EQ(out.payloads.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(out.payloads[1], key);
    }
}

// After the first push at most 3 bytes stay buffered, a possible partial tag. The 150 noise bytes
// are not kept.
TEST(MediaSplitter, TagStraddlingTwoReceivesWithoutATagBefore)
{
    const auto key = Payload(100, 4);
    const auto chunk = EncodeMediaChunk(QL_TAG_VIDEO, 1, key.data(), key.size());
    MediaSplitter splitter;
    Split out;
    // 150 bytes of noise then the tag's first two characters: no tag in the first receive
    Feed(splitter, out, Cat({Payload(150, 3), std::vector<uint8_t>(chunk.begin(), chunk.begin() + 2)}));
    EXPECT_LE(splitter.Buffered(), 3u);
    Feed(splitter, out, Cat({std::vector<uint8_t>(chunk.begin() + 2, chunk.end()), Payload(60, 8)}));
    ASSERT_EQ(out.payloads.size(), 1u);
    EXPECT_EQ(out.payloads[0], key);
}

// 7 is shorter than the 8-byte time stamp that video lengths include, 0 leaves no stamp, and
// 0xFFFFFF is the largest 24-bit length. In each case the bad chunk is skipped and the good key
// frame after it still arrives.
TEST(MediaSplitter, ImpossibleLengthsAreSkipped)
{
    const auto key = Payload(120, 6);
    const auto good = EncodeMediaChunk(QL_TAG_VIDEO_KEY, 3, key.data(), key.size());
    for (uint32_t length : {0u, 7u, 0xFFFFFFu}) {
        auto bad = EncodeMediaChunk(QL_TAG_VIDEO, 1, key.data(), key.size());
        bad[4] = static_cast<uint8_t>(length >> 24);
        bad[5] = static_cast<uint8_t>(length >> 16);
        bad[6] = static_cast<uint8_t>(length >> 8);
        bad[7] = static_cast<uint8_t>(length);
        MediaSplitter splitter;
        Split out;
        Feed(splitter, out, Cat({bad, good, Payload(60, 1)}));
        ASSERT_EQ(out.payloads.size(), 1u) << length;
        EXPECT_EQ(out.payloads[0], key);
        EXPECT_GE(splitter.SkippedChunks(), 1u);
    }
}

// With a capacity of 1000, a 1001-byte push is refused whole: Push returns false, one block is
// counted as dropped and nothing stays buffered. The media fuzzer checks the same bound at 4096.
TEST(MediaSplitter, BlocksThatDoNotFitAreDropped)
{
    MediaSplitter splitter(1000);
    Split out;
    const auto big = Payload(1001, 1);
    EXPECT_FALSE(splitter.Push(big.data(), big.size(), [](const MediaChunk &) {}));
    EXPECT_EQ(splitter.DroppedBlocks(), 1u);
    EXPECT_EQ(splitter.Buffered(), 0u);
}
