// The values the vehicle-data panel derives from a side-data record: graph
// samples, the direction index, the speed and position texts. Pure functions.
#pragma once

#include "vehicle/vehicle_record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orx::player {

// One graph sample per curve: 0..255, 127 is the zero line.
struct GraphSample {
    uint8_t x = 0, y = 0, z = 0, gyro = 0;
};

// The sample of a record carrying both the G-sensor and the gyro block; nothing
// otherwise. Values that are not valid (scale 0, gyro flag 0) are 0.
std::optional<GraphSample> GraphSampleFor(const vehicle::VehicleRecord &record);

// The signal block's bytes, for code that sees Qt's "signals" keyword macro.
uint8_t BrakeOf(const vehicle::VehicleRecord &record);
uint8_t TurnOf(const vehicle::VehicleRecord &record);
void SetSignals(vehicle::VehicleRecord &record, uint8_t brake, uint8_t turn);

// 0..7 in 45-degree steps counted against the course's sense, 0 around north.
int DirectionIndex(uint16_t course);

// The record's speed in the unit shown: km/h unless `speedUnit` is 1 (mph).
double SpeedValue(const vehicle::Gps &gps, int speedUnit);
std::string SpeedText(const vehicle::Gps &gps, int speedUnit); // "%.2f"

// The position of the GPS block in degrees as magnitudes, truncated to 1e-7
// degree; false unless the hemisphere bytes are N/S and E/W. Double precision:
// a float keeps a longitude above 100 degrees only to about 4e-6 degree, less
// than the seven decimals shown and drawn.
bool RecordPosition(const vehicle::Gps &gps, double &lon, double &lat);

// "%c%3.7f" of the letter and the magnitude, then the letter turned into a sign
// ("W"/"S" become "-", "E"/"N" go away).
std::string SignedCoordinateText(char letter, double magnitude);

// Map conversion of a signed position (degrees, east and north positive).
using PositionConverter = std::function<void(double lon, double lat, double &outLon, double &outLat)>;

// What the panel shows and the map reads: the last position handed on.
struct VehicleState {
    bool valid = false;        // a position is shown
    double lon = 0, lat = 0;   // converted, signed degrees
    std::string lonText, latText; // as shown, signed ("116.3912345", "-33.8567890")
    std::string speedText;
    double speed = 0;          // in the unit shown
    int direction = 0;         // DirectionIndex of the course
    uint64_t updates = 0;      // positions handed on so far
};

enum class PositionOutcome { Ignored, Cleared, Updated };

// Applies the latest record to `state`: Ignored without a GPS block or with
// foreign hemisphere bytes; Cleared when the fix is not valid (texts empty);
// Updated otherwise. `convert` may be empty (positions as recorded).
PositionOutcome UpdateVehicleState(const vehicle::VehicleRecord &record, int speedUnit,
                                   const PositionConverter &convert, VehicleState &state);

} // namespace orx::player
