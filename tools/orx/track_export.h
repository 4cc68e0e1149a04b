// The vehicle track of recordings: one point per side-data record with a valid
// GPS fix, read from a recording or every ASF recording below a folder, and
// written as GPX 1.0 or CSV.
#ifndef ORX_TOOL_TRACK_EXPORT_H
#define ORX_TOOL_TRACK_EXPORT_H

#include "vehicle/vehicle_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orx {

struct TrackPoint {
    int64_t timeUs = 0; // recorder's clock, microseconds since 1970
    vehicle::VehicleRecord record;
};

// True for a record with a GPS block, fix "A" and hemisphere bytes N/S and E/W.
bool HasValidFix(const vehicle::VehicleRecord &record);

// The points of PATH (a recording, or a folder searched with its subfolders),
// in time order; a moment recorded by several channels counts once. Throws
// std::runtime_error when PATH is missing, not a recording, or a folder without
// recordings.
std::vector<TrackPoint> ReadTrack(const std::string &path);

// A UTC offset, "+hh:mm", "-hh:mm", "+hh" or "+hhmm" (at most 14 hours), as
// microseconds; false for anything else.
bool ParseUtcOffset(const std::string &text, int64_t *offsetUs);

std::string TrackGpx(const std::vector<TrackPoint> &points, const std::string &name);
std::string TrackCsv(const std::vector<TrackPoint> &points);

// Writes `text` to a temporary file beside `path` and renames it over `path`;
// throws std::runtime_error (and leaves `path` as it was) on failure.
void WriteFileAtomically(const std::string &path, const std::string &text);

} // namespace orx

#endif
