/*
 * Models a repeating drive of eight equal legs, the first four turning right and the last four
 * turning left. phaseAt gives the speed, acceleration, yaw rate and lamp states at a time within a
 * leg. legDistance integrates that speed in closed form. RouteStateAt integrates position and
 * course step by step from the start of the lap, and VehicleRecordFor converts a state into record
 * units.
 */
#include "gen/route.h"

#include <algorithm>
#include <cmath>

namespace recgen {
namespace {

constexpr double kStartLatitude = 22.5431;
constexpr double kStartLongitude = 114.0579;
constexpr double kCruiseKmh = 54.0;
// One leg: accelerate, cruise, brake to a stop, turn 90 degrees while pulling away.
constexpr double kAccelerate = 8.0, kCruise = 30.0, kBrake = 6.0, kStop = 4.0, kTurn = 6.0;
// 8 + 30 + 6 + 4 + 6 = 54 s, so a lap is 432 s.
constexpr double kLeg = kAccelerate + kCruise + kBrake + kStop + kTurn;
constexpr double kSignalBefore = 5.0; // the turn signal is on this long before the turn
constexpr double kStep = 0.05;        // integration step in seconds
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;

struct LegPhase {
    double speedKmh, accelerationMs2, yawRateDegS;
    bool braking;
    bool signalling;
};

LegPhase phaseAt(double t) // t: seconds into the leg
{
    const double cruise = kCruiseKmh / 3.6;
    // 54 km/h is 15 m/s, so the acceleration is 15 / 8 = 1.875 m/s2.
    if (t < kAccelerate) return {kCruiseKmh * t / kAccelerate, cruise / kAccelerate, 0, false, false};
    t -= kAccelerate;
    // The signal comes on in the last 5 s of cruising and stays on through braking, the stop and
    // the turn.
    if (t < kCruise) return {kCruiseKmh, 0, 0, false, t > kCruise - kSignalBefore};
    t -= kCruise;
    if (t < kBrake) return {kCruiseKmh * (1 - t / kBrake), -cruise / kBrake, 0, true, true};
    t -= kBrake;
    if (t < kStop) return {0, 0, 0, true, true};
    t -= kStop;
    // pull away through the corner at walking pace
    return {10.0, 0, 90.0 / kTurn, false, true};
}

// Metres driven from the start of a leg to t seconds into it, by the phases of phaseAt.
double legDistance(double t)
{
    const double cruise = kCruiseKmh / 3.6;
    double d = 0;
    const double accelerate = std::min(t, kAccelerate);
    d += 0.5 * cruise / kAccelerate * accelerate * accelerate;
    if ((t -= kAccelerate) <= 0) return d;
    d += cruise * std::min(t, kCruise);
    if ((t -= kCruise) <= 0) return d;
    const double brake = std::min(t, kBrake);
    d += cruise * brake - 0.5 * cruise / kBrake * brake * brake;
    if ((t -= kBrake) <= 0) return d;
    if ((t -= kStop) <= 0) return d;
    // A full leg is 60 + 450 + 45 + 0 + 16.7, about 571.7 m.
    return d + 10.0 / 3.6 * std::min(t, kTurn);
}

} // namespace

double RouteDistanceAt(double seconds)
{
    const double lap = RouteLapSeconds();
    const double laps = std::floor(seconds / lap);
    const double t = seconds - laps * lap;
    const double legs = std::floor(t / kLeg);
    // Example: 500 s is 1 lap and 68 s, which is one whole leg and 14 s into the next. That gives
    // (8 + 1) full legs plus 60 + 15 * 6 = 150 m.
    return (laps * 8 + legs) * legDistance(kLeg) + legDistance(t - legs * kLeg);
}

double RouteLapSeconds() { return 8 * kLeg; } // four right turns, then four left turns

VehicleState RouteStateAt(double seconds)
{
    const double lap = RouteLapSeconds();
    double t = std::fmod(seconds, lap);
    if (t < 0) t += lap;
    VehicleState s;
    s.latitude = kStartLatitude;
    s.longitude = kStartLongitude;
    double course = 0;
    // Integrate the position from the start of the lap; the lap closes on itself.
    for (double at = 0; at < t; at += kStep) {
        const double dt = std::min(kStep, t - at);
        const int leg = static_cast<int>(at / kLeg);
        const double direction = leg < 4 ? 1.0 : -1.0;
        const LegPhase p = phaseAt(std::fmod(at, kLeg));
        const double v = p.speedKmh / 3.6;
        const double rad = course * kPi / 180.0;
        s.latitude += v * std::cos(rad) * dt / kMetresPerDegree;
        s.longitude += v * std::sin(rad) * dt / (kMetresPerDegree * std::cos(s.latitude * kPi / 180.0));
        course += direction * p.yawRateDegS * dt;
    }
    const int leg = static_cast<int>(t / kLeg);
    const double direction = leg < 4 ? 1.0 : -1.0;
    // The reported speed, acceleration, yaw and lamps come from the phase at t itself, not from
    // the last integration step.
    const LegPhase p = phaseAt(std::fmod(t, kLeg));
    s.speedKmh = p.speedKmh;
    s.accelerationMs2 = p.accelerationMs2;
    s.yawRateDegS = direction * p.yawRateDegS;
    s.braking = p.braking;
    s.turnSignal = p.signalling ? (direction > 0 ? vehicle::kTurnRight : vehicle::kTurnLeft) : vehicle::kTurnNone;
    course = std::fmod(course, 360.0);
    s.courseDegrees = course < 0 ? course + 360.0 : course;
    return s;
}

vehicle::VehicleRecord VehicleRecordFor(const VehicleState &s)
{
    using namespace vehicle;
    VehicleRecord r;
    r.flags = kFlagGSensor | kFlagGyro | kFlagSignal | kFlagGps;
    constexpr double kG = 9.80665;
    constexpr int16_t kScale = 1000; // units per g
    // Lateral acceleration is speed times yaw rate in radians. In the turn, 2.78 m/s * 0.262 rad/s
    // is about 0.73 m/s2, stored as 74 at 1000 units per g.
    const double lateral = s.speedKmh / 3.6 * s.yawRateDegS * kPi / 180.0;
    r.gsensor.x = static_cast<int16_t>(std::lround(lateral / kG * kScale));
    r.gsensor.y = static_cast<int16_t>(std::lround(s.accelerationMs2 / kG * kScale));
    r.gsensor.z = kScale;
    r.gsensor.scale = kScale;
    // 128 means no yaw, with 128 units per 80 degrees a second: 15 deg/s gives 152 and -15 gives
    // 104.
    r.gyro.value = static_cast<int16_t>(std::lround(128 + s.yawRateDegS * 128.0 / 80.0));
    r.gyro.valid = 1;
    r.signals.brake = s.braking ? 1 : 0;
    r.signals.turn = static_cast<uint8_t>(s.turnSignal);
    r.gps.fix = 'A';
    r.gps.speedUnit = 0;
    r.gps.speed = static_cast<uint16_t>(std::lround(s.speedKmh * 100));
    // The modulo turns a course that rounds up to 36000 into 0.
    r.gps.course = static_cast<uint16_t>(std::lround(s.courseDegrees * 100) % 36000);
    SetGpsPosition(&r.gps, s.latitude, s.longitude);
    return r;
}

} // namespace recgen
