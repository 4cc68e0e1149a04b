/*
 * Works out where a picture lands in a window's client area and which rectangle of a composite
 * picture each split window shows. All three functions are pure integer arithmetic:
 * splitFromCameraMask builds the SplitLayout that splitPart then cuts the picture by, while
 * destinationRect places whatever part results inside the window.
 */
#include "video/display/DisplayGeometry.h"

#include <algorithm>
#include <bitset>

namespace ql {

PictureRect destinationRect(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, bool fill)
{
    // The 2-pixel inset is clamped at zero, so a client area narrower or lower than 4 pixels gives
    // an empty area, which is returned unchanged.
    const PictureRect area{2, 2, std::max(clientWidth - 4, 0), std::max(clientHeight - 4, 0)};
    if (fill || pictureWidth <= 0 || pictureHeight <= 0 || area.width == 0 || area.height == 0)
        return area;
    int64_t aspectW = pictureWidth;
    int64_t aspectH = pictureHeight;
    if (pictureWidth >= 704 && pictureWidth <= 720 && pictureHeight >= 240 && pictureHeight <= 288) {
        aspectW = 4;
        aspectH = 3;
    }
    PictureRect r;
    // Comparing the two aspect ratios by cross-multiplying in 64 bits avoids both division and
    // overflow. Example: a 644x484 client gives a 640x480 area, and a 720x288 field counts as 4:3.
    // Since 640*3 <= 480*4, the width binds and the height is (1920+2)/4 = 480.
    if (int64_t(area.width) * aspectH <= int64_t(area.height) * aspectW) {
        r.width = area.width;
        r.height = static_cast<int>((int64_t(area.width) * aspectH + aspectW / 2) / aspectW);
    } else {
        r.height = area.height;
        r.width = static_cast<int>((int64_t(area.height) * aspectW + aspectH / 2) / aspectH);
    }
    // The division floors, so an odd leftover pixel falls to the right or bottom.
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

SplitLayout splitFromCameraMask(int cameraMask, int kind)
{
    SplitLayout layout;
    // Any mask with bit 0x10 set keeps the default single whole-picture window.
    if (cameraMask & 0x10)
        return layout;
    // Only the low four bits count. Example: mask 0xB has 3 cameras and gives 4 windows, while a
    // single camera stays at 1 window.
    const auto cameras = std::bitset<4>(static_cast<unsigned>(cameraMask) & 0xF).count();
    if (cameras == 2) {
        layout.windows = 2;
        layout.sideBySide = kind == 7;
    } else if (cameras >= 3) {
        layout.windows = 4;
    }
    return layout;
}

PictureRect splitPart(int pictureWidth, int pictureHeight, const SplitLayout &layout, int index)
{
    const PictureRect whole{0, 0, pictureWidth, pictureHeight};
    if (layout.windows == 2 && index >= 0 && index < 2) {
        if (layout.sideBySide) {
            // Halves floor, so for an odd width the last column is shown in neither window.
            const int half = pictureWidth / 2;
            return PictureRect{index * half, 0, half, pictureHeight};
        }
        const int half = pictureHeight / 2;
        return PictureRect{0, index * half, pictureWidth, half};
    }
    if (layout.windows == 4 && index >= 0 && index < 4) {
        const int hw = pictureWidth / 2;
        const int hh = pictureHeight / 2;
        // Index 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right.
        return PictureRect{(index % 2) * hw, (index / 2) * hh, hw, hh};
    }
    return whole;
}

}  // namespace ql
