/*
 * Converts a channel's picture, or one split window of it, into blue, green, red rows in the
 * caller's buffer, going through RGB565 and widening.
 */
#include "video/capture/VideoImage.h"

#include <vector>

#include "video/colour/ColourConvert.h"

namespace ql {

void uyvyPartToBgr24(const uint8_t *uyvy, int pictureWidth, const PictureRect &part, uint8_t *out, bool flip)
{
    PackedPicture src;
    src.data = uyvy;
    src.stride = pictureWidth * 2;
    src.width = pictureWidth;
    // Only rows down to the part's bottom are described, since the conversion reads nothing below
    // them.
    src.height = part.y + part.height;
    std::vector<uint8_t> rgb565(static_cast<size_t>(part.width) * part.height * 2);
    convertUyvyToRgb565(src, part, rgb565.data(), part.width * 2);
    widenRgb565ToBgr24(rgb565.data(), part.width * 2, part.width, part.height, out, part.width * 3, flip);
}

int captureVideoImage(const ChannelVideo &channel, int part, uint8_t *buffer, int *size, int *width, int *height,
                      int flip)
{
    if (!buffer || !size || !width || !height)
        return 0;
    std::vector<uint8_t> uyvy;
    int w = 0, h = 0;
    if (!channel.copyPicture(uyvy, w, h)) {
        *size = *width = *height = 0;
        return 0;
    }
    const PictureRect rect = part < 0 ? PictureRect{0, 0, w, h} : splitPart(w, h, channel.splitLayout(), part);
    // Computed in 64 bits so a large part cannot overflow before the comparison. A short buffer
    // returns 0 with size left as given.
    const int64_t need = int64_t(rect.width) * rect.height * 3;
    if (*size < need)
        return 0;
    uyvyPartToBgr24(uyvy.data(), w, rect, buffer, flip != 0);
    *size = static_cast<int>(need);
    *width = rect.width;
    *height = rect.height;
    return 1;
}

}  // namespace ql
