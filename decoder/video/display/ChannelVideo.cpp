/*
 * Turns one channel's H.264 units, MPEG-4 frames or ready UYVY pictures into a UYVY work area,
 * mirrored on request. It shows that area on the main display or on up to four split displays.
 * m_pictureLock guards this state: each public method takes it, and storePicture, ensureDisplays
 * and presentLocked expect it held. Decoders are created at the first key frame. The displays are
 * set up again at the next present after the windows, layout or picture size change.
 */
#include "video/display/ChannelVideo.h"

#include <algorithm>
#include <cstring>

#include "video/osd/BitmapFonts.h"
#include "video/colour/ColourConvert.h"

namespace ql {

ChannelVideo::ChannelVideo(std::recursive_mutex &libraryLock) : m_libraryLock(libraryLock)
{
    // All displays share one bitmap overlay set and the same fonts; only the split displays are
    // composite.
    const BitmapFonts fonts = GlyphFonts();
    m_display.SetBitmapOverlays(&m_bitmaps);
    m_display.SetFonts(fonts);
    for (VideoDisplay &d : m_split) {
        d.SetBitmapOverlays(&m_bitmaps);
        d.SetCompositeType(true);
        d.SetFonts(fonts);
    }
}

ChannelVideo::~ChannelVideo() = default;

void ChannelVideo::setWindow(QL_HWND window)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_window = window;
    // Clearing m_displayReady makes the next present set the displays up for the new window.
    m_displayReady = false;
}

void ChannelVideo::setSplitWindows(const QL_HWND windows[4], int cameraMask, int kind)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    // A null array detaches all four split windows.
    for (size_t i = 0; i < 4; ++i)
        m_splitWindows[i] = windows ? windows[i] : nullptr;
    m_layout = splitFromCameraMask(cameraMask, kind);
    m_displayReady = false;
}

SplitLayout ChannelVideo::splitLayout() const
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_layout;
}

void ChannelVideo::setMirror(bool mirror)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_mirror = mirror;
}

bool ChannelVideo::ensureDisplays(int width, int height)
{
    if (m_displayReady && width == m_shownWidth && height == m_shownHeight)
        return true;
    m_shownWidth = width;
    m_shownHeight = height;
    // One camera shows the whole picture in every attached window; window 0
    // alone stays on the main display.
    const auto attached = [](QL_HWND w) { return w != nullptr; };
    // With a multi-window layout any attached window splits. With one camera only windows 1 to 3
    // do, so a lone window 0 keeps the main display.
    const bool split = m_layout.windows > 1
                           ? std::any_of(m_splitWindows.begin(), m_splitWindows.end(), attached)
                           : std::any_of(m_splitWindows.begin() + 1, m_splitWindows.end(), attached);
    if (split) {
        m_display.Release();
        for (int i = 0; i < 4; ++i) {
            m_split[i].Release();
            // Detached windows and those past the layout's window count stay released.
            if (!m_splitWindows[i] || (m_layout.windows > 1 && i >= m_layout.windows))
                continue;
            const PictureRect part = splitPart(width, height, m_layout, i);
            m_split[i].SetSplit(m_layout.windows, i, m_layout.sideBySide);
            m_split[i].SetupSplit(m_splitWindows[i], part.width, part.height);
        }
    } else {
        for (VideoDisplay &d : m_split)
            d.Release();
        m_display.Setup(m_window, width, height);
    }
    m_displayReady = true;
    return true;
}

uint8_t *ChannelVideo::workArea(int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * height * 2;
    if (m_work.size() < bytes)
        m_work.resize(bytes);  // grows only for a larger picture
    // The work area only grows, so m_width and m_height, not its size, give the current picture.
    m_width = width;
    m_height = height;
    return m_work.data();
}

void ChannelVideo::mirrorWorkArea()
{
    const size_t rowBytes = static_cast<size_t>(m_width) * 2;
    const int pairs = m_width / 2;
    for (int row = 0; row < m_height; ++row) {
        // Reverse the pixel order; chroma stays with its pixel pair.
        uint8_t *dst = m_work.data() + rowBytes * row;
        // Whole 4-byte pairs swap from both ends inward, then Y0 and Y1 swap inside each pair:
        // pairs A B C become C B A, each with its two lumas reversed.
        for (int a = 0, b = pairs - 1; a < b; ++a, --b)
            std::swap_ranges(dst + a * 4, dst + a * 4 + 4, dst + b * 4);
        for (int p = 0; p < pairs; ++p)
            std::swap(dst[p * 4 + 1], dst[p * 4 + 3]);
    }
}

void ChannelVideo::storePicture(const PlanarPicture &picture)
{
    packI420ToUyvy(picture, PictureRect{0, 0, picture.width, picture.height},
                   workArea(picture.width, picture.height), picture.width * 2);
    if (m_mirror)
        mirrorWorkArea();
}

void ChannelVideo::storePicture(const PackedPicture &picture)
{
    copyPacked16(picture, PictureRect{0, 0, picture.width, picture.height}, workArea(picture.width, picture.height),
                 picture.width * 2);
    if (m_mirror)
        mirrorWorkArea();
}

int ChannelVideo::presentLocked()
{
    // Before the first stored picture there is nothing to show.
    if (m_width == 0)
        return 0;
    ensureDisplays(m_width, m_height);
    PackedPicture picture;
    picture.data = m_work.data();
    picture.stride = m_width * 2;
    picture.width = m_width;
    picture.height = m_height;
    picture.format = PixelFormat::Uyvy;
    const VideoSource source = VideoSource::of(picture);
    // The result is nonzero when any display showed the picture.
    int shown = m_display.Show(source);
    for (VideoDisplay &d : m_split)
        shown |= d.Show(source);
    return shown;
}

