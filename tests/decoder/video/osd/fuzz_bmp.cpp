// Fuzz target: the overlay bitmap reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "video/osd/BmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ql::RgbImage image;
    if (ql::parseBmp(data, size, image))
        ql::resampleRgb(image, 24, 24);
    return 0;
}
