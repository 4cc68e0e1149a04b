// The "index0.conf" byte layout.
#include "playback/IndexRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the bytes that PackIndexHeader and PackIndexRecord write for "index0.conf", then reads
// them back with ParseIndexRecord and checks IsLiveIndexRecord and IsIndexFileSize. Buffers are
// first filled with 0xEE, so each byte expected to be zero proves it was written. le32 reads four
// little-endian bytes, and the top byte is widened to uint32_t before its 24-bit shift because a
// promoted int could overflow there.
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

TEST(IndexRecordLayout, HeaderBytes)
{
    uint8_t h[kIndexHeaderSize];
    std::memset(h, 0xEE, sizeof h);
    PackIndexHeader(h);
    EXPECT_EQ(le32(h), 0x12345678u);
    EXPECT_EQ(h[32], 1);
    const uint8_t date[6] = {8, 1, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(h + 33, date, 6), 0);
    EXPECT_EQ(std::memcmp(h + 39, date, 6), 0);
    EXPECT_EQ(h[50], 0x10);
    EXPECT_EQ(h[51], 0x10);
    // Padding and unused header bytes, up to offset 99, come out zero.
    for (size_t i : {4u, 31u, 45u, 46u, 47u, 48u, 49u, 52u, 99u}) EXPECT_EQ(h[i], 0) << i;
}

TEST(IndexRecordLayout, RecordFieldsAtTheirOffsets)
{
    IndexRecord r;
    r.year = 2011, r.month = 5, r.day = 12, r.hour = 10, r.minute = 20, r.second = 30, r.length = 300;
    r.kind = 7;
    r.path = "/sd/2011-05-12/F10203000c1x07x.asf";
    r.name = "F10203000c1x07x.asf";
    uint8_t b[kIndexRecordSize];
    std::memset(b, 0xEE, sizeof b);
    PackIndexRecord(r, b);
    // The record magic is at offset 0 and the status byte at 4, followed by seven little-endian
    // 32-bit fields at 5 to 32 (the last is length), then kind at 33.
    EXPECT_EQ(le32(b), 0x87654321u);
    EXPECT_EQ(b[4], 0);
    EXPECT_EQ(le32(b + 5), 2011u);
    EXPECT_EQ(le32(b + 9), 5u);
    EXPECT_EQ(le32(b + 13), 12u);
    EXPECT_EQ(le32(b + 17), 10u);
    EXPECT_EQ(le32(b + 21), 20u);
    EXPECT_EQ(le32(b + 25), 30u);
    EXPECT_EQ(le32(b + 29), 300u);
    EXPECT_EQ(b[33], 7);
    EXPECT_STREQ(reinterpret_cast<const char *>(b + 34), r.path.c_str());
    // The path field spans bytes 34 to 293, and its last byte stays a terminator.
    EXPECT_EQ(b[34 + 259], 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(b + 294), r.name.c_str());
    EXPECT_EQ(b[317], 0);

    IndexRecord back;
    ASSERT_TRUE(ParseIndexRecord(b, sizeof b, &back));
    EXPECT_EQ(back.path, r.path);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.length, 300);
    EXPECT_EQ(back.kind, 7);
    EXPECT_TRUE(IsLiveIndexRecord(back));
}

TEST(IndexRecordLayout, BoundedStringsAndDeadRecords)
{
    IndexRecord r;
    r.path = std::string(400, 'p');
    r.name = std::string(40, 'n');
    uint8_t b[kIndexRecordSize];
    PackIndexRecord(r, b);
    IndexRecord back;
    ASSERT_TRUE(ParseIndexRecord(b, sizeof b, &back));
    // Longer strings are cut so that a terminator fits: 400 characters become 259, and 40 become
    // 23.
    EXPECT_EQ(back.path.size(), 259u);
    EXPECT_EQ(back.name.size(), 23u);
    // a record with no terminators at all is still read within its fields
    std::memset(b + 34, 'q', kIndexRecordSize - 34);
    ASSERT_TRUE(ParseIndexRecord(b, sizeof b, &back));
    // With no terminator, reading stops at each field's end (260 and 24 characters), so the path
    // never runs on into the name.
    EXPECT_EQ(back.path.size(), 260u);
    EXPECT_EQ(back.name.size(), 24u);
    EXPECT_FALSE(ParseIndexRecord(b, kIndexRecordSize - 1, &back));
    back.status = 'Z';
    EXPECT_FALSE(IsLiveIndexRecord(back));
    back.status = 0;
    back.magic = 0x87654320;
    EXPECT_FALSE(IsLiveIndexRecord(back));
}

TEST(IndexRecordLayout, FileSizes)
{
    EXPECT_TRUE(IsIndexFileSize(100));
    // 100 + 318 * 7 = 2326 is a header plus seven whole records, and one byte more is refused.
    EXPECT_TRUE(IsIndexFileSize(100 + 318 * 7));
    EXPECT_FALSE(IsIndexFileSize(100 + 318 * 7 + 1));
    EXPECT_FALSE(IsIndexFileSize(99));
    EXPECT_FALSE(IsIndexFileSize(0));
}

} // namespace
