/*
 * Parses the parameter table and applies the WGS-84 to GCJ-02 offset. ParseGcj02Params requires
 * one format line and each of the six numeric keys exactly once, then range-checks the values.
 * WgsToGcj computes two offsets from the position relative to 105°E, 35°N. It then scales them
 * into degrees using the ellipsoid's radii of curvature.
 */
#include "Gcj02.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace orx::mapfix {
namespace {

constexpr double kPi = 3.14159265358979324;

// Takes longitude and latitude already shifted by (105, 35) degrees; the result is later divided
// by an Earth radius, so it works as a distance.
double OffsetLat(double x, double y)
{
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return r;
}

double OffsetLon(double x, double y)
{
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return r;
}

// The whole string must be consumed and the value must be finite, so "12abc" and "1e999" both
// fail.
bool ParseNumber(const std::string &text, double &value)
{
    if (text.empty()) return false;
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

} // namespace

std::optional<Gcj02Params> ParseGcj02Params(const std::string &text)
{
    Gcj02Params p;
    const std::map<std::string, double *> fields = {
        {"ellipsoid_a", &p.a},         {"ellipsoid_ee", &p.ee},       {"area_lon_min", &p.lonMin},
        {"area_lon_max", &p.lonMax},   {"area_lat_min", &p.latMin},   {"area_lat_max", &p.latMax}};
    std::map<std::string, bool> seen;
    bool format = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Strips the carriage return of CRLF line endings; blank lines and lines whose first
        // non-blank character is '#' are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line.substr(start));
        std::string key, value, extra;
        // Each line needs exactly two words; a missing value or a third word rejects the whole
        // table.
        if (!(words >> key >> value) || (words >> extra)) return std::nullopt;
        if (key == "format") {
            if (format || value != "1") return std::nullopt;
            format = true;
            continue;
        }
        const auto field = fields.find(key);
        // The key lookup runs first, so seen only ever holds the six known keys and its size
        // counts the distinct keys met.
        if (field == fields.end() || seen[key]) return std::nullopt;
        if (!ParseNumber(value, *field->second)) return std::nullopt;
        seen[key] = true;
    }
    if (!format || seen.size() != fields.size()) return std::nullopt;
    // The negated comparisons also reject NaN; ee in [0, 1) keeps magic in WgsToGcj positive, so
    // its square root is real.
    if (!(p.a > 0) || !(p.ee >= 0 && p.ee < 1)) return std::nullopt;
    if (!(p.lonMin < p.lonMax && p.latMin < p.latMax)) return std::nullopt;
    if (p.lonMin < -180 || p.lonMax > 180 || p.latMin < -90 || p.latMax > 90) return std::nullopt;
    return p;
}

bool InsideArea(const Gcj02Params &p, double lon, double lat)
{
    return lon >= p.lonMin && lon <= p.lonMax && lat >= p.latMin && lat <= p.latMax;
}

void WgsToGcj(const Gcj02Params &p, double &lon, double &lat)
{
    // A non-finite position, or one outside the area, is left unchanged.
    if (!std::isfinite(lon) || !std::isfinite(lat) || !InsideArea(p, lon, lat)) return;
    const double dLat0 = OffsetLat(lon - 105.0, lat - 35.0);
    const double dLon0 = OffsetLon(lon - 105.0, lat - 35.0);
    // magic is 1 - ee·sin²(lat); a(1 - ee)/magic^1.5 is the meridian radius, and a/√magic times
    // cos(lat) is the radius of the parallel, which turn the offsets into degrees.
    const double radLat = lat / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1 - p.ee * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    const double dLat = (dLat0 * 180.0) / ((p.a * (1 - p.ee)) / (magic * sqrtMagic) * kPi);
    const double dLon = (dLon0 * 180.0) / (p.a / sqrtMagic * std::cos(radLat) * kPi);
    // Both offsets were computed from the original position before either coordinate changes.
    lat += dLat;
    lon += dLon;
}

} // namespace orx::mapfix