void ChannelVideo::setH264ParameterSets(const uint8_t *data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    // A copy is kept so that a decoder created later gets the sets too.
    m_h264Sets.assign(data, data + (data ? length : 0));
    if (m_h264)
        m_h264->SetParameterSets(m_h264Sets.data(), m_h264Sets.size());
}

int ChannelVideo::showH264(const uint8_t *data, size_t length, bool keyFrame, bool present)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    // The decoder is created only at a key frame; units that arrive before one return 0.
    if (!m_h264) {
        if (!keyFrame)
            return 0;
        m_h264 = std::make_unique<CH264>(m_libraryLock);
        if (!m_h264->Create()) {
            m_h264.reset();
            return 0;
        }
        m_h264->SetParameterSets(m_h264Sets.data(), m_h264Sets.size());
    }
    // A damaged picture is neither stored nor shown.
    if (!m_h264->DecodeFrame(data, length) || m_h264->errorFlag())
        return 0;
    const PlanarPicture picture = m_h264->picture();
    if (!picture.valid())
        return 0;
    // With present false, the unit only keeps the decoder's references current; the work area
    // stays as it was.
    if (!present)
        return 1;
    storePicture(picture);
    return presentLocked();
}

int ChannelVideo::showPicture(const uint8_t *uyvy, int width, int height)
{
    // Checked before locking; the picture is copied into the work area, so the caller's buffer is
    // not kept.
    if (!uyvy || width <= 0 || height <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_pictureLock);
    PackedPicture picture;
    picture.data = uyvy;
    picture.stride = width * 2;
    picture.width = width;
    picture.height = height;
    picture.format = PixelFormat::Uyvy;
    storePicture(picture);
    return presentLocked();
}

void ChannelVideo::setMpeg4Config(const uint8_t *data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_mpeg4Config.assign(data, data + (data ? length : 0));
}

int ChannelVideo::showMpeg4(const uint8_t *data, size_t length, bool keyFrame, bool present)
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (keyFrame && !m_mpeg4Ready && !m_mpeg4Config.empty()) {
        // Set up on the stream header's configuration followed by the key frame.
        m_mpeg4Joined.assign(m_mpeg4Config.begin(), m_mpeg4Config.end());
        m_mpeg4Joined.insert(m_mpeg4Joined.end(), data, data + length);
        // m_mpeg4Joined is a member, so data stays valid after this block. The decode lambda
        // captures data and length by reference and so sees the joined unit.
        data = m_mpeg4Joined.data();
        length = m_mpeg4Joined.size();
    }
    auto decode = [&]() { return m_mpeg4Ready && m_mpeg4->Decode(data, length) == 1; };
    bool decoded = decode();
    if (!decoded && keyFrame) {
        // Key-frame set-up: a fresh decoder, UYVY when the display converts YUV.
        m_mpeg4.reset();
        m_mpeg4Ready = false;
        m_mpeg4 = std::make_unique<Mpeg4Decoder>();
        // The first Open, in UYVY, learns the size so the displays can be set up. Unless
        // displayMode() is then 2, the decoder is reopened as YV12 on the same key frame.
        if (!m_mpeg4->Open(data, length, Mpeg4Decoder::Output::Uyvy))
            return 0;
        m_displayReady = false;
        ensureDisplays(m_mpeg4->width(), m_mpeg4->height());
        if (m_display.displayMode() != 2 && !m_mpeg4->Open(data, length, Mpeg4Decoder::Output::Yv12))
            return 0;
        m_mpeg4Ready = true;
        // Open does not store the key frame's picture, so it is decoded once more.
        decoded = decode();
    }
    if (!decoded)
        return 0;
    if (!present)
        return 1;
    if (m_mpeg4->output() == Mpeg4Decoder::Output::Uyvy)
        storePicture(m_mpeg4->packed());
    else
        storePicture(m_mpeg4->planar());
    return presentLocked();
}

void ChannelVideo::resetMpeg4()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    // The next key frame then builds a fresh decoder.
    m_mpeg4Ready = false;
}

int ChannelVideo::redraw()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return presentLocked();
}

int ChannelVideo::blank()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (m_width == 0)
        return 0;
    // Neutral chroma 128 with limited-range black luma 16.
    static constexpr uint8_t kBlackPair[4] = {128, 16, 128, 16}; // U Y V Y
    uint8_t *p = m_work.data();
    const size_t bytes = static_cast<size_t>(m_width) * m_height * 2;
    for (size_t i = 0; i < bytes; i += 4)
        std::memcpy(p + i, kBlackPair, 4);
    return presentLocked();
}

bool ChannelVideo::hasH264() const
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_h264 != nullptr;
}

int ChannelVideo::exceptionCount() const
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    // Counts only H.264 errors.
    return m_h264 ? m_h264->errorCount() : 0;
}

int ChannelVideo::pictureWidth() const
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_width;
}

int ChannelVideo::pictureHeight() const
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_height;
}

bool ChannelVideo::copyPicture(std::vector<uint8_t> &uyvy, int &width, int &height) const
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (m_width == 0)
        return false;
    width = m_width;
    height = m_height;
    // Copies only the current picture's width x height x 2 bytes, since the work area may be
    // larger.
    uyvy.assign(m_work.begin(), m_work.begin() + static_cast<ptrdiff_t>(m_width) * m_height * 2);
    return true;
}

}  // namespace ql
