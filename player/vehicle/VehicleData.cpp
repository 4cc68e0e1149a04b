/*
 * Derives what the vehicle panel shows from a parsed record: graph bytes from the G-sensor and
 * gyro blocks, a compass index, speed in the chosen unit, and signed position texts.
 * UpdateVehicleState chains the GPS helpers, runs the optional map converter and writes the
 * results into the caller's VehicleState.
 */
#include "VehicleData.h"

#include <cmath>
#include <cstdio>

namespace orx::player {
namespace {

uint8_t ClampSample(double value)
{
    // Above 255 gives 254 and below 0 gives 0; anything from 0 to 255 inclusive is truncated by
    // the cast.
    if (value > 255) return 254;
    if (value < 0) return 0;
    return static_cast<uint8_t>(value);
}

// Minutes and seconds (in 1e-7 arc-seconds) become whole 1e-7 degrees,
// truncated; counted in integers so an exact value never loses its last step.
double JoinDegrees(uint8_t degrees, uint8_t minutes, uint32_t seconds)
{
    // Counted in 64 bits because 255 minutes times 600000000 exceeds 32 bits; minutes 30 and
    // seconds 0 give 18000000000 / 3600 = 5000000, so 0.5 degree is added.
    const uint64_t tenMillionths = (uint64_t(minutes) * 600000000u + seconds) / 3600u;
    return degrees + double(tenMillionths) / 1e7;
}

} // namespace

std::optional<GraphSample> GraphSampleFor(const vehicle::VehicleRecord &r)
{
    if (!(r.flags & vehicle::kFlagGSensor) || !(r.flags & vehicle::kFlagGyro)) return std::nullopt;
    GraphSample s;
    if (r.gsensor.scale != 0) {
        // Spans plus or minus three scale units around 127: v equal to scale gives 127 / 3 + 127 =
        // 169.33, truncated to 169, and v equal to -3 times scale gives 0.
        auto scaled = [&](int16_t v) { return ClampSample(std::trunc(double(v) / r.gsensor.scale * 127.0 / 3.0 + 127.0)); };
        s.x = scaled(r.gsensor.x);
        s.y = scaled(r.gsensor.y);
        s.z = scaled(r.gsensor.z);
    }
    if (r.gyro.valid != 0)
        s.gyro = ClampSample(std::trunc((r.gyro.value - 128) * 80.0 / 128.0 * 127.0 / 80.0 + 127.0));
    return s;
}

uint8_t BrakeOf(const vehicle::VehicleRecord &record) { return record.signals.brake; }
uint8_t TurnOf(const vehicle::VehicleRecord &record) { return record.signals.turn; }
void SetSignals(vehicle::VehicleRecord &record, uint8_t brake, uint8_t turn) { record.signals = {brake, turn}; }

int DirectionIndex(uint16_t course)
{
    // Course 9000 gives g = 27000 and index (27000 + 2250) / 4500 = 6; course 0 gives g = 36000,
    // which the north window folds to 0.
    int g = 36000 - int(course);
    if (g > 33750 || g <= 2250) g = 0;
    // Course 22.50 degrees gives g = 33750, one step past the last index: it is
    // the boundary with north and counts as north.
    return (g + 2250) / 4500 % 8;
}

double SpeedValue(const vehicle::Gps &gps, int speedUnit)
{
    double speed = gps.speed / 100.0;
    const bool recordInMph = gps.speedUnit != 0;
    // Speed is stored in hundredths; it is converted only when the record's unit differs from the
    // one shown.
    if (speedUnit == 1 && !recordInMph) speed *= 0.621371;
    if (speedUnit != 1 && recordInMph) speed *= 1.609344;
    return speed;
}

std::string SpeedText(const vehicle::Gps &gps, int speedUnit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", SpeedValue(gps, speedUnit));
    return text;
}

bool RecordPosition(const vehicle::Gps &gps, double &lon, double &lat)
{
    // On a foreign hemisphere byte lon and lat are left unwritten.
    if ((gps.eastWest != 'E' && gps.eastWest != 'W') || (gps.northSouth != 'N' && gps.northSouth != 'S')) return false;
    lon = JoinDegrees(gps.lonDegrees, gps.lonMinutes, gps.lonSeconds);
    lat = JoinDegrees(gps.latDegrees, gps.latMinutes, gps.latSeconds);
    return true;
}

std::string SignedCoordinateText(char letter, double magnitude)
{
    char text[48];
    std::snprintf(text, sizeof text, "%c%3.7f", letter, magnitude);
    std::string s(text);
    // 'W' with 116.3912345 prints W116.3912345 and becomes -116.3912345; 'E' prints E116.3912345
    // and becomes 116.3912345.
    if (s[0] == 'W' || s[0] == 'S')
        s[0] = '-';
    else if (s[0] == 'E' || s[0] == 'N')
        s.erase(0, 1);
    return s.substr(0, 19);
}

PositionOutcome UpdateVehicleState(const vehicle::VehicleRecord &r, int speedUnit, const PositionConverter &convert,
                                   VehicleState &state)
{
    if (!(r.flags & vehicle::kFlagGps)) return PositionOutcome::Ignored;
    // An invalid fix empties the texts and clears valid, but leaves lon, lat, speed, direction and
    // updates as they were.
    if (r.gps.fix != 'A') {
        state.valid = false;
        state.lonText.clear();
        state.latText.clear();
        return PositionOutcome::Cleared;
    }
    double lon = 0, lat = 0;
    if (!RecordPosition(r.gps, lon, lat)) return PositionOutcome::Ignored;
    // Converted with its sign, so a western or southern position is never taken
    // for one inside the offset area; shown as letter and magnitude.
    if (r.gps.eastWest == 'W') lon = -lon;
    if (r.gps.northSouth == 'S') lat = -lat;
    double outLon = lon, outLat = lat;
    if (convert) convert(lon, lat, outLon, outLat);
    // A converter that yields NaN or infinity in either output falls back to the unconverted
    // signed position.
    if (!std::isfinite(outLon) || !std::isfinite(outLat)) outLon = lon, outLat = lat;
    state.valid = true;
    state.lon = outLon;
    state.lat = outLat;
    state.lonText = SignedCoordinateText(outLon < 0 ? 'W' : 'E', std::fabs(outLon));
    state.latText = SignedCoordinateText(outLat < 0 ? 'S' : 'N', std::fabs(outLat));
    state.speed = SpeedValue(r.gps, speedUnit);
    state.speedText = SpeedText(r.gps, speedUnit);
    state.direction = DirectionIndex(r.gps.course);
    ++state.updates;
    return PositionOutcome::Updated;
}

} // namespace orx::player
