// Where a picture goes in a window, and which part of a composite picture a
// split window shows.
#pragma once

#include "video/colour/Picture.h"

namespace ql {

// Destination rectangle in a client area of clientWidth x clientHeight.
// fill: the client area inset by 2 on every side. Otherwise the largest centred
// rectangle of the picture's aspect ratio inside that inset area; a picture 704-720
// wide and 240-288 high is a field of a 4:3 frame and counts as twice its height,
// shown at the frame's 4:3 display aspect.
PictureRect destinationRect(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, bool fill);

// Split layout of a type 2 composite picture, from the stream's camera mask.
struct SplitLayout {
    int windows = 1;          // 1 (whole picture), 2 or 4
    bool sideBySide = false;  // two windows: left and right (kind 7), else top and bottom
};

SplitLayout splitFromCameraMask(int cameraMask, int kind);
// The region of a picture that window `index` of the layout shows; the whole
// picture for one window or an index out of range.
PictureRect splitPart(int pictureWidth, int pictureHeight, const SplitLayout &layout, int index);

}  // namespace ql
