// Wire bytes against vectors written by hand from the protocol's tables: what
// the encoders write and what the parsers read back. Both ends of every test
// in this project are ours, so these vectors are what pins the format.
#include <gtest/gtest.h>

#include <cstring>

#include "HexBytes.h"
#include "protocol/Commands.h"
#include "protocol/Heartbeat.h"
#include "protocol/MediaSplitter.h"
#include "protocol/PacketHeader.h"
#include "protocol/RegistrationRecord.h"
#include "protocol/Responses.h"
#include "protocol/SaveHeader.h"

using namespace qln;
using nettest::Cat;
using nettest::Hex;
using nettest::Text;
using nettest::ToHex;

namespace {
// Turns any byte range, such as an array, a vector or a SaveHeader, into a vector for ToHex.
template <typename Bytes>
std::string HexOf(const Bytes &bytes)
{
    return ToHex(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
} // namespace

#define EXPECT_BYTES(expected, actual) EXPECT_EQ(ToHex(expected), HexOf(actual))

// The fields add up to 20 + 32 + 2 + 1 + 1 + 40 = 96 bytes. Port 9000 is 0x2328, and
// DeviceKind::Recorder writes the name "T2".
TEST(Golden, RegistrationRecord)
{
    // 0: name (20), 20: ID (32), 52: port BE, 54: link kind, 55: channel count, 56: 40 unused
    const std::vector<uint8_t> expected =
        Cat({Text("T2", 20), Text("DEV001", 32), Hex("23 28 | 01 | 04"), std::vector<uint8_t>(40, 0)});
    ASSERT_EQ(expected.size(), 96u);
    EXPECT_BYTES(expected, EncodeRegistration(DeviceKind::Recorder, "DEV001", 9000, kLinkCommand, 4));

    Registration reg;
    ASSERT_EQ(ParseRegistration(expected.data(), expected.size(), reg), ParseResult::Good);
    EXPECT_EQ(reg.kind, DeviceKind::Recorder);
    EXPECT_EQ(reg.deviceId, "DEV001");
    EXPECT_EQ(reg.port, 9000);
    EXPECT_EQ(reg.linkKind, kLinkCommand);
    EXPECT_EQ(reg.channel, 4);
}

TEST(Golden, HeartbeatReply)
{
    // Bytes 4-5 of every header hold the packet length big-endian; here 0x10 is 16, the whole
    // reply.
    EXPECT_BYTES(Hex("00 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00"), EncodeHeartbeatReply());
}

TEST(Golden, OpenStreamCarriesTheAddressReversed)
{
    // 192.168.1.2 goes out as 02 01 A8 C0; 20: constant 12; 21: channel; 22: stream parameter
    const auto expected = Hex("01 00 80 01 00 1C 03 00 01 00 00 00 | 02 01 A8 C0 | 1B 58 00 00 | 0C 02 FF FF | 00 00 00 00");
    // The header holds sequence 0x8001 at bytes 2-3, length 0x1C = 28 = 12 + 16, the kMaster value
    // 03 at byte 6 and sub command 01 at byte 8. Port 7000 is 0x1B58. kStreamParamLive gives FF
    // FF.
    EXPECT_BYTES(expected, EncodeOpenStream(0x8001, kSubOpenStream, "192.168.1.2", 7000, 2, kStreamParamLive));
    const auto alarm = Hex("01 00 80 02 00 1C 03 00 07 00 00 00 | 01 00 00 7F | 1B 58 00 00 | 0C 00 FF FD | 00 00 00 00");
    EXPECT_BYTES(alarm, EncodeOpenStream(0x8002, kSubOpenStreamAlarm, "127.0.0.1", 7000, 0, kStreamParamAlarm));

    Command c;
    ASSERT_TRUE(ParseCommand(expected.data(), expected.size(), c));
    EXPECT_EQ(c.address, "192.168.1.2");
    EXPECT_EQ(c.port, 7000);
    EXPECT_EQ(c.channel, 2);
    // The parser reads the stream parameter back from FF FF.
    EXPECT_EQ(c.streamParameter, 0xFFFF);
}

TEST(Golden, CloseStream)
{
    // The 16-byte packet ends with 3 written little-endian.
    EXPECT_BYTES(Hex("01 00 80 02 00 10 03 00 02 00 00 00 | 03 00 00 00"), EncodeCloseStream(0x8002, 3));
}

// The length is 0x20 = 32. record_type 255 fills byte 12, and each year is a 4-byte big-endian
// 0x07E8. The month, day, hour and minute take one byte each: 05 0C 08 1E is 5, 12, 8, 30 and 05
// 0D 17 3B is 5, 13, 23, 59.
TEST(Golden, SearchSendsYearsBigEndian)
{
    SearchCriteria criteria{};
    criteria.record_type = 255;
    criteria.start_year = 2024;
    criteria.start_month = 5;
    criteria.start_day = 12;
    criteria.start_hour = 8;
    criteria.start_minute = 30;
    criteria.end_year = 2024;
    criteria.end_month = 5;
    criteria.end_day = 13;
    criteria.end_hour = 23;
    criteria.end_minute = 59;
    const auto expected = Hex("01 00 80 03 00 20 04 00 03 00 00 00 | FF 00 00 00 | 00 00 07 E8 | 05 0C 08 1E |"
                              "00 00 07 E8 | 05 0D 17 3B");
    EXPECT_BYTES(expected, EncodeSearch(0x8003, kSubSearch, criteria));

    criteria.per_page = 50;
    const auto page = EncodeSearch(0x8004, kSubNextPage, criteria);
    // kSubNextPage puts 4 at byte 8, and per_page lands in byte 13, which is 0 in the packet
    // above.
    EXPECT_EQ(page[8], 4);
    EXPECT_EQ(page[13], 50);

    Command c;
    ASSERT_TRUE(ParseCommand(expected.data(), expected.size(), c));
    EXPECT_EQ(c.criteria.start_year, 2024);
    EXPECT_EQ(c.criteria.end_day, 13);
}

TEST(Golden, StartPlaybackHas100AtByte28)
{
    const auto expected = Cat({Hex("01 00 80 04 00 88 05 00 05 00 00 00 | 05 00 00 0A | 17 70 00 00 | 0C 01 00 00 |"
                                   "00 00 00 00 | 00 00 00 64 | 00 00 12 34"),
                               Text("2024-05-12/F083000011.asf", 100)});
    ASSERT_EQ(expected.size(), 136u);
    EXPECT_BYTES(expected, EncodeStartFile(0x8004, kMasterPlayback, kSubStartPlayback, "10.0.0.5", 6000, 1, 0x1234,
                                           "2024-05-12/F083000011.asf"));
    Command c;
    ASSERT_TRUE(ParseCommand(expected.data(), expected.size(), c));
    EXPECT_EQ(c.name, "2024-05-12/F083000011.asf");
    EXPECT_EQ(c.offset, 0x1234u);
    EXPECT_EQ(c.channel, 1);
}

TEST(Golden, StartDownloadCarriesTheResumeOffset)
{
    // Offset 0x10000 goes out as 00 01 00 00, with kMaster value 06 and sub command 08.
    const auto expected = Cat({Hex("01 00 80 05 00 88 06 00 08 00 00 00 | 01 00 00 7F | 17 70 00 00 | 0C 03 00 00 |"
                                   "00 00 00 00 | 00 00 00 64 | 00 01 00 00"),
                               Text("F083000041.asf", 100)});
    EXPECT_BYTES(expected, EncodeStartFile(0x8005, kMasterDownload, kSubStartDownload, "127.0.0.1", 6000, 3, 0x10000,
                                           "F083000041.asf"));
}

// The size is 12 + 12 + 100 = 124 = 0x7C. The channel at byte 12 is little-endian, while the name
// length 14 at bytes 16-17 is big-endian.
TEST(Golden, StopPlaybackAndDownload)
{
    // 12: channel; 16: name length; 24: name (100)
    const auto playback = Cat({Hex("01 00 80 06 00 7C 05 00 06 00 00 00 | 02 00 00 00 | 00 0E 00 00 | 00 00 00 00"),
                               Text("F083000031.asf", 100)});
    ASSERT_EQ(playback.size(), 124u);
    EXPECT_BYTES(playback, EncodeStopFile(0x8006, kMasterPlayback, kSubStopPlayback, 2, "F083000031.asf"));
    const auto download = Cat({Hex("01 00 80 07 00 7C 06 00 09 00 00 00 | 00 00 00 00 | 00 0E 00 00 | 00 00 00 00"),
                               Text("F083000011.asf", 100)});
    EXPECT_BYTES(download, EncodeStopFile(0x8007, kMasterDownload, kSubStopDownload, 0, "F083000011.asf"));
}

// The 150-character name is cut to 99. The name starts at byte 36, so byte 36 + 98 holds the last
// 'x' and byte 36 + 99 holds the terminator. The stop packet's length field reads 00 63, which is
// 99.
TEST(Golden, FileNamesAreCutTo99Characters)
{
    const std::string longName(150, 'x');
    const auto packet = EncodeStartFile(1, kMasterPlayback, kSubStartPlayback, "1.2.3.4", 1, 0, 0, longName);
    ASSERT_EQ(packet.size(), 136u);
    EXPECT_EQ(packet[36 + 98], 'x');
    EXPECT_EQ(packet[36 + 99], 0);
    const auto stop = EncodeStopFile(1, kMasterPlayback, kSubStopPlayback, 0, longName);
    EXPECT_EQ(stop[16], 0);
    EXPECT_EQ(stop[17], 99);
}

TEST(Golden, ControlCommandWordOrders)
{
    // word 0 not sent; 12: 16; 16: word 1 big-endian; 20, 24: words 2 and 3 as they are (little-endian here)
    ControlParams params{{0xAAAAAAAA, 0x01020304, 0x05060708, 0x0A0B0C0D}};
    // Bytes 12-15 hold 16 big-endian, and the kMaster value is 07.
    EXPECT_BYTES(Hex("01 00 80 08 00 1C 07 00 70 00 00 00 | 00 00 00 10 | 01 02 03 04 | 08 07 06 05 | 0D 0C 0B 0A"),
                 EncodeControl(0x8008, 1, params));
    // Command 1 gives sub byte 0x70, while command 14 gives 0x7D.
    EXPECT_EQ(EncodeControl(1, 14, params)[8], 0x7D);
}

TEST(Golden, MediaChunkHeader)
{
    const uint8_t video[] = {'A', 'B', 'C', 'D'};
    // The length counts the 8-byte time stamp plus the payload: 8 + 4 = 12 = 0x0C. The stamp
    // 0x0102030405 fills 8 bytes big-endian.
    EXPECT_BYTES(Hex("30 30 64 63 | 00 00 00 0C | 00 00 00 01 02 03 04 05 | 41 42 43 44"),
                 EncodeMediaChunk(QL_TAG_VIDEO_KEY, 0x0102030405ull, video, sizeof video));
    const uint8_t audio[] = {1, 2, 3};
    // An audio chunk has no time stamp, so its length is just the 3 payload bytes.
    EXPECT_BYTES(Hex("30 31 77 62 | 00 00 00 03 | 01 02 03"), EncodeMediaChunk(QL_TAG_AUDIO, 99, audio, sizeof audio));
}

TEST(Golden, SaveHeader)
{
    // Each time is six bytes, with the year written as year - 2000: 2024 gives 0x18, and 8:30:15
    // gives 08 1E 0F.
    const SaveHeader h = EncodeSaveHeader(SaveTime{2024, 5, 12, 8, 30, 15}, SaveTime{2024, 5, 12, 9, 0, 0});
    std::vector<uint8_t> expected(512, 0);
    const auto fields = Cat({Hex("18 05 0C 08 1E 0F | 18 05 0C 09 00 00")});
    std::copy(fields.begin(), fields.end(), expected.begin() + 37);
    // The rest of the 512 bytes are zero apart from this pair and the text at byte 80.
    expected[76] = 0x00;
    expected[77] = 0x44;
    const std::string model = "KQXWQ0007_1_";
    std::copy(model.begin(), model.end(), expected.begin() + 80);
    EXPECT_BYTES(expected, h);
}

TEST(Golden, ReturnCodeAndRecordList)
{
    const auto code = Hex("01 00 80 01 00 10 03 00 01 00 00 00 | C0 00 03 03");
    // The code at bytes 12-15 is read big-endian.
    EXPECT_EQ(ResponseCode(code.data(), code.size()), 0xC0000303u);
    // Sequence 0x8001, 3 at byte 6 and 1 at byte 8 rebuild the same packet.
    EXPECT_BYTES(code, EncodeReturnCode(0x8001, 3, 1, 0xC0000303));

    // 16: count; 20: records of 108 bytes (u32 name length, 100-byte name, u32 size)
    const auto list = Cat({Hex("01 00 80 09 00 EC 04 00 04 00 00 00 | 00 00 00 00 | 00 00 00 02"),
                           Hex("00 00 00 0E"), Text("F083000011.asf", 100), Hex("00 10 00 00"),
                           Hex("00 00 00 05"), Text("F0900", 100), Hex("00 00 01 00")});
    // The header length 0xEC = 236 equals this total. Sizes 0x100000 and 256 go out big-endian.
    ASSERT_EQ(list.size(), 20u + 2 * 108u);
    const auto records = ParseRecordList(list.data(), list.size());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "F083000011.asf");
    EXPECT_EQ(records[0].size, 0x100000u);
    EXPECT_EQ(records[1].name, "F0900");
    EXPECT_EQ(records[1].size, 256u);
    EXPECT_BYTES(list, EncodeRecordList(0x8009, {{"F083000011.asf", 0x100000}, {"F0900", 256}}));
}

TEST(Golden, StatusPackets)
{
    // 'b' alarm, word 3 at 16
    const auto alarm = Cat({Hex("01 00 00 01 00 2C 02 00 62 00 00 00 | 50 51 52 53 | 00 03"), std::vector<uint8_t>(26, 0)});
    StatusPacket s;
    ASSERT_TRUE(ParseStatus(alarm.data(), alarm.size(), s));
    EXPECT_EQ(s.letter, 'b');
    EXPECT_EQ(s.alarmWord, 3);
    uint8_t letters[4];
    std::memcpy(letters, &s.value, 4);
    EXPECT_EQ(letters[0], 'P'); // byte i is channel i's letter
    EXPECT_EQ(letters[3], 'S');
    EXPECT_BYTES(alarm, EncodeStatus(1, 'b', s.value, 3, "", 0, nullptr, 0));

    // 'a' decoder listen port at 18
    const auto port = Cat({Hex("01 00 00 02 00 2C 02 00 61 00 00 00 | 00 00 00 00 | 00 00 | 1F 90"),
                           std::vector<uint8_t>(24, 0)});
    // Bytes 18-19 hold 1F 90, which is 8080.
    ASSERT_TRUE(ParseStatus(port.data(), port.size(), s));
    EXPECT_EQ(s.decoderPort, 8080);

    // side data flag at 40, data from 44
    auto side = Cat({Hex("01 00 00 03 00 30 02 00 54 00 00 00"), std::vector<uint8_t>(28, 0), Hex("01 00 00 00 | DE AD BE EF")});
    ASSERT_TRUE(ParseStatus(side.data(), side.size(), s));
    ASSERT_EQ(s.sideDataSize, 4u);
    EXPECT_EQ(s.sideData[0], 0xDE);
}

TEST(Golden, SequenceNumbersWrapPast0xFFFE)
{
    // Sequences run from 0x8000 to 0xFFFE and then wrap to 0x8000.
    SetNextSequence(0xFFFE);
    EXPECT_EQ(NextSequence(), 0xFFFE);
    EXPECT_EQ(NextSequence(), 0x8000);
    EXPECT_EQ(NextSequence(), 0x8001);
    SetNextSequence(0xFFFF); // never sent
    EXPECT_EQ(NextSequence(), 0x8000);
}

// A zero length argument is stored as 0x0C, the 12-byte header alone.
TEST(Golden, HeaderLengthZeroIsWrittenAsTwelve)
{
    uint8_t h[12];
    WriteHeader(h, 0x8000, 0, 2, 'P');
    EXPECT_BYTES(Hex("01 00 80 00 00 0C 02 00 50 00 00 00"), std::vector<uint8_t>(h, h + 12));
}
