/*
 * Turns the video area and the layout value into rectangles for the four video windows. A window
 * that gets no cell keeps an empty rectangle, which VideoPlacement treats as hidden.
 */
#include "VideoLayout.h"

#include <cmath>

namespace orx::player {
namespace {

Rect Shrunk(const Rect &r, int by)
{
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// One grid cell: with w = width / columns as a real number, x0 = trunc(left +
// w * column) and the cell spans x0 + 1 to trunc(x0 + w) - 1 (inclusive);
// rows alike.
Rect GridCell(const Rect &area, int columns, int rows, int column, int row, int columnSpan = 1, int rowSpan = 1)
{
    const double w = double(area.Width()) / columns, h = double(area.Height()) / rows;
    const int x0 = static_cast<int>(area.left + w * column);
    const int y0 = static_cast<int>(area.top + h * row);
    const int x1 = static_cast<int>(x0 + w * columnSpan) - 1;
    const int y1 = static_cast<int>(y0 + h * rowSpan) - 1;
    return {x0 + 1, y0 + 1, x1 + 1, y1 + 1};
}

} // namespace

Rect VideoArea(int topBarHeight, const Rect &durationText)
{
    return {10, topBarHeight + 10, durationText.right, durationText.top - 10};
}

VideoPlacement PlaceVideoWindows(const Rect &area, int layoutValue, bool singleWindow, int selected)
{
    VideoPlacement placement;
    // Any selection outside 0 to 3 falls back to window 0.
    if (selected < 0 || selected > 3) selected = 0;
    if (singleWindow) {
        placement.windows[selected] = Shrunk(area, 1);
        return placement;
    }
    // The grid side is the truncated square root, with a zero or negative value counted as 4. For
    // example, 4 gives n = 2 and side = ceil(sqrt 2) = 2, a 2 x 2 grid; 16 gives n = 4 and also
    // side = 2.
    const int n = static_cast<int>(std::sqrt(double(layoutValue > 0 ? layoutValue : 4)));
    // n = 3 covers values 9 to 15. Window 1 spans both rows of the right column and window 3 stays
    // hidden.
    if (n == 3) {
        placement.windows[0] = GridCell(area, 2, 2, 0, 0);
        placement.windows[1] = GridCell(area, 2, 2, 1, 0, 1, 2);
        placement.windows[2] = GridCell(area, 2, 2, 0, 1);
        return placement;
    }
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    const int cells = side * side;
    // A value of 1 to 3 gives one cell, which goes to the selected window rather than to window 0.
    if (cells == 1) {
        placement.windows[selected] = GridCell(area, 1, 1, 0, 0);
        return placement;
    }
    // Only the first four cells are filled, because there are only four windows.
    for (int i = 0; i < cells && i < 4; ++i)
        placement.windows[i] = GridCell(area, side, side, i % side, i / side);
    return placement;
}

} // namespace orx::player
