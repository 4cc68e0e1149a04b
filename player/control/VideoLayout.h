// Where the four video windows go: the cells of the video area for the layout
// value (4: a 2 x 2 grid; 9: three windows, the right column merged) or the
// selected window alone.
#pragma once

#include <array>

namespace orx::player {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct VideoPlacement {
    std::array<Rect, 4> windows{}; // empty rectangle: hidden
};

// The video area inside the main window when no window is full-screen: 10 px
// in from the left, below the top bar, out to the right edge of the duration
// text and up to 10 px above it.
Rect VideoArea(int topBarHeight, const Rect &durationText);

VideoPlacement PlaceVideoWindows(const Rect &area, int layoutValue, bool singleWindow, int selected);

} // namespace orx::player
