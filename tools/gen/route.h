// A drive along a city route for the side-data stream: the vehicle starts, drives
// a block, signals, brakes and turns, four times a lap, and comes back to where it
// started, so the state at any time is found from the time within the lap.
#ifndef ORX_GEN_ROUTE_H
#define ORX_GEN_ROUTE_H

#include "vehicle/vehicle_record.h"

namespace recgen {

struct VehicleState {
    double latitude = 0, longitude = 0; // degrees
    double speedKmh = 0;
    double courseDegrees = 0;   // 0 north, clockwise
    double accelerationMs2 = 0; // along the course
    double yawRateDegS = 0;     // positive clockwise
    bool braking = false;
    int turnSignal = vehicle::kTurnNone;
};

// Seconds of one lap of the route.
double RouteLapSeconds();
// The vehicle at a time in seconds from the start of the drive.
VehicleState RouteStateAt(double seconds);
// Metres driven from the start of the drive to that time (the lanes' marks in
// the pictures move by it).
double RouteDistanceAt(double seconds);
// The side-data record for that state (all four blocks).
vehicle::VehicleRecord VehicleRecordFor(const VehicleState &state);

} // namespace recgen

#endif
