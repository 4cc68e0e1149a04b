// VehicleRecord packing and parsing.
#include "vehicle/vehicle_record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vehicle;

// Every block is filled, with a negative longitude and a speed of 6000 hundredths of km/h (60
// km/h), to exercise the sign handling and the upper values.
VehicleRecord fullRecord()
{
    VehicleRecord r;
    r.flags = kFlagGSensor | kFlagGyro | kFlagSignal | kFlagGps;
    r.gsensor = {-100, 200, 1000, 1000};
    r.gyro = {-40, 1};
    r.signals = {1, kTurnHazard};
    r.gps.fix = 'A';
    r.gps.speed = 6000;
    r.gps.course = 35999;
    SetGpsPosition(&r.gps, 22.5431, -114.0579);
    return r;
}

// The asserts fix the layout: a 12-byte header with the total length at byte 2, the G-sensor at
// 12, the gyro at 20, the signals at 24 and GPS at 36, with 16-bit values stored little-endian.
TEST(VehicleRecordBytes, LayoutOfAFullRecord)
{
    const VehicleRecord r = fullRecord();
    uint8_t b[kMaxRecordSize];
    ASSERT_EQ(PackVehicleRecord(r, b, sizeof b), 60u);
    EXPECT_EQ(b[0], 0x0F);
    EXPECT_EQ(b[2], 60);
    EXPECT_EQ(static_cast<int16_t>(b[12] | b[13] << 8), -100);  // G-sensor X
    EXPECT_EQ(static_cast<int16_t>(b[18] | b[19] << 8), 1000);  // scale
    EXPECT_EQ(static_cast<int16_t>(b[20] | b[21] << 8), -40);   // gyro
    EXPECT_EQ(b[24 + 1], 1);                                     // brake
    EXPECT_EQ(b[24 + 2], 3);                                     // turn
    EXPECT_EQ(b[36], 'A');                                       // fix
    EXPECT_EQ(b[36 + 2] | b[36 + 3] << 8, 6000);                 // speed
    EXPECT_EQ(b[36 + 4], 22);                                    // latitude degrees
    EXPECT_EQ(b[36 + 6], 114);                                   // longitude degrees
    EXPECT_EQ(b[36 + 16] | b[36 + 17] << 8, 35999);              // course
    // The hemisphere letters come from the signs of the coordinates: a positive latitude gives N
    // and a negative longitude gives W.
    EXPECT_EQ(b[36 + 18], 'N');
    EXPECT_EQ(b[36 + 19], 'W');

    VehicleRecord back;
    ASSERT_TRUE(ParseVehicleRecord(b, 60, &back));
    EXPECT_EQ(back.flags, 0x0F);
    EXPECT_EQ(back.gsensor.z, 1000);
    EXPECT_EQ(back.signals.turn, kTurnHazard);
    EXPECT_NEAR(GpsLatitude(back.gps), 22.5431, 1e-7);
    EXPECT_NEAR(GpsLongitude(back.gps), -114.0579, 1e-7);
}

// Missing blocks take no space, so signals start at 12 and GPS at 24, for 48 bytes in all. A
// 47-byte buffer packs nothing and returns 0.
TEST(VehicleRecordBytes, BlocksFollowInFlagOrder)
{
    VehicleRecord r;
    r.flags = kFlagSignal | kFlagGps;
    r.signals.turn = kTurnLeft;
    r.gps.fix = 'A';
    uint8_t b[kMaxRecordSize];
    ASSERT_EQ(PackVehicleRecord(r, b, sizeof b), 48u);
    EXPECT_EQ(b[12 + 2], 1);
    EXPECT_EQ(b[24], 'A');
    EXPECT_EQ(PackVehicleRecord(r, b, 47), 0u);
}

// Parsing keeps only the blocks that fit in the given length: 30 bytes covers the G-sensor and the
// gyro (up to byte 24) but not the signals (24 to 36), and 12 bytes leaves just the header with no
// flags.
TEST(VehicleRecordBytes, ShortRecordsLoseTheirMissingBlocks)
{
    const VehicleRecord r = fullRecord();
    uint8_t b[kMaxRecordSize];
    PackVehicleRecord(r, b, sizeof b);
    VehicleRecord back;
    ASSERT_TRUE(ParseVehicleRecord(b, 30, &back));
    EXPECT_EQ(back.flags, kFlagGSensor | kFlagGyro);
    EXPECT_EQ(back.gyro.value, -40);
    ASSERT_TRUE(ParseVehicleRecord(b, 12, &back));
    EXPECT_EQ(back.flags, 0);
    EXPECT_FALSE(ParseVehicleRecord(b, 11, &back));
    EXPECT_FALSE(ParseVehicleRecord(nullptr, 60, &back));
    // A stored length of 11, shorter than the 12-byte header, is refused even though 60 bytes are
    // available.
    b[2] = 11;
    b[3] = 0;
    EXPECT_FALSE(ParseVehicleRecord(b, 60, &back));
}

} // namespace
