#include "gen/scene_parts.h"

#include <algorithm>
#include <cmath>

namespace recgen {
namespace {

constexpr Yuv kSkyTop = Rgb(112, 146, 186);
constexpr Yuv kSkyLow = Rgb(200, 210, 218);
constexpr Yuv kHaze = Rgb(176, 182, 188);
constexpr Yuv kAsphalt = Rgb(82, 84, 90);
constexpr Yuv kKerb = Rgb(166, 166, 160);
constexpr Yuv kPavement = Rgb(146, 144, 138);
constexpr Yuv kGrass = Rgb(98, 114, 82);
constexpr Yuv kPaint = Rgb(228, 228, 222);
constexpr Yuv kPost = Rgb(88, 92, 98);
constexpr Yuv kBody = Rgb(36, 40, 46);
constexpr Yuv kBodyEdge = Rgb(84, 90, 100);

constexpr double kLaneHalf = 1.8;       // metres from the vehicle to either lane line
constexpr double kLineWidth = 0.15;
constexpr double kDash = 3.0, kDashPeriod = 12.0;
constexpr double kPostSpacing = 30.0, kPostX = 4.8, kPostHeight = 7.0;
constexpr double kOtherCarZ = 22.0;     // metres to the vehicle in front or behind

struct Frame {
    double width, height, cx, horizon, focal, cameraHeight;
    double side; // +1 ahead: the kerb on the right; -1 behind: on the left
    Frame(const Canvas &c, const RoadView &v)
        : width(c.width), height(c.height), cx(c.width / 2.0), horizon(v.horizon * c.height),
          focal(v.focal * c.width), cameraHeight(v.cameraHeight), side(v.rear ? -1.0 : 1.0)
    {
    }
    // Pixels per metre across the road on a row below the horizon.
    double across(int row) const { return (row + 0.5 - horizon) / cameraHeight; }
    double depth(int row) const { return focal * cameraHeight / (row + 0.5 - horizon); }
    double groundRow(double z) const { return horizon + focal * cameraHeight / z; }
};

// The vehicle's own bonnet or bumper along the bottom edge.
void drawBody(const Canvas &c, const RoadView &v)
{
    const double top = v.rear ? 0.89 : 0.915, bow = v.rear ? 0.03 : 0.05;
    const int first = static_cast<int>(c.height * top);
    for (int row = first; row < c.height; ++row) {
        const double reach = (static_cast<double>(row) / c.height - top) / bow;
        const double half = reach >= 1 ? c.width : c.width / 2.0 * std::sqrt(std::max(reach, 0.0));
        const Yuv colour = row - first < std::max(2, c.height / 150) ? kBodyEdge : kBody;
        c.SoftSpan(row, c.width / 2.0 - half, c.width / 2.0 + half, colour);
    }
}

// Houses and trees along the horizon, far enough not to move.
void drawSkyline(const Canvas &c, const Frame &f, unsigned seed)
{
    int x = 0;
    for (unsigned i = 0; x < c.width; ++i) {
        const int w = static_cast<int>(c.width * (0.03 + 0.06 * Hash01(seed + 3 * i)));
        const double nearCentre = std::fabs(x + w / 2.0 - f.cx) / f.cx; // lower towards the vanishing point
        const int h = static_cast<int>(c.height * (0.015 + 0.09 * Hash01(seed + 3 * i + 1)) * (0.35 + nearCentre));
        const bool tree = Hash01(seed + 3 * i + 2) < 0.3;
        const Yuv colour = tree ? Mix(Rgb(72, 96, 70), kHaze, 100) : Mix(Rgb(120, 126, 138), kHaze, 60 + 60 * (i % 3));
        for (int row = static_cast<int>(f.horizon) - h; row < static_cast<int>(f.horizon) + 1; ++row) {
            double inset = 0;
            if (tree) { // round crowns
                const double t = (row - (f.horizon - h)) / std::max(1.0, h * 0.5);
                inset = t < 1 ? w / 2.0 * (1 - std::sqrt(std::max(0.0, 1 - (1 - t) * (1 - t)))) : 0;
            }
            c.SoftSpan(row, x + inset, x + w - inset, colour);
        }
        x += w;
    }
}

// The ground on one row, from the far left to the far right, as world offsets
// across the road (metres, right of the vehicle positive) for the vehicle ahead.
void drawGroundRow(const Canvas &c, const Frame &f, int row)
{
    struct Band {
        double from, to;
        Yuv colour;
    };
    // Two lanes, ours on the right, a kerb and pavement on the right, a verge on the left.
    static const Band kBands[] = {
        {-60, -6.2, kGrass},   {-6.2, -5.7, kKerb},   {-5.7, 2.4, kAsphalt},
        {2.4, 2.6, kKerb},     {2.6, 6.8, kPavement}, {6.8, 60, kGrass},
    };
    const double s = f.across(row);
    const int haze = std::clamp(static_cast<int>(200 - 200 * (row - f.horizon) / (0.3 * c.height)), 0, 200);
    for (const Band &b : kBands) {
        const double a = f.cx + f.side * (f.side > 0 ? b.from : b.to) * s;
        const double z = f.cx + f.side * (f.side > 0 ? b.to : b.from) * s;
        c.SoftSpan(row, std::max(a, -1.0), std::min(z, f.width + 1), Mix(b.colour, kHaze, haze));
    }
    for (const double x : {-5.4, kLaneHalf}) {
        const double centre = f.cx + f.side * x * s, half = kLineWidth / 2 * s;
        c.SoftSpan(row, centre - half, centre + half, Mix(kPaint, kHaze, haze));
    }
}

void drawPost(const Canvas &c, const Frame &f, double z)
{
    const double scale = f.focal / z;
    const double x = f.cx + f.side * kPostX * scale, half = std::max(0.08 * scale, 0.5);
    const int base = static_cast<int>(f.groundRow(z));
    const int top = static_cast<int>(f.horizon - (kPostHeight - f.cameraHeight) * scale);
    for (int row = std::max(top, 0); row <= std::min(base, c.height - 1); ++row)
        c.SoftSpan(row, x - half, x + half, kPost);
    // the arm over the road and its lamp
    const double reach = 1.8 * scale, thick = std::max(0.12 * scale, 1.0);
    for (int row = top; row < top + static_cast<int>(thick); ++row)
        c.SoftSpan(row, std::min(x, x - f.side * reach), std::max(x, x - f.side * reach), kPost);
    const double lampX = x - f.side * reach;
    for (int row = top; row < top + static_cast<int>(2 * thick); ++row)
        c.SoftSpan(row, lampX - 0.3 * scale, lampX + 0.3 * scale, Rgb(70, 72, 76));
}

// The vehicle in front (its back) or behind (its front) in the same lane.
void drawOtherCar(const Canvas &c, const Frame &f)
{
    const double scale = f.focal / kOtherCarZ;
    const double bottom = f.groundRow(kOtherCarZ), half = 0.9 * scale, height = 1.45 * scale;
    const int y0 = static_cast<int>(bottom - height), y1 = static_cast<int>(bottom);
    const bool back = f.side > 0;
    const Yuv body = back ? Rgb(152, 156, 162) : Rgb(70, 84, 108);
    for (int row = y0; row <= y1 + static_cast<int>(0.08 * scale); ++row) {
        const double t = (row - y0) / height; // 0 roof, 1 road
        if (row > y1) { // its shadow
            c.SoftSpan(row, f.cx - half * 1.05, f.cx + half * 1.05, Rgb(46, 48, 52));
            continue;
        }
        const double narrow = t < 0.4 ? 0.78 + 0.22 * t / 0.4 : 1.0; // the cabin is narrower than the body
        c.SoftSpan(row, f.cx - half * narrow, f.cx + half * narrow, body);
        if (t > 0.06 && t < 0.38) // window
            c.SoftSpan(row, f.cx - half * narrow * 0.82, f.cx + half * narrow * 0.82,
                       back ? Rgb(44, 50, 60) : Rgb(150, 166, 184));
        if (t > 0.5 && t < 0.62) { // tail lights or headlamps
            const Yuv lamp = back ? Rgb(178, 34, 30) : Rgb(226, 226, 214);
            c.SoftSpan(row, f.cx - half * 0.95, f.cx - half * 0.62, lamp);
            c.SoftSpan(row, f.cx + half * 0.62, f.cx + half * 0.95, lamp);
        }
        if (t > 0.66 && t < 0.8) // number plate
            c.SoftSpan(row, f.cx - half * 0.28, f.cx + half * 0.28, Rgb(222, 222, 214));
        if (t > 0.86) // bumper
            c.SoftSpan(row, f.cx - half, f.cx + half, Rgb(40, 42, 46));
    }
}

} // namespace

double Hash01(unsigned key)
{
    uint32_t h = key * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 0xFFFFFF) / 16777216.0;
}

