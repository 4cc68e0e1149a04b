// Whether the YUV presentation path can be set up on this system.
#pragma once

namespace ql {

// Converts a 10x10 4:2:0 test picture with the displays' own conversions into the
// packed UYVY form a YUV-capable window takes and into the RGB565 form of the RGB
// path, and checks both results. There is no display hardware to ask: a window
// that takes YUV converts it itself, so the library's part of the path is this
// conversion.
bool YuvPathAvailable();

} // namespace ql
