/*
 * Presents pictures into a window under a recursive display lock. Setup picks the mode from the
 * window's YUV support. Show cuts out this window's split part; it hands an untouched whole
 * picture straight to the window, or else converts the part into a reusable surface, composes the
 * overlays there and presents that. The lock is recursive because Setup, SetupSplit and
 * SetPreferRgb call Release and setupLocked while already holding it. Setters only store values,
 * which take effect on the next Show.
 */
#include "video/display/VideoDisplay.h"

#include <algorithm>
#include <cstdio>

#include "video/colour/Canvas16.h"
#include "video/colour/ColourConvert.h"
#include "video/colour/ColourTables.h"

namespace ql {

VideoDisplay::VideoDisplay() = default;

VideoDisplay::~VideoDisplay()
{
    Release();
}

int VideoDisplay::setupLocked(QL_HWND window, int width, int height)
{
    m_window = window;
    m_width = width;
    m_height = height;
    // The returned instance is not used; the call only reaches the shared colour tables at setup
    // time.
    ColourTables::instance();
    // The window and size are still stored, so a later SetPreferRgb can run setup again, but Show
    // returns 0 while ql_is_window fails.
    if (!ql_is_window(window)) {
        m_mode = 0;
        return 0;
    }
    // Mode 2 needs a YUV-capable window and no RGB request, and only mode 2 returns 1.
    m_mode = ql_window_yuv_capable(window) && !m_preferRgb ? 2 : 1;
    return m_mode == 2 ? 1 : 0;
}

int VideoDisplay::Setup(QL_HWND window, int width, int height)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Release resets the mode and drops the surface first, so the surface grows afresh on the next
    // Show.
    Release();
    return setupLocked(window, width, height);
}

int VideoDisplay::SetupSplit(QL_HWND window, int width, int height)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Release();
    return setupLocked(window, width, height);
}

void VideoDisplay::Release()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_window = nullptr;
    m_mode = 0;
    m_surface.clear();
    // shrink_to_fit only asks for the buffer's memory to be given back; it does not guarantee it.
    m_surface.shrink_to_fit();
}

void VideoDisplay::compose(uint8_t *pixels, int width, int height, int stride, PixelFormat format)
{
    // Order matters because later layers paint over earlier ones: the callback sees bitmaps and
    // region but not the speed text, glyph text or line drawn after it.
    Canvas16 canvas(pixels, width, height, stride, format);
    if (m_bitmaps)
        m_bitmaps->draw(canvas);
    if (!m_composite)
        m_region.draw(canvas, format == PixelFormat::Uyvy);
    if (m_callback) {
        QL_DRAW_CONTEXT dc{pixels, width, height, stride,
                           format == PixelFormat::Uyvy ? QL_DRAW_FMT_UYVY : QL_DRAW_FMT_RGB565};
        m_callback(&dc, m_callbackUser);
    }
    const std::string speed = speedText(m_speed);
    // The speed text is right-aligned at 8 pixels per character with a 5-pixel margin. Example:
    // "Speed +2" on a 704-wide picture starts at x = 704-64-5 = 635, 21 rows above the bottom.
    if (!speed.empty())
        drawNarrowText(canvas, m_fonts, width - static_cast<int>(speed.size()) * 8 - 5, height - 21, speed, 0xF080);
    m_glyphText.draw(canvas);
    m_line.draw(canvas);
}

