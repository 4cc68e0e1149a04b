// The WGS-84 to GCJ-02 offset by the public formula, and the parser of the
// parameter table that feeds it. Pure functions, no I/O beyond reading text.
#pragma once

#include <optional>
#include <string>

namespace orx::mapfix {

struct Gcj02Params {
    double a = 0;  // semi-major axis of the ellipsoid, metres
    double ee = 0; // first eccentricity squared
    double lonMin = 0, lonMax = 0, latMin = 0, latMax = 0; // where the offset applies
};

// Parses the text of a "CommonData.gft" table; nothing when a key is missing,
// repeated or unknown, a value is not a finite number, or a value is out of range.
std::optional<Gcj02Params> ParseGcj02Params(const std::string &text);

bool InsideArea(const Gcj02Params &p, double lon, double lat);

// Offsets (lon, lat) in place; positions outside the area stay as they are.
void WgsToGcj(const Gcj02Params &p, double &lon, double &lat);

} // namespace orx::mapfix
