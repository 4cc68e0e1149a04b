// Whether the YUV presentation path can be set up on this system.
#pragma once

namespace ql {

// Sets up, as a display would, the colour conversion of a 10x10 4:2:0 test
// picture into the packed UYVY form a YUV-capable surface takes and into the
// RGB565 form of the RGB path, converts the picture and checks the result.
// There is no display hardware to ask: a surface that takes YUV converts it
// itself, so the library's part of the path is this conversion.
bool YuvPathAvailable();

} // namespace ql
