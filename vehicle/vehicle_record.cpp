/*
 * Packs a VehicleRecord into its little-endian byte layout, parses it back, and converts GPS
 * positions between signed degrees and the record's degree, minute and seconds fields.
 * PackVehicleRecord and ParseVehicleRecord both walk kBlocks in order, so each flagged block sits
 * right after the flagged blocks before it. packBlock and parseBlock hold the byte layout inside
 * each block. VehicleRecordSize sums the same table to give the size PackVehicleRecord needs.
 */
#include "vehicle/vehicle_record.h"

#include <cmath>
#include <cstring>

namespace vehicle {
namespace {

void put16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to 32 bits before shifting, so the top byte never lands in an int's sign
// bit.
uint32_t get32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct Block {
    uint16_t flag;
    size_t size;
};
// This order is the order of blocks in the bytes. Flags Gyro|Gps (0x0A) put the gyro at bytes
// 12-15 and the GPS block at 16-39, 40 bytes in all.
constexpr Block kBlocks[] = {
    {kFlagGSensor, kGSensorSize}, {kFlagGyro, kGyroSize}, {kFlagSignal, kSignalSize}, {kFlagGps, kGpsSize}};

void packBlock(const VehicleRecord &r, uint16_t flag, uint8_t *p)
{
    switch (flag) {
    case kFlagGSensor:
        put16(p, static_cast<uint16_t>(r.gsensor.x));
        put16(p + 2, static_cast<uint16_t>(r.gsensor.y));
        put16(p + 4, static_cast<uint16_t>(r.gsensor.z));
        put16(p + 6, static_cast<uint16_t>(r.gsensor.scale));
        break;
    case kFlagGyro:
        put16(p, static_cast<uint16_t>(r.gyro.value));
        put16(p + 2, r.gyro.valid);
        break;
    // Only bytes 1 and 2 of this 12-byte block carry data. The rest are the zeros
    // PackVehicleRecord writes first.
    case kFlagSignal:
        p[1] = r.signals.brake;
        p[2] = r.signals.turn;
        break;
    case kFlagGps:
        p[0] = static_cast<uint8_t>(r.gps.fix);
        p[1] = r.gps.speedUnit;
        put16(p + 2, r.gps.speed);
        p[4] = r.gps.latDegrees;
        p[5] = r.gps.latMinutes;
        p[6] = r.gps.lonDegrees;
        p[7] = r.gps.lonMinutes;
        put32(p + 8, r.gps.latSeconds);
        put32(p + 12, r.gps.lonSeconds);
        put16(p + 16, r.gps.course);
        p[18] = static_cast<uint8_t>(r.gps.northSouth);
        p[19] = static_cast<uint8_t>(r.gps.eastWest);
        break;
    default:
        break;
    }
}

// The mirror of packBlock. A change to either layout needs the same change in the other.
void parseBlock(const uint8_t *p, uint16_t flag, VehicleRecord *r)
{
    switch (flag) {
    case kFlagGSensor:
        r->gsensor.x = static_cast<int16_t>(get16(p));
        r->gsensor.y = static_cast<int16_t>(get16(p + 2));
        r->gsensor.z = static_cast<int16_t>(get16(p + 4));
        r->gsensor.scale = static_cast<int16_t>(get16(p + 6));
        break;
    case kFlagGyro:
        r->gyro.value = static_cast<int16_t>(get16(p));
        r->gyro.valid = get16(p + 2);
        break;
    case kFlagSignal:
        r->signals.brake = p[1];
        r->signals.turn = p[2];
        break;
    case kFlagGps:
        r->gps.fix = static_cast<char>(p[0]);
        r->gps.speedUnit = p[1];
        r->gps.speed = get16(p + 2);
        r->gps.latDegrees = p[4];
        r->gps.latMinutes = p[5];
        r->gps.lonDegrees = p[6];
        r->gps.lonMinutes = p[7];
        r->gps.latSeconds = get32(p + 8);
        r->gps.lonSeconds = get32(p + 12);
        r->gps.course = get16(p + 16);
        r->gps.northSouth = static_cast<char>(p[18]);
        r->gps.eastWest = static_cast<char>(p[19]);
        break;
    default:
        break;
    }
}

// The sign is dropped, since the caller keeps it as a hemisphere letter. 12.3456 gives 12 degrees,
// 20.736 minutes kept as 20, and 44.16 seconds stored as 441,600,000.
void splitDegrees(double value, uint8_t *degrees, uint8_t *minutes, uint32_t *seconds)
{
    value = std::fabs(value);
    const int d = static_cast<int>(value);
    const double minutesFull = (value - d) * 60.0;
    const int m = static_cast<int>(minutesFull);
    const double s = (minutesFull - m) * 60.0;
    *degrees = static_cast<uint8_t>(d);
    *minutes = static_cast<uint8_t>(m);
    *seconds = static_cast<uint32_t>(std::lround(s * 1e7));
}

double joinDegrees(uint8_t degrees, uint8_t minutes, uint32_t seconds)
{
    // The inverse of splitDegrees: 12 + 20/60 + 44.16/3600 gives 12.3456 again, up to the 1e-7
    // second rounding.
    return degrees + minutes / 60.0 + seconds / 1e7 / 3600.0;
}

} // namespace

size_t VehicleRecordSize(uint16_t flags)
{
    // Bits outside the four known flags add nothing.
    size_t size = kHeaderSize;
    for (const Block &b : kBlocks)
        if (flags & b.flag) size += b.size;
    return size;
}

size_t PackVehicleRecord(const VehicleRecord &record, uint8_t *out, size_t capacity)
{
    const size_t size = VehicleRecordSize(record.flags);
    // Nothing is written when out is null or too small.
    if (!out || capacity < size) return 0;
    // Zeroing first leaves the 8 reserved header bytes and unused block bytes at 0.
    std::memset(out, 0, size);
    put16(out, record.flags);
    // The stored length is the computed size, and record.length is ignored.
    put16(out + 2, static_cast<uint16_t>(size));
    size_t at = kHeaderSize;
    for (const Block &b : kBlocks) {
        if (!(record.flags & b.flag)) continue;
        packBlock(record, b.flag, out + at);
        at += b.size;
    }
    return size;
}

bool ParseVehicleRecord(const uint8_t *data, size_t size, VehicleRecord *out)
{
    if (!data || size < kHeaderSize) return false;
    VehicleRecord r;
    r.flags = get16(data);
    r.length = get16(data + 2);
    // The stored length is only checked against the header size. Which blocks are read depends on
    // size alone.
    if (r.length < kHeaderSize) return false;
    size_t at = kHeaderSize;
    for (const Block &b : kBlocks) {
        if (!(r.flags & b.flag)) continue;
        // at never exceeds size: it starts at 12, grows only past blocks that fit, or is set to
        // size. So this subtraction cannot wrap.
        if (size - at < b.size) {
            r.flags = static_cast<uint16_t>(r.flags & ~b.flag);
            at = size; // blocks are consecutive: nothing after a missing one is present
            continue;
        }
        parseBlock(data + at, b.flag, &r);
        at += b.size;
    }
    *out = r;
    return true;
}

void SetGpsPosition(Gps *gps, double latitude, double longitude)
{
    // Zero counts as north and east.
    gps->northSouth = latitude < 0 ? 'S' : 'N';
    gps->eastWest = longitude < 0 ? 'W' : 'E';
    splitDegrees(latitude, &gps->latDegrees, &gps->latMinutes, &gps->latSeconds);
    splitDegrees(longitude, &gps->lonDegrees, &gps->lonMinutes, &gps->lonSeconds);
}

double GpsLatitude(const Gps &gps)
{
    const double v = joinDegrees(gps.latDegrees, gps.latMinutes, gps.latSeconds);
    // Any byte other than 'S' reads as north.
    return gps.northSouth == 'S' ? -v : v;
}

double GpsLongitude(const Gps &gps)
{
    const double v = joinDegrees(gps.lonDegrees, gps.lonMinutes, gps.lonSeconds);
    return gps.eastWest == 'W' ? -v : v;
}

} // namespace vehicle
