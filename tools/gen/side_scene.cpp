/*
 * Paints the view out of the vehicle's right side as horizontal bands, each later fill covering
 * earlier ones: sky and houses, pavement, kerb, road, and finally the vehicle's flank. Each band
 * slides sideways with the distance driven through a Layer with its own pixels per metre, so
 * farther bands move more slowly. The houses repeat with the street's length, and the joints, road
 * patches and posts repeat at fixed spacings. Any distance can therefore be drawn without keeping
 * state.
 */
#include "gen/scene_parts.h"

#include <algorithm>
#include <cmath>

namespace recgen {
namespace {

constexpr Yuv kSky = Rgb(186, 200, 214);
constexpr Yuv kPavement = Rgb(150, 148, 142);
constexpr Yuv kJoint = Rgb(118, 116, 112);
constexpr Yuv kKerbStone = Rgb(178, 176, 170);
constexpr Yuv kKerbFace = Rgb(112, 112, 108);
constexpr Yuv kAsphalt = Rgb(84, 86, 92);
constexpr Yuv kPatch = Rgb(68, 70, 76);
constexpr Yuv kPaint = Rgb(226, 226, 220);
constexpr Yuv kPost = Rgb(86, 90, 96);
constexpr Yuv kWindow = Rgb(72, 84, 100);
constexpr Yuv kFlank = Rgb(60, 68, 82);
constexpr Yuv kFlankEdge = Rgb(128, 138, 150);

// The picture's bands, as fractions of the height.
constexpr double kFacadeTop = 0.0, kPavementTop = 0.42, kKerbTop = 0.63, kKerbFaceTop = 0.67, kRoadTop = 0.70;

struct House {
    double width;  // metres along the street
    double roof;   // top of the house, fraction of the height
    Yuv wall;
};
// The street repeats after the sum of these widths, 121 m.
constexpr House kHouses[] = {
    {14, 0.06, Rgb(198, 186, 164)}, {9, 0.12, Rgb(170, 160, 150)},  {18, 0.03, Rgb(160, 168, 176)},
    {11, 0.09, Rgb(204, 198, 188)}, {16, 0.05, Rgb(184, 168, 150)}, {8, 0.14, Rgb(150, 156, 150)},
    {13, 0.07, Rgb(196, 190, 176)}, {20, 0.04, Rgb(172, 176, 182)}, {12, 0.10, Rgb(190, 176, 162)},
};

double streetLength()
{
    double sum = 0;
    for (const House &h : kHouses) sum += h.width;
    return sum;
}

// Screen x of a place along the street (metres) for a layer moving `scale`
// pixels a metre: ahead of the vehicle is to the left.
struct Layer {
    double centre, scale, driven;
    // Places ahead of driven land left of centre. firstVisible is the place at x = 2 * centre (the
    // right edge) and lastVisible the place at x = 0 (the left edge).
    double x(double s) const { return centre + (driven - s) * scale; }
    double firstVisible() const { return driven - centre / scale; }
    double lastVisible() const { return driven + centre / scale; }
};

// Thin upright lines every `spacing` metres on the rows [top, bottom).
void joints(const Canvas &c, const Layer &layer, int top, int bottom, double spacing, double width, Yuv colour)
{
    // At least one pixel wide even on a slow layer.
    const double half = std::max(width * layer.scale / 2, 0.5);
    // Runs from the spacing multiple at or below the right edge to one spacing past the left edge,
    // so lines overlapping either edge are drawn.
    for (double n = std::floor(layer.firstVisible() / spacing); n * spacing <= layer.lastVisible() + spacing; ++n) {
        const double x = layer.x(n * spacing);
        for (int row = top; row < bottom; ++row) c.SoftSpan(row, x - half, x + half, colour);
    }
}

void houses(const Canvas &c, const Layer &layer, int top, int bottom)
{
    const double street = streetLength();
    // Aligned to a whole repeat of the street so that the walk starts at house 0.
    double start = std::floor(layer.firstVisible() / street) * street;
    for (size_t i = 0; start <= layer.lastVisible(); i = (i + 1) % (sizeof kHouses / sizeof kHouses[0])) {
        const House &h = kHouses[i];
        // x falls as s rises, so a house's start is its right side on screen.
        const double right = layer.x(start), left = layer.x(start + h.width);
        start += h.width;
        if (right < 0 || left > c.width) continue;
        const int roof = std::max(top, static_cast<int>(h.roof * c.height));
        for (int row = roof; row < bottom; ++row) c.SoftSpan(row, left, right, h.wall);
        // two floors of windows, 3 metres apart
        for (double w = 1.0; w + 1.4 < h.width; w += 3.0) {
            const double wr = layer.x(start - h.width + w), wl = layer.x(start - h.width + w + 1.4);
            for (const double floorTop : {0.16, 0.29}) {
                const int r0 = static_cast<int>(floorTop * c.height);
                const int r1 = static_cast<int>((floorTop + 0.08) * c.height);
                // A floor is skipped when it would start within 2 rows of the roof.
                if (r0 < roof + 2) continue;
                for (int row = r0; row < std::min(r1, bottom); ++row) c.SoftSpan(row, wl, wr, kWindow);
            }
        }
    }
}

} // namespace

void DrawSide(const Canvas &c, double distance)
{
    const int h = c.height;
    const int pavement = static_cast<int>(kPavementTop * h), kerb = static_cast<int>(kKerbTop * h);
    const int face = static_cast<int>(kKerbFaceTop * h), road = static_cast<int>(kRoadTop * h);
    // Example: a 352-pixel width gives about 54 pixels a metre, with the far houses at 0.4 times
    // that and the road at 1.3 times.
    const double near = c.width / 6.5; // pixels a metre on the pavement
    const Layer far{c.width / 2.0, near * 0.4, distance};
    const Layer walk{c.width / 2.0, near, distance};
    const Layer kerbLayer{c.width / 2.0, near * 1.1, distance};
    const Layer street{c.width / 2.0, near * 1.3, distance};

    c.Rect(0, 0, c.width, pavement, kSky);
    houses(c, far, static_cast<int>(kFacadeTop * h), pavement);
    c.Rect(0, pavement, c.width, kerb - pavement, kPavement);
    c.Rect(0, (pavement + kerb) / 2, c.width, std::max(1, h / 200), kJoint);
    joints(c, walk, pavement, kerb, 1.2, 0.03, kJoint);
    c.Rect(0, kerb, c.width, face - kerb, kKerbStone);
    joints(c, kerbLayer, kerb, face, 1.0, 0.03, kJoint);
    c.Rect(0, face, c.width, road - face, kKerbFace);
    c.Rect(0, road, c.width, h - road, kAsphalt);
    // patches in the road surface every 37 metres
    for (double n = std::floor(street.firstVisible() / 37) - 1; n * 37 <= street.lastVisible() + 4; ++n) {
        const double x = street.x(n * 37);
        for (int row = static_cast<int>(0.86 * h); row < static_cast<int>(0.95 * h); ++row)
            c.SoftSpan(row, x - 2.5 * street.scale, x, kPatch);
    }
    c.Rect(0, static_cast<int>(0.79 * h), c.width, std::max(2, h / 40), kPaint);
    // lamp posts at the kerb every 25 metres
    const double half = 0.09 * near;
    // Posts stand 7 m past each 25 m mark and run from the top row to a little above the kerb.
    for (double n = std::floor(walk.firstVisible() / 25) - 1; n * 25 <= walk.lastVisible() + 1; ++n) {
        const double x = walk.x(n * 25 + 7);
        for (int row = 0; row < kerb - h / 50; ++row) c.SoftSpan(row, x - half, x + half, kPost);
    }
    // the vehicle's flank along the left edge, wider towards the bottom
    for (int row = 0; row < h; ++row) {
        // Grows from 3% of the width at the top to nearly 12% at the bottom, with a lighter right
        // edge at least 1.5 pixels wide.
        const double edge = c.width * (0.03 + 0.09 * row / h);
        c.SoftSpan(row, 0, edge, kFlank);
        c.SoftSpan(row, edge - std::max(1.5, c.width / 200.0), edge, kFlankEdge);
    }
}

} // namespace recgen