void DrawRoadStill(const Canvas &c, const RoadView &v)
{
    const Frame f(c, v);
    for (int row = 0; row < c.height; ++row) {
        if (row + 0.5 < f.horizon)
            c.Span(row, 0, c.width, Mix(kSkyTop, kSkyLow, static_cast<int>(256 * row / f.horizon)));
        else
            drawGroundRow(c, f, row);
    }
    drawSkyline(c, f, v.rear ? 701u : 101u);
    drawBody(c, v);
}

void DrawRoadMoving(const Canvas &c, const RoadView &v, double distance)
{
    const Frame f(c, v);
    // The dashed line between the lanes, up to where it is too thin to see.
    for (int row = static_cast<int>(f.horizon) + 1; row < c.height; ++row) {
        const double z = f.depth(row);
        if (z > 90) continue;
        double phase = std::fmod(f.side > 0 ? z + distance : distance - z, kDashPeriod);
        if (phase < 0) phase += kDashPeriod;
        if (phase >= kDash) continue;
        const double s = f.across(row), centre = f.cx - f.side * kLaneHalf * s, half = kLineWidth / 2 * s;
        c.SoftSpan(row, centre - half, centre + half, kPaint);
    }
    // Lamp posts, far ones first, the other vehicle among them by its distance.
    double depths[8];
    int posts = 0;
    const double nearest = 1.5, farthest = 160;
    const double lo = f.side > 0 ? distance + nearest : distance - farthest;
    const double hi = f.side > 0 ? distance + farthest : distance - nearest;
    for (double n = std::ceil(lo / kPostSpacing); n * kPostSpacing <= hi && posts < 8; ++n)
        depths[posts++] = std::fabs(n * kPostSpacing - distance);
    std::sort(depths, depths + posts, [](double a, double b) { return a > b; });
    bool carDrawn = false;
    for (int i = 0; i < posts; ++i) {
        if (!carDrawn && depths[i] < kOtherCarZ) {
            drawOtherCar(c, f);
            carDrawn = true;
        }
        drawPost(c, f, depths[i]);
    }
    if (!carDrawn) drawOtherCar(c, f);
    drawBody(c, v);
}

} // namespace recgen