int VideoDisplay::Show(const VideoSource &picture)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ql_is_window(m_window) || !picture.valid())
        return 0;
    const SplitLayout layout{m_splitCount, m_sideBySide};
    const PictureRect part = splitPart(picture.width(), picture.height(), layout, m_splitIndex);
    // A part can be empty, for example a 1-pixel-wide picture split side by side has halves of
    // width 0.
    if (part.width <= 0 || part.height <= 0)
        return 0;
    const bool yuvPath = m_mode == 2;
    const bool whole = part.width == picture.width() && part.height == picture.height();
    // This fast path copies nothing: it passes the source planes themselves, as I420 for planar
    // input and UYVY otherwise.
    if (yuvPath && whole && !overlaysActive()) {
        // Nothing to draw: the window takes the picture as it is.
        QL_FRAME frame{};
        frame.width = part.width;
        frame.height = part.height;
        if (picture.planar.valid()) {
            frame.format = QL_FMT_I420;
            frame.plane[0] = picture.planar.y;
            frame.plane[1] = picture.planar.u;
            frame.plane[2] = picture.planar.v;
            frame.stride[0] = picture.planar.strideY;
            frame.stride[1] = frame.stride[2] = picture.planar.strideUV;
        } else {
            frame.format = QL_FMT_UYVY;
            frame.plane[0] = picture.packed.data;
            frame.stride[0] = picture.packed.stride;
        }
        return presentLocked(frame);
    }
    // UYVY and RGB565 both take 2 bytes a pixel, so one surface size serves both paths. Example: a
    // 352x288 part needs a stride of 704 and 202752 bytes.
    const int stride = part.width * 2;
    const size_t bytes = static_cast<size_t>(stride) * part.height;
    if (m_surface.size() < bytes)
        m_surface.resize(bytes);  // grows only when a larger picture arrives
    uint8_t *surface = m_surface.data();

    // Mode 2 reaches this point only for a split part or pending overlays and keeps UYVY; the
    // other modes convert to RGB565.
    if (yuvPath) {
        if (picture.planar.valid())
            packI420ToUyvy(picture.planar, part, surface, stride);
        else
            copyPacked16(picture.packed, part, surface, stride);
    } else if (picture.planar.valid()) {
        convertI420ToRgb565(picture.planar, part, surface, stride);
    } else {
        convertUyvyToRgb565(picture.packed, part, surface, stride);
    }
    const PixelFormat format = yuvPath ? PixelFormat::Uyvy : PixelFormat::Rgb565;
    compose(surface, part.width, part.height, stride, format);

    QL_FRAME frame{};
    frame.format = yuvPath ? QL_FMT_UYVY : QL_FMT_RGB565;
    frame.width = part.width;
    frame.height = part.height;
    frame.plane[0] = surface;
    frame.stride[0] = stride;
    return presentLocked(frame);
}

int VideoDisplay::presentLocked(const QL_FRAME &frame)
{
    int cw = 0, ch = 0;
    // Nothing is presented, and 0 is returned, when the client size cannot be read or is empty.
    if (!ql_window_client_size(m_window, &cw, &ch) || cw <= 0 || ch <= 0)
        return 0;
    // A nonzero m_fill stretches the picture to the inset area; zero keeps the aspect ratio.
    const PictureRect dst = destinationRect(cw, ch, frame.width, frame.height, m_fill != 0);
    return ql_window_present(m_window, &frame, dst.x, dst.y, dst.width, dst.height) ? 1 : 0;
}

bool VideoDisplay::overlaysActive() const
{
    // These checks mirror compose, so the region counts only on non-composite displays and bitmaps
    // count only while their counters run.
    return m_callback || m_speed != 0 || (m_bitmaps && m_bitmaps->pending()) ||
           (!m_composite && !m_region.rect().empty()) || m_glyphText.enabled() || !m_line.empty();
}

void VideoDisplay::SetDrawCallBack(DrawCallback callback, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_callback = callback;
    m_callbackUser = user;
}

void VideoDisplay::SetFillWindow(int flag)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fill = flag;
}

void VideoDisplay::SetSpeed(int speed)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Out-of-range speeds are clamped to -4 to 4.
    m_speed = std::clamp(speed, -4, 4);
}

void VideoDisplay::SetAdjust(int index, int value)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An index outside 0-3 is ignored.
    if (index >= 0 && index < 4)
        m_adjust[index] = value;
}

void VideoDisplay::SetSplit(int count, int index, bool sideBySide)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_splitCount = count;
    m_splitIndex = index;
    m_sideBySide = sideBySide;
}

void VideoDisplay::SetCompositeType(bool composite)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_composite = composite;
}

void VideoDisplay::SetPreferRgb(bool preferRgb)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_preferRgb = preferRgb;
    // Setup is re-run with the stored window and size so the mode switches at once; Release is not
    // called, so the window and surface stay.
    if (m_window)
        setupLocked(m_window, m_width, m_height);
}

void VideoDisplay::SetFonts(const BitmapFonts &fonts)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fonts = fonts;
}

void VideoDisplay::SetBitmapOverlays(BitmapOverlays *overlays)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bitmaps = overlays;
}

int VideoDisplay::displayMode() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_mode;
}

int VideoDisplay::fillWindow() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_fill;
}

int VideoDisplay::speed() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_speed;
}

QL_HWND VideoDisplay::window() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_window;
}

std::string VideoDisplay::speedText(int speed)
{
    // Zero and out-of-range speeds give no text. "%+d" always shows the sign: 2 gives "Speed +2"
    // and -3 gives "Speed -3".
    if (speed == 0 || speed < -4 || speed > 4)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "Speed %+d", speed);
    return text;
}

}  // namespace ql
