// Presents decoded pictures into a window with the overlays of the channel.
//
// Display modes: 2 hands a UYVY picture to a window that converts YUV itself;
// 1 and 0 convert to RGB565 with the colour tables and hand over RGB. Both paths
// compose the same overlays: bitmaps, region, draw callback (its context holds
// the composed picture: UYVY in mode 2, RGB565 otherwise), speed text, glyph text
// and the text line. A window that is gone gets nothing.
//
// Threading: every operation takes the display lock, so settings changed from a
// caller's thread never interleave with presentation on the decode thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "video/colour/Picture.h"
#include "video/display/DisplayGeometry.h"
#include "QUOLAN_Decoder.h"
#include "ql/window.h"
#include "video/osd/BitmapFonts.h"
#include "video/osd/BitmapOverlays.h"
#include "video/osd/OsdGlyphText.h"
#include "video/osd/OsdLine.h"
#include "video/osd/RegionOverlay.h"

namespace ql {

// A picture to show: planar 4:2:0 or packed UYVY.
struct VideoSource {
    PlanarPicture planar;
    PackedPicture packed;

    static VideoSource of(const PlanarPicture &p)
    {
        VideoSource s;
        s.planar = p;
        return s;
    }
    static VideoSource of(const PackedPicture &p)
    {
        VideoSource s;
        s.packed = p;
        return s;
    }
    int width() const { return planar.valid() ? planar.width : packed.width; }
    int height() const { return planar.valid() ? planar.height : packed.height; }
    bool valid() const { return planar.valid() || (packed.valid() && packed.format == PixelFormat::Uyvy); }
};

class VideoDisplay {
public:
    VideoDisplay();
    ~VideoDisplay();
    VideoDisplay(const VideoDisplay &) = delete;
    VideoDisplay &operator=(const VideoDisplay &) = delete;

    // Sets up presentation into `window` for pictures of width x height. Returns 1
    // when the window converts YUV itself (mode 2), else 0 with the RGB path.
    int Setup(QL_HWND window, int width, int height);
    // The same for a split window of a composite picture.
    int SetupSplit(QL_HWND window, int width, int height);
    // 1 when the picture was presented.
    int Show(const VideoSource &picture);
    void Release();

    void SetDrawCallBack(DrawCallback callback, void *user);
    void SetFillWindow(int flag);
    void SetSpeed(int speed);
    void SetAdjust(int index, int value);
    // This window's part of a composite picture: window count 1, 2 or 4, index,
    // and whether two windows sit side by side.
    void SetSplit(int count, int index, bool sideBySide = false);
    // Composite (type 2) displays never draw the region overlay.
    void SetCompositeType(bool composite);
    // Presents RGB even on a YUV-capable window (the RGB path on demand).
    void SetPreferRgb(bool preferRgb);
    void SetFonts(const BitmapFonts &fonts);
    // The channel's bitmap overlays, drawn on every presented picture (may be null).
    void SetBitmapOverlays(BitmapOverlays *overlays);

    int displayMode() const;
    int fillWindow() const;
    int speed() const;
    QL_HWND window() const;

    OsdGlyphText &glyphText() { return m_glyphText; }
    OsdLine &line() { return m_line; }
    RegionOverlay &region() { return m_region; }

    // The speed text for a speed of -4 to 4; empty at normal speed.
    static std::string speedText(int speed);

private:
    int setupLocked(QL_HWND window, int width, int height);
    void compose(uint8_t *pixels, int width, int height, int stride, PixelFormat format);
    bool overlaysActive() const;
    int presentLocked(const QL_FRAME &frame);

    mutable std::recursive_mutex m_lock;
    // guarded by m_lock
    QL_HWND m_window = nullptr;
    int m_mode = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_preferRgb = false;
    bool m_composite = false;
    int m_fill = 1;
    int m_speed = 0;
    int m_adjust[4] = {128, 0, 128, 128};
    int m_splitCount = 1;
    int m_splitIndex = 0;
    bool m_sideBySide = false;
    DrawCallback m_callback = nullptr;
    void *m_callbackUser = nullptr;
    BitmapFonts m_fonts;
    BitmapOverlays *m_bitmaps = nullptr;
    std::vector<uint8_t> m_surface;  // composed picture, sized for the largest part seen

    OsdGlyphText m_glyphText;
    OsdLine m_line;
    RegionOverlay m_region;
};

}  // namespace ql
