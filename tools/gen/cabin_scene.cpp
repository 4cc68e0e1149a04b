#include "gen/scene_parts.h"

#include <algorithm>
#include <cmath>

namespace recgen {
namespace {

constexpr Yuv kLining = Rgb(150, 146, 140);
constexpr Yuv kPillar = Rgb(92, 90, 88);
constexpr Yuv kGlass = Rgb(196, 208, 220);
constexpr Yuv kGlassLow = Rgb(150, 160, 168);
constexpr Yuv kSeat = Rgb(54, 54, 60);
constexpr Yuv kSeatDark = Rgb(42, 42, 48);
constexpr Yuv kSkin = Rgb(194, 156, 128);
constexpr Yuv kHair = Rgb(52, 40, 34);
constexpr Yuv kJacket = Rgb(56, 76, 108);
constexpr Yuv kBelt = Rgb(30, 30, 34);

// Fills the rows of a shape given in fractions of the picture: for each row,
// span(t) gives the left and right edge (fractions of the width) at t, the row's
// place from 0 at top to 1 at bottom; an empty span leaves the row alone.
template <typename Edges>
void shape(const Canvas &c, double top, double bottom, Yuv colour, Edges span)
{
    const int r0 = static_cast<int>(top * c.height), r1 = static_cast<int>(bottom * c.height);
    for (int row = std::max(r0, 0); row < std::min(r1, c.height); ++row) {
        const double t = r1 > r0 ? (row + 0.5 - r0) / (r1 - r0) : 0;
        double l = 0, r = 0;
        span(t, &l, &r);
        if (r > l) c.SoftSpan(row, l * c.width, r * c.width, colour);
    }
}

// An ellipse centred at (cx, cy) with radii rx, ry (fractions), its rows from
// `from` to `to` (0 top, 1 bottom of the ellipse).
void ellipse(const Canvas &c, double cx, double cy, double rx, double ry, Yuv colour, double from = 0, double to = 1)
{
    shape(c, cy - ry + 2 * ry * from, cy - ry + 2 * ry * to, colour, [&](double t, double *l, double *r) {
        const double y = from + (to - from) * t; // 0-1 over the whole ellipse
        const double h = rx * std::sqrt(std::max(0.0, 1 - (2 * y - 1) * (2 * y - 1)));
        *l = cx - h;
        *r = cx + h;
    });
}

// A seat back with rounded shoulders and its head rest.
void seat(const Canvas &c, double left, double right, double top)
{
    const double mid = (left + right) / 2, w = right - left;
    shape(c, top, 1.0, kSeat, [&](double t, double *l, double *r) {
        const double round = t < 0.12 ? w * 0.12 * (1 - std::sqrt(1 - (1 - t / 0.12) * (1 - t / 0.12))) : 0;
        *l = left + round;
        *r = right - round;
    });
    shape(c, top - 0.15, top + 0.01, kSeatDark, [&](double t, double *l, double *r) {
        const double round = t < 0.3 ? w * 0.05 * (1 - t / 0.3) : 0;
        *l = mid - w * 0.26 + round;
        *r = mid + w * 0.26 - round;
    });
}

} // namespace

void DrawCabin(const Canvas &c)
{
    c.Rect(0, 0, c.width, c.height, kLining);
    // Side windows and the rear window, the pillars between them.
    shape(c, 0.10, 0.52, kGlass, [](double t, double *l, double *r) {
        *l = 0;
        *r = 0.2 - 0.05 * t;
    });
    shape(c, 0.10, 0.52, kGlass, [](double t, double *l, double *r) {
        *l = 0.8 + 0.05 * t;
        *r = 1;
    });
    shape(c, 0.14, 0.38, kGlass, [](double t, double *l, double *r) {
        *l = 0.3 - 0.04 * t;
        *r = 0.7 + 0.04 * t;
    });
    // the road behind through the rear window
    shape(c, 0.29, 0.38, kGlassLow, [](double t, double *l, double *r) {
        *l = 0.3 - 0.04 * (0.62 + 0.38 * t);
        *r = 0.7 + 0.04 * (0.62 + 0.38 * t);
    });
    // the rear bench and its head rests
    shape(c, 0.37, 0.66, kSeatDark, [](double, double *l, double *r) {
        *l = 0.2;
        *r = 0.8;
    });
    for (const double x : {0.31, 0.5, 0.69})
        shape(c, 0.31, 0.38, kSeat, [x](double, double *l, double *r) {
            *l = x - 0.05;
            *r = x + 0.05;
        });
    // The passenger's empty seat on the left, the driver on the right.
    seat(c, 0.04, 0.40, 0.44);
    seat(c, 0.60, 0.96, 0.44);
    shape(c, 0.52, 1.0, kJacket, [](double t, double *l, double *r) {
        const double shoulder = t < 0.15 ? 0.05 * (1 - t / 0.15) : 0;
        *l = 0.62 + shoulder;
        *r = 0.94 - shoulder;
    });
    shape(c, 0.42, 0.53, kSkin, [](double, double *l, double *r) { // neck
        *l = 0.755;
        *r = 0.805;
    });
    ellipse(c, 0.78, 0.36, 0.06, 0.11, kSkin);
    ellipse(c, 0.78, 0.355, 0.064, 0.115, kHair, 0, 0.38);
    shape(c, 0.52, 1.0, kBelt, [](double t, double *l, double *r) { // the belt over the left shoulder
        *l = 0.665 + 0.2 * t;
        *r = *l + 0.028;
    });
    // the console between the seats
    shape(c, 0.78, 1.0, kSeatDark, [](double t, double *l, double *r) {
        *l = 0.43 - 0.03 * t;
        *r = 0.57 + 0.03 * t;
    });
    shape(c, 0.0, 0.04, kPillar, [](double, double *l, double *r) {
        *l = 0;
        *r = 1;
    });
}

} // namespace recgen
