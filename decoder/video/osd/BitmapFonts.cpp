/*
 * Builds the glyph text's BitmapFonts by copying the narrow 8x16 and GB2312 table pointers and
 * sizes from the loaded font resources.
 */
#include "video/osd/BitmapFonts.h"

#include "support/FontResources.h"

namespace ql {

BitmapFonts GlyphFonts()
{
    const FontResources resources = Fonts();
    BitmapFonts fonts;
    fonts.narrow = resources.font8x16;
    fonts.narrowSize = resources.size8x16;
    fonts.wide = resources.fontGb2312;
    fonts.wideSize = resources.sizeGb2312;
    return fonts;
}

} // namespace ql
