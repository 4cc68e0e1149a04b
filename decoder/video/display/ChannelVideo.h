// The video side of one channel decoder: its H.264 and MPEG-4 decoders, the
// picture work area (the last good picture as UYVY, which redraws and the
// still-image functions read), the main display and four split displays, and
// the bitmap overlays.
//
// Threading: show*/redraw run on the channel's decode thread; the capture
// functions and settings may come from any thread. Lock order: picture lock,
// then a display's lock. The draw callback runs under both, so it must not call
// back into this channel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "video/decode/CH264.h"
#include "video/decode/Mpeg4Decoder.h"
#include "video/display/VideoDisplay.h"
#include "video/osd/BitmapOverlays.h"

namespace ql {

class ChannelVideo {
public:
    explicit ChannelVideo(std::recursive_mutex &libraryLock);
    ~ChannelVideo();
    ChannelVideo(const ChannelVideo &) = delete;
    ChannelVideo &operator=(const ChannelVideo &) = delete;

    // The main window; the display is set up on the next picture.
    void setWindow(QL_HWND window);
    // Split windows of a composite picture: the layout from the camera mask and
    // kind, one window per part (null entries are skipped).
    void setSplitWindows(const QL_HWND windows[4], int cameraMask, int kind);
    void setMirror(bool mirror);

    // Decodes one H.264 access unit and presents it. Returns 1 when a new picture
    // was presented; a damaged or missing picture leaves the last one in place.
    // present = false decodes only (catching up to a picture already shown): the
    // current picture and the window stay as they are; 1 when it decoded.
    int showH264(const uint8_t *data, size_t length, bool keyFrame, bool present = true);
    // H.264 parameter sets from a recording's stream header (Annex B); kept for
    // every decoder instance this channel creates.
    void setH264ParameterSets(const uint8_t *data, size_t length);
    // MPEG-4 Part 2 configuration headers from a recording's stream header:
    // put before a key frame that has none when the decoder is set up on it.
    void setMpeg4Config(const uint8_t *data, size_t length);
    // Decodes one MPEG-4 frame (a key frame re-opens the decoder when needed).
    int showMpeg4(const uint8_t *data, size_t length, bool keyFrame, bool present = true);
    // A key frame announced a new picture format: the next key frame sets the
    // MPEG-4 decoder and the displays up afresh.
    void resetMpeg4();
    // Presents the last picture again without decoding.
    int redraw();
    // Replaces the current picture by a black one of its size and presents it.
    int blank();
    // Presents a picture decoded elsewhere (UYVY, width x 2 bytes a row), which
    // becomes the current picture.
    int showPicture(const uint8_t *uyvy, int width, int height);

    bool hasH264() const;
    int exceptionCount() const;
    int pictureWidth() const;
    int pictureHeight() const;

    VideoDisplay &display() { return m_display; }
    VideoDisplay &splitDisplay(int index) { return m_split[static_cast<size_t>(index & 3)]; }
    BitmapOverlays &bitmaps() { return m_bitmaps; }
    SplitLayout splitLayout() const;

    // Copies the current picture (or this split part) under the picture lock.
    // Returns false while no picture exists.
    bool copyPicture(std::vector<uint8_t> &uyvy, int &width, int &height) const;

private:
    uint8_t *workArea(int width, int height);
    void mirrorWorkArea();
    void storePicture(const PlanarPicture &picture);
    void storePicture(const PackedPicture &picture);
    int presentLocked();
    bool ensureDisplays(int width, int height);

    std::recursive_mutex &m_libraryLock;
    std::unique_ptr<CH264> m_h264;
    std::vector<uint8_t> m_h264Sets; // under m_pictureLock
    std::vector<uint8_t> m_mpeg4Config; // under m_pictureLock
    std::vector<uint8_t> m_mpeg4Joined; // configuration + key frame, under m_pictureLock
    std::unique_ptr<Mpeg4Decoder> m_mpeg4;
    bool m_mpeg4Ready = false;

    mutable std::mutex m_pictureLock;
    // guarded by m_pictureLock
    std::vector<uint8_t> m_work;  // UYVY, sized for the largest picture seen
    int m_width = 0;
    int m_height = 0;
    bool m_mirror = false;
    QL_HWND m_window = nullptr;
    bool m_displayReady = false;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    std::array<QL_HWND , 4> m_splitWindows{};
    SplitLayout m_layout;

    VideoDisplay m_display;
    std::array<VideoDisplay, 4> m_split;
    BitmapOverlays m_bitmaps;
};

}  // namespace ql
