// The vehicle-data panel's logic below the widgets: the side-data callback and
// its messages, the guarded record copy, graph samples, lamps, direction, speed
// and position texts.
#include "FrameRateHistory.h"
#include "SignalLamps.h"
#include "VehicleData.h"
#include "VehicleDataReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace orx::player;
using vehicle::VehicleRecord;

namespace {

// Collects every message id and graph sample the receiver posts. Each member takes the mutex, so
// Count can run while another thread is still posting.
struct RecordingSink : VehicleDataSink {
    std::mutex lock;
    std::vector<uint32_t> messages;
    std::vector<GraphSample> samples;
    void PostVehicleMessage(uint32_t m) override
    {
        std::lock_guard<std::mutex> g(lock);
        messages.push_back(m);
    }
    void PostGraphSample(const GraphSample &s) override
    {
        std::lock_guard<std::mutex> g(lock);
        samples.push_back(s);
    }
    // Tallies how often one message id was posted, under the same lock as the posting methods.
    size_t Count(uint32_t m)
    {
        std::lock_guard<std::mutex> g(lock);
        return size_t(std::count(messages.begin(), messages.end(), m));
    }
};

// Builds a record with all four blocks the tests use switched on (0x000F). The short-record test
// shows that G-sensor and gyro are the two low bits, and GPS is the bit that 0x0007 leaves out.
// Speed 6000 reads as 60.00 and course 9000 as direction 6 in the tests below.
VehicleRecord FullRecord()
{
    VehicleRecord r;
    r.flags = 0x000F;
    r.gsensor = {100, -100, 300, 100};
    r.gyro = {128, 1};
    r.signals = {1, 2};
    r.gps.fix = 'A';
    r.gps.speed = 6000;
    vehicle::SetGpsPosition(&r.gps, 39.9087, 116.3975);
    r.gps.course = 9000;
    return r;
}

// Packs into a buffer of the largest record size, then shrinks it to the byte count
// PackVehicleRecord returns, so callers can pass bytes.size() as the exact record length.
std::vector<uint8_t> Pack(const VehicleRecord &r)
{
    std::vector<uint8_t> bytes(vehicle::kMaxRecordSize);
    bytes.resize(vehicle::PackVehicleRecord(r, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

TEST(VehicleDataReceiver, AShortRecordKeepsOnlyTheBlocksItCovers)
{
    RecordingSink sink;
    VehicleDataReceiver receiver(sink);
    const std::vector<uint8_t> bytes = Pack(FullRecord());
    // Thirty bytes end just after the gyro block. The copy keeps only the blocks lying wholly
    // inside them and clears the flags of the rest, so 0x000F becomes 0x0003.
    ASSERT_TRUE(receiver.OnRecord(bytes.data(), 30));
    const VehicleRecord copy = receiver.Latest();
    EXPECT_EQ(copy.flags, 0x0003); // G-sensor (12..20) and gyro (20..24) kept
    EXPECT_EQ(copy.gsensor.z, 300);
    EXPECT_EQ(copy.gyro.valid, 1);
    // The signals block was cut off, so no signals message may be posted for this record.
    EXPECT_EQ(sink.Count(kMsgVehicleSignals), 0u);
    EXPECT_EQ(sink.samples.size(), 1u); // both graph blocks survived
}

TEST(VehicleDataReceiver, RejectedRecordsChangeNothing)
{
    RecordingSink sink;
    VehicleDataReceiver receiver(sink);
    std::vector<uint8_t> bytes = Pack(FullRecord());
    ASSERT_TRUE(receiver.OnRecord(bytes.data(), bytes.size()));
    // Each rejected call must leave the first, accepted record as Latest. Eleven bytes do not
    // reach the first block at offset 12, and a null pointer has nothing to read.
    EXPECT_FALSE(receiver.OnRecord(bytes.data(), 11));
    EXPECT_FALSE(receiver.OnRecord(nullptr, bytes.size()));
    // Bytes 2 and 3 hold the record's own length, here set to 11. Byte 12, the first G-sensor
    // byte, is changed so that an accepted record would show up in gsensor.x.
    bytes[2] = 11; // stored length below 12
    bytes[3] = 0;
    bytes[12] = 0x55;
    EXPECT_FALSE(receiver.OnRecord(bytes.data(), bytes.size()));
    EXPECT_EQ(receiver.Latest().gsensor.x, 100);
    EXPECT_FALSE(receiver.OnRecord(bytes.data(), 0));
    // The static callback takes the receiver as its user pointer; with a null one it returns
    // without touching anything.
    VehicleDataReceiver::Callback(nullptr, bytes.data(), uint32_t(bytes.size()), 0); // no user: ignored
}

TEST(VehicleDataReceiver, EverySignalRecordAndEveryFourthValidFix)
{
    RecordingSink sink;
    VehicleDataReceiver receiver(sink);
    VehicleRecord r = FullRecord();
    // 40 valid records, with invalid fixes and GPS-less records between them
    // that do not count.
    for (int i = 0; i < 40; ++i) {
        r.gps.fix = 'A';
        std::vector<uint8_t> b = Pack(r);
        VehicleDataReceiver::Callback(&receiver, b.data(), uint32_t(b.size()), 0);
        r.gps.fix = 'V';
        b = Pack(r);
        receiver.OnRecord(b.data(), b.size());
    }
    VehicleRecord noGps = FullRecord();
    noGps.flags = 0x0007;
    const std::vector<uint8_t> b = Pack(noGps);
    receiver.OnRecord(b.data(), b.size());
    EXPECT_EQ(sink.Count(kMsgVehiclePosition), 10u);
    EXPECT_EQ(sink.Count(kMsgVehicleSignals), 81u);
}

TEST(VehicleDataReceiver, AReaderNeverSeesATornRecord)
{
    RecordingSink sink;
    VehicleDataReceiver receiver(sink);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Each record carries its counter in every field; the writer goes on until
    // the reader has looked many times.
    std::thread writer([&] {
        for (int i = 1; i <= 20000 || reads < 5000; ++i) {
            VehicleRecord r;
            // Only the G-sensor and GPS blocks are set, and the 'V' fix keeps this writer from
            // posting position messages.
            r.flags = vehicle::kFlagGSensor | vehicle::kFlagGps;
            const auto v = int16_t(i % 30000);
            r.gsensor = {v, v, v, v};
            r.gps.fix = 'V';
            r.gps.speed = uint16_t(v);
            r.gps.latSeconds = r.gps.lonSeconds = uint32_t(v);
            r.gps.course = uint16_t(v);
            const std::vector<uint8_t> b = Pack(r);
            receiver.OnRecord(b.data(), b.size());
        }
        done = true;
    });
    bool torn = false;
    while (!done) {
        // Latest returns a copy taken under the receiver's guard. Comparing all its fields against
        // gsensor.x detects a record assembled from two writes.
        const VehicleRecord r = receiver.Latest();
        const int v = r.gsensor.x;
        torn |= r.gsensor.y != v || r.gsensor.z != v || r.gsensor.scale != v || r.gps.speed != v ||
                r.gps.latSeconds != uint32_t(v) || r.gps.lonSeconds != uint32_t(v) || r.gps.course != v;
        ++reads;
    }
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_GT(reads, 0);
}

TEST(GraphSample, Scaling)
{
    struct Case {
        int16_t x, scale, gyro;
        uint16_t gyroValid;
        uint8_t expectX, expectGyro;
    } cases[] = {
        {0, 100, 128, 1, 127, 127},     // zero g and gyro 128 on the zero line
        {300, 100, 0, 1, 254, 0},       // +3 g at the top; gyro raw 0 at the bottom
        {-300, 100, 256, 1, 0, 254},    // -3 g at the bottom; +80 degrees at the top
        {600, 100, 1000, 1, 254, 254},  // beyond the range: 254
        {-600, 100, -1000, 1, 0, 0},    // below it: 0
        {100, 100, 192, 1, 169, 190},   // 1 g: trunc(42.33 + 127); 40 degrees: trunc(63.5 + 127)
        {100, 0, 128, 1, 0, 127},       // scale 0: X, Y, Z at 0, the gyro drawn normally
        {100, 100, 200, 0, 169, 0},     // gyro not valid: 0
    };
    // Each case writes one value to X, Y and Z, so all three outputs must equal the same expected
    // number.
    for (const Case &c : cases) {
        VehicleRecord r;
        r.flags = vehicle::kFlagGSensor | vehicle::kFlagGyro;
        r.gsensor = {c.x, c.x, c.x, c.scale};
        r.gyro = {c.gyro, c.gyroValid};
        const auto s = GraphSampleFor(r);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->x, c.expectX) << c.x << "/" << c.scale;
        EXPECT_EQ(s->y, c.expectX);
        EXPECT_EQ(s->z, c.expectX);
        EXPECT_EQ(s->gyro, c.expectGyro) << c.gyro;
    }
    // A sample needs both the G-sensor and the gyro block. A record with G-sensor and GPS but no
    // gyro yields none.
    VehicleRecord onlyOne;
    onlyOne.flags = vehicle::kFlagGSensor | vehicle::kFlagGps;
    EXPECT_FALSE(GraphSampleFor(onlyOne));
}

TEST(FrameRateHistory, SamplesShiftInAtTheRightAndClearToTheZeroLine)
{
    FrameRateHistory h;
    EXPECT_EQ(h.Length(), 110);
    EXPECT_EQ(h.Mask(), 0xFu);
    // Adding 115 samples to a 110-wide history pushes out the first five. X then runs from 5 to
    // 114, and the gyro, written as i + 3, ends at 117.
    for (int i = 0; i < 115; ++i) h.Add({uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), uint8_t(i + 3)});
    EXPECT_EQ(h.Filled(), 110);
    EXPECT_EQ(h.Samples(FrameRateHistory::X).front(), 5);
    EXPECT_EQ(h.Samples(FrameRateHistory::X).back(), 114);
    EXPECT_EQ(h.Samples(FrameRateHistory::Gyro).back(), 117);
    // Mask bits: hiding Y and the gyro takes 0xF down to 0x5, and showing the gyro again gives
    // 0xD. So Y is 0x2 and the gyro 0x8.
    h.SetVisible(FrameRateHistory::Y, false);
    h.SetVisible(FrameRateHistory::Gyro, false);
    EXPECT_EQ(h.Mask(), 0x5u);
    h.SetVisible(FrameRateHistory::Gyro, true);
    EXPECT_EQ(h.Mask(), 0xDu);
    // Clear sets Filled back to 0 and refills every curve with 127, the zero line.
    h.Clear();
    EXPECT_EQ(h.Filled(), 0);
    for (int c = 0; c < FrameRateHistory::CurveCount; ++c)
        for (uint8_t v : h.Samples(FrameRateHistory::Curve(c))) EXPECT_EQ(v, 127);
}

TEST(VehicleData, DirectionIndex)
{
    // Courses are in hundredths of a degree. Sectors are 45 degrees wide, centred on multiples of
    // 45, and numbered against the course: 90 degrees gives 6, 180 gives 4 and 270 gives 2. The
    // edge at 2250 still counts as 0 while 2251 is 7, and 33750 is 0 while 33749 is 1. The value
    // 65535, past a full turn, gives 0.
    const std::pair<uint16_t, int> cases[] = {{0, 0},     {35999, 0}, {9000, 6},  {2250, 0}, {2251, 7}, {33750, 0},
                                              {33749, 1}, {18000, 4}, {27000, 2}, {4500, 7}, {65535, 0}};
    for (const auto &[course, index] : cases) EXPECT_EQ(DirectionIndex(course), index) << course;
}

TEST(VehicleData, SpeedInEitherUnit)
{
    vehicle::Gps gps;
    // Speed is stored in hundredths of the record's own unit, with speedUnit 0 for km/h and 1 for
    // mph. The second argument picks the shown unit, 1 for mph. With 1.609344 km per mile, 60 /
    // 1.609344 = 37.28 and 60 × 1.609344 = 96.56.
    gps.speed = 6000;
    gps.speedUnit = 0;
    EXPECT_EQ(SpeedText(gps, 1), "37.28"); // 60 km/h in mph
    EXPECT_EQ(SpeedText(gps, 0), "60.00");
    gps.speedUnit = 1;
    EXPECT_EQ(SpeedText(gps, 1), "60.00");
    EXPECT_EQ(SpeedText(gps, 0), "96.56"); // 60 mph in km/h
    EXPECT_EQ(SpeedText(gps, 2), "96.56"); // any other setting shows km/h
}

TEST(VehicleData, PositionTextsAndSigns)
{
    VehicleRecord r = FullRecord();
    // Seconds are in units of 1e-7 arc-second: 39 + 54/60 + 31.32/3600 = 39.9087, and 116 + 23/60
    // + 51/3600 = 116.3975.
    r.gps.latDegrees = 39, r.gps.latMinutes = 54, r.gps.latSeconds = 313200000; // 39 deg 54' 31.32"
    r.gps.lonDegrees = 116, r.gps.lonMinutes = 23, r.gps.lonSeconds = 510000000; // 116 deg 23' 51.0"
    VehicleState state;
    // An empty converter leaves the position unconverted, so state.lat is the decoded value
    // itself.
    ASSERT_EQ(UpdateVehicleState(r, 0, {}, state), PositionOutcome::Updated);
    // Seven exact decimals (a float would read 116.3974991).
    EXPECT_EQ(state.latText, "39.9087000");
    EXPECT_EQ(state.lonText, "116.3975000");
    EXPECT_EQ(state.speedText, "60.00");
    EXPECT_EQ(state.direction, 6);
    EXPECT_EQ(state.updates, 1u);
    EXPECT_DOUBLE_EQ(state.lat, 39.9087);

    // The letters W and S make the longitude and latitude negative; the text keeps seven decimals
    // after the sign.
    r.gps.eastWest = 'W';
    r.gps.northSouth = 'S';
    ASSERT_EQ(UpdateVehicleState(r, 0, {}, state), PositionOutcome::Updated);
    EXPECT_EQ(state.latText, "-39.9087000");
    EXPECT_EQ(state.lonText, "-116.3975000");

    // The converter sees the signed position: a western one is not moved as if
    // it lay in the offset area.
    std::vector<std::pair<double, double>> seen;
    // Records what it receives and shifts only positive longitudes by 0.5. A result of -116.3975
    // therefore proves the converter got the signed western value.
    auto convert = [&](double lon, double lat, double &outLon, double &outLat) {
        seen.push_back({lon, lat});
        outLon = lon + (lon > 0 ? 0.5 : 0.0);
        outLat = lat;
    };
    ASSERT_EQ(UpdateVehicleState(r, 0, convert, state), PositionOutcome::Updated);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_LT(seen[0].first, 0);
    EXPECT_EQ(state.lonText, "-116.3975000");
    r.gps.eastWest = 'E';
    UpdateVehicleState(r, 0, convert, state);
    EXPECT_EQ(state.lonText, "116.8975000");

    // Invalid fix: texts empty. Foreign hemisphere bytes or no GPS block: ignored.
    r.gps.fix = 'V';
    // Cleared empties the texts and sets valid to false. Ignored, for an unknown hemisphere byte
    // such as 'X' or for a record without the GPS bit (0x7), leaves the earlier state untouched.
    EXPECT_EQ(UpdateVehicleState(r, 0, {}, state), PositionOutcome::Cleared);
    EXPECT_TRUE(state.lonText.empty());
    EXPECT_FALSE(state.valid);
    r.gps.fix = 'A';
    r.gps.eastWest = 'X';
    state.lonText = "kept";
    EXPECT_EQ(UpdateVehicleState(r, 0, {}, state), PositionOutcome::Ignored);
    EXPECT_EQ(state.lonText, "kept");
    r.flags = 0x7;
    EXPECT_EQ(UpdateVehicleState(r, 0, {}, state), PositionOutcome::Ignored);
}

TEST(VehicleData, PositionIsTruncatedToTenMillionths)
{
    struct Case {
        uint8_t degrees, minutes;
        uint32_t seconds; // 1e-7 arc-seconds
        const char *text;
    };
    const Case cases[] = {
        {0, 0, 35999, "0.0000009"},        // 9.9997e-7 degree
        {0, 59, 0, "0.9833333"},
        {114, 3, 376200000, "114.0604500"}, // 3' 37.62": exactly 0.06045
        {179, 59, 599999999, "179.9999999"}, // 59.9999999"
    };
    // The text cuts digits instead of rounding. For example, 179° 59′ 59.9999999″ stays
    // 179.9999999 instead of becoming 180.0000000. RecordPosition's value agrees with GpsLongitude
    // to within 1e-7.
    for (const Case &c : cases) {
        vehicle::Gps gps;
        gps.northSouth = 'N', gps.eastWest = 'E';
        gps.lonDegrees = c.degrees, gps.lonMinutes = c.minutes, gps.lonSeconds = c.seconds;
        double lon = 0, lat = 0;
        ASSERT_TRUE(RecordPosition(gps, lon, lat));
        EXPECT_EQ(SignedCoordinateText('E', lon), c.text);
        EXPECT_NEAR(lon, vehicle::GpsLongitude(gps), 1e-7);
    }
    // The hemisphere letter alone sets the sign: 'S' prefixes a minus and 'N' adds nothing.
    EXPECT_EQ(SignedCoordinateText('S', 0.5), "-0.5000000");
    EXPECT_EQ(SignedCoordinateText('N', 5.25), "5.2500000");
}

TEST(SignalLamps, BrakeRecordsEvery500MsKeepTheLampLit)
{
    SignalLamps lamps;
    // A brake record arrives every 500 ms. Before the first one at t = 0 the lamp is not yet lit,
    // which the t == 0 exception allows. Each record pushes the lamp's deadline one second ahead,
    // so the 50 ms checks in between never see it out.
    for (int64_t t = 0; t <= 5000; t += 500) {
        EXPECT_TRUE(lamps.Lit(SignalLamps::Brake) || t == 0);
        lamps.OnSignals(1, 0, t);
        // Check every 50 ms up to the next record.
        for (int64_t u = t; u < t + 500; u += 50) {
            lamps.Advance(u);
            EXPECT_TRUE(lamps.Lit(SignalLamps::Brake)) << u;
        }
    }
    lamps.Advance(5999);
    EXPECT_TRUE(lamps.Lit(SignalLamps::Brake));
    // Advance returns true when a lamp changed. With every lamp out, NextDeadline is empty.
    EXPECT_TRUE(lamps.Advance(6000)); // one second after the last record
    EXPECT_FALSE(lamps.Lit(SignalLamps::Brake));
    EXPECT_FALSE(lamps.NextDeadline());
}

TEST(SignalLamps, TurnSignals)
{
    SignalLamps lamps;
    // Turn value 1 lights the left lamp, 2 the right and 3 both; a brake argument of 0 leaves the
    // brake lamp dark. Each lamp keeps its own one-second deadline: left from 0 ends at 1000,
    // right from 400 at 1400, and NextDeadline reports the earliest, 1000.
    lamps.OnSignals(0, 1, 0);
    EXPECT_TRUE(lamps.Lit(SignalLamps::Left));
    EXPECT_FALSE(lamps.Lit(SignalLamps::Right));
    EXPECT_FALSE(lamps.Lit(SignalLamps::Brake));
    lamps.OnSignals(0, 2, 400);
    EXPECT_TRUE(lamps.Lit(SignalLamps::Left));
    EXPECT_TRUE(lamps.Lit(SignalLamps::Right));
    EXPECT_EQ(*lamps.NextDeadline(), 1000);
    lamps.Advance(1000);
    EXPECT_FALSE(lamps.Lit(SignalLamps::Left));
    EXPECT_TRUE(lamps.Lit(SignalLamps::Right));
    lamps.OnSignals(0, 7, 1100); // other values leave the turn lamps alone
    // Value 7 did not renew the right lamp, so its deadline from 400 still expires at 1400.
    lamps.Advance(1400);
    EXPECT_FALSE(lamps.Lit(SignalLamps::Right));
    lamps.OnSignals(0, 3, 2000); // hazard: both, put out together by their own timer
    EXPECT_TRUE(lamps.Lit(SignalLamps::Left) && lamps.Lit(SignalLamps::Right));
    lamps.Advance(2999);
    EXPECT_TRUE(lamps.Lit(SignalLamps::Left) && lamps.Lit(SignalLamps::Right));
    lamps.Advance(3000);
    EXPECT_FALSE(lamps.Lit(SignalLamps::Left) || lamps.Lit(SignalLamps::Right));
    lamps.OnSignals(1, 3, 4000);
    // Reset puts out every lamp and drops all deadlines, even right after a record that lit them.
    lamps.Reset();
    EXPECT_FALSE(lamps.Lit(SignalLamps::Brake) || lamps.Lit(SignalLamps::Left));
    EXPECT_FALSE(lamps.NextDeadline());
}
