// The drive of the side-data stream.
#include "gen/route.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace recgen;

TEST(Route, LapClosesOnItself)
{
    // A lap sampled 0.01 s before its end must be back within 2e-5 degrees of its start.
    const VehicleState start = RouteStateAt(0);
    const VehicleState end = RouteStateAt(RouteLapSeconds() - 0.01);
    EXPECT_NEAR(end.latitude, start.latitude, 2e-5);
    EXPECT_NEAR(end.longitude, start.longitude, 2e-5);
    // the vehicle does move in between (more than 300 m away at the far corner)
    double farthest = 0;
    for (double t = 0; t < RouteLapSeconds(); t += 5) {
        const VehicleState s = RouteStateAt(t);
        // The distance is in degrees, taken as straight latitude and longitude differences;
        // multiplying by 111320 metres per degree below turns it into metres.
        farthest = std::max(farthest, std::hypot(s.latitude - start.latitude, s.longitude - start.longitude));
        EXPECT_GE(s.courseDegrees, 0);
        EXPECT_LT(s.courseDegrees, 360);
        EXPECT_GE(s.speedKmh, 0);
        EXPECT_LE(s.speedKmh, 60);
    }
    EXPECT_GT(farthest * 111320, 300);
    // periodic
    EXPECT_DOUBLE_EQ(RouteStateAt(12.5).latitude, RouteStateAt(12.5 + 3 * RouteLapSeconds()).latitude);
}

// The distance driven grows by the speed the side data records.
TEST(Route, DistanceFollowsTheSpeed)
{
    // The distance starts at zero and never drops, sampled every 0.7 s over two laps.
    EXPECT_DOUBLE_EQ(RouteDistanceAt(0), 0);
    double previous = 0;
    for (double t = 0.1; t < 2 * RouteLapSeconds(); t += 0.7) {
        const double d = RouteDistanceAt(t);
        EXPECT_GE(d, previous) << t;
        previous = d;
        const double step = 0.01;
        // Samples where the speed moves more than 1 km/h within 0.01 s on either side are skipped,
        // because a central difference is not close to the speed there.
        if (std::fabs(RouteStateAt(t + step).speedKmh - RouteStateAt(t - step).speedKmh) > 1) continue; // pulling away
        // The central difference of the distance gives m/s, and times 3.6 gives km/h for the
        // comparison.
        const double speed = (RouteDistanceAt(t + step) - RouteDistanceAt(t - step)) / (2 * step) * 3.6;
        EXPECT_NEAR(speed, RouteStateAt(t).speedKmh, 1.0) << t;
    }
    // The distance adds up across laps: d(L + 5) = d(L) + d(5).
    EXPECT_NEAR(RouteDistanceAt(RouteLapSeconds() + 5), RouteDistanceAt(RouteLapSeconds()) + RouteDistanceAt(5), 1e-6);
}

// Slowing down must show braking, and turning right or left (positive or negative yaw rate) must
// show the signal for that side. Each kind of manoeuvre must also occur at least once in a lap.
TEST(Route, SignalsMatchTheManoeuvres)
{
    int braking = 0, right = 0, left = 0, turningRight = 0;
    for (double t = 0; t < RouteLapSeconds(); t += 0.2) {
        const VehicleState s = RouteStateAt(t);
        if (s.accelerationMs2 < 0) {
            EXPECT_TRUE(s.braking) << t;
        }
        if (s.braking) ++braking;
        if (s.turnSignal == vehicle::kTurnRight) ++right;
        if (s.turnSignal == vehicle::kTurnLeft) ++left;
        if (s.yawRateDegS > 0) {
            ++turningRight;
            EXPECT_EQ(s.turnSignal, vehicle::kTurnRight) << t;
        }
        if (s.yawRateDegS < 0) {
            EXPECT_EQ(s.turnSignal, vehicle::kTurnLeft) << t;
        }
    }
    EXPECT_GT(braking, 0);
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(turningRight, 0);
}

TEST(Route, RecordCarriesTheState)
{
    // The yaw rate is forced to 10 degrees/s on a straight stretch, so the record's gyro and
    // sideways g come only from that value.
    VehicleState s = RouteStateAt(20); // cruising north
    s.yawRateDegS = 10;
    const vehicle::VehicleRecord r = VehicleRecordFor(s);
    // 0x0F means all four blocks are present.
    EXPECT_EQ(r.flags, 0x0F);
    EXPECT_EQ(r.gps.fix, 'A');
    // Speed is stored in hundredths of km/h, rounded.
    EXPECT_EQ(r.gps.speed, static_cast<uint16_t>(std::lround(s.speedKmh * 100)));
    EXPECT_NEAR(vehicle::GpsLatitude(r.gps), s.latitude, 1e-7);
    EXPECT_NEAR(vehicle::GpsLongitude(r.gps), s.longitude, 1e-7);
    EXPECT_EQ(r.gsensor.z, r.gsensor.scale);         // one g down
    EXPECT_GT(r.gsensor.x, 0);                       // pushed sideways in the curve
    EXPECT_EQ(r.gyro.value, 128 + 16);               // 10 degrees/s
    EXPECT_EQ(r.gyro.valid, 1);
}

} // namespace
