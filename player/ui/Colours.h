// The player's colours, from the Windows colour values (0x00BBGGRR) the window
// was designed with.
#pragma once

#include <QColor>

#include <cstdint>

namespace orx::player::colours {

constexpr QRgb FromWindowsColour(uint32_t bgr)
{
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline QColor SelectedVideoFrame() { return QColor::fromRgb(FromWindowsColour(0x80FFFF)); }

} // namespace orx::player::colours
