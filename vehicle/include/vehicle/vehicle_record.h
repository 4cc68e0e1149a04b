// VehicleRecord: the payload of a side-data ("99dc") frame. A 12-byte header (flags,
// record length, 8 reserved bytes) followed by the blocks whose flag bits are set,
// in bit order, little-endian and packed. Pure functions over bytes; used by the
// decoder side, the recording generator and the applications alike.
#ifndef ORX_VEHICLE_VEHICLE_RECORD_H
#define ORX_VEHICLE_VEHICLE_RECORD_H

#include <cstddef>
#include <cstdint>

namespace vehicle {

constexpr uint16_t kFlagGSensor = 1u << 0;
constexpr uint16_t kFlagGyro = 1u << 1;
constexpr uint16_t kFlagSignal = 1u << 2;
constexpr uint16_t kFlagGps = 1u << 3;

constexpr size_t kHeaderSize = 12;
constexpr size_t kGSensorSize = 8;
constexpr size_t kGyroSize = 4;
constexpr size_t kSignalSize = 12;
constexpr size_t kGpsSize = 24;
constexpr size_t kMaxRecordSize = kHeaderSize + kGSensorSize + kGyroSize + kSignalSize + kGpsSize;

struct GSensor {
    int16_t x = 0, y = 0, z = 0;
    int16_t scale = 0; // units per g; 0: no valid values
};

struct Gyro {
    int16_t value = 128; // 128 is zero; 128 units are 80 degrees
    uint16_t valid = 0;
};

enum TurnSignal : uint8_t { kTurnNone = 0, kTurnLeft = 1, kTurnRight = 2, kTurnHazard = 3 };

struct Signals {
    uint8_t brake = 0; // non-zero while braking
    uint8_t turn = kTurnNone;
};

struct Gps {
    char fix = 'V';        // 'A' valid, 'V' invalid
    uint8_t speedUnit = 0; // 0 km/h, other mph
    uint16_t speed = 0;    // hundredths of the unit
    uint8_t latDegrees = 0, latMinutes = 0, lonDegrees = 0, lonMinutes = 0;
    uint32_t latSeconds = 0, lonSeconds = 0; // seconds x 10,000,000
    uint16_t course = 0;                     // hundredths of a degree
    char northSouth = 'N', eastWest = 'E';
};

// Qt's keyword macro "signals" would turn the field below into an access
// specifier in files that include Qt first; it is set aside for this header.
#ifdef signals
#pragma push_macro("signals")
#undef signals
#define ORX_VEHICLE_SIGNALS_MACRO_SAVED
#endif
struct VehicleRecord {
    uint16_t flags = 0;
    uint16_t length = 0; // as stored; set by PackVehicleRecord
    GSensor gsensor;
    Gyro gyro;
    Signals signals;
    Gps gps;
};
#ifdef ORX_VEHICLE_SIGNALS_MACRO_SAVED
#pragma pop_macro("signals")
#undef ORX_VEHICLE_SIGNALS_MACRO_SAVED
#endif

// Size of the packed record with these flags.
size_t VehicleRecordSize(uint16_t flags);
// Packs the header and the flagged blocks; returns the bytes written, 0 when capacity
// is too small.
size_t PackVehicleRecord(const VehicleRecord &record, uint8_t *out, size_t capacity);
// Reads a record of size bytes. False when size or the stored length is below 12 or
// data is null. A flagged block that the bytes do not cover has its bit cleared.
bool ParseVehicleRecord(const uint8_t *data, size_t size, VehicleRecord *out);

// Degrees (positive north/east) into the record's degree/minute/seconds fields.
void SetGpsPosition(Gps *gps, double latitude, double longitude);
// The position the record gives, in degrees, positive north/east.
double GpsLatitude(const Gps &gps);
double GpsLongitude(const Gps &gps);

} // namespace vehicle

#endif
