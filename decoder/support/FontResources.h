// The two bitmap fonts of the library (resources 101 and 102), mapped when the
// library is loaded and forgotten when it is unloaded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ql {

struct FontResources {
    const uint8_t *font8x16 = nullptr; // resource 101: 256 glyphs, 16 bytes each
    size_t size8x16 = 0;
    const uint8_t *fontGb2312 = nullptr; // resource 102: 8363 glyphs, 32 bytes each
    size_t sizeGb2312 = 0;
};

// Null fonts until LoadFonts (or when a resource is missing).
FontResources Fonts();
// Maps both fonts from the library's resource table.
void LoadFonts();
void UnloadFonts();

} // namespace ql
