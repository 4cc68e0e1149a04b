/*
 * Decodes one key frame of a capture request into 24-bit pixels and counts the live capture
 * objects. Decode finds the frame with findIFrame and decodes it as YV12 output. It converts the
 * planar picture to RGB565 and widens that to blue, green, red bytes. It then draws the optional
 * outline over the whole picture and copies the selected part row by row into the caller's buffer.
 * The control header bytes are read from the start of the input, ahead of the frame.
 */
#include "video/capture/CCaptureRBGImage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "video/capture/VideoImage.h"
#include "video/colour/ColourConvert.h"
#include "video/decode/Mpeg4Decoder.h"

namespace {
// Each constructor increments it and each destructor decrements it, so living() reports the
// objects not yet destroyed.
std::atomic<int> g_living{0};
}

CCaptureRBGImage::CCaptureRBGImage(int value1, int value2) : m_value1(value1), m_value2(value2)
{
    g_living.fetch_add(1);
}

CCaptureRBGImage::~CCaptureRBGImage()
{
    g_living.fetch_sub(1);
}

int CCaptureRBGImage::living()
{
    return g_living.load();
}

namespace ql {

// The tag is searched first and the start code only after it, so a start code before the tag is
// ignored. The frame length runs to the end of the input, not to any later tag. Fewer than eight
// bytes give false.
bool findIFrame(const uint8_t *bytes, size_t length, size_t &offset, size_t &frameLength)
{
    static const uint8_t kTag[4] = {'0', '0', 'd', 'c'};
    static const uint8_t kStart[4] = {0x00, 0x00, 0x01, 0xB0};
    if (!bytes || length < 8)
        return false;
    const uint8_t *end = bytes + length;
    const uint8_t *tag = std::search(bytes, end, kTag, kTag + 4);
    if (tag == end)
        return false;
    const uint8_t *start = std::search(tag + 4, end, kStart, kStart + 4);
    if (start == end)
        return false;
    offset = static_cast<size_t>(start - bytes);
    frameLength = length - offset;
    return true;
}

namespace {
// Codes outside 1-6 select the whole picture. Odd sizes round the halves down: w = 705 gives
// quadrants 352 wide starting at x 0 or 352, so the last column is left out.
PictureRect selection(int code, int w, int h)
{
    switch (code) {
    case 1: return {0, 0, w / 2, h / 2};
    case 2: return {w / 2, 0, w / 2, h / 2};
    case 3: return {0, h / 2, w / 2, h / 2};
    case 4: return {w / 2, h / 2, w / 2, h / 2};
    case 5: return {0, 0, w, h / 2};
    case 6: return {0, h / 2, w, h / 2};
    default: return {0, 0, w, h};
    }
}

// A one-pixel white outline; edges in units of 6 pixels (12 above 400), clipped.
void drawOutline(uint8_t *bgr, int w, int h, const uint8_t *edges)
{
    const int ux = w <= 400 ? 6 : 12;
    const int uy = h <= 400 ? 6 : 12;
    const int x1 = std::min(std::min(edges[0], edges[2]) * ux, w - 1);
    const int x2 = std::min(std::max(edges[0], edges[2]) * ux, w - 1);
    const int y1 = std::min(std::min(edges[1], edges[3]) * uy, h - 1);
    const int y2 = std::min(std::max(edges[1], edges[3]) * uy, h - 1);
    auto put = [&](int x, int y) { std::memset(bgr + (static_cast<size_t>(y) * w + x) * 3, 0xFF, 3); };
    for (int x = x1; x <= x2; ++x) {
        put(x, y1);
        put(x, y2);
    }
    for (int y = y1; y <= y2; ++y) {
        put(x1, y);
        put(x2, y);
    }
}
}  // namespace

}  // namespace ql

int CCaptureRBGImage::Decode(const uint8_t *bytes, size_t length, uint8_t *buffer, size_t bufferSize, int *width,
                             int *height)
{
    using namespace ql;
    size_t offset = 0, frameLength = 0;
    if (!buffer || !width || !height || length < 6 || !findIFrame(bytes, length, offset, frameLength))
        return 0;
    Mpeg4Decoder decoder;
    if (!decoder.Open(bytes + offset, frameLength, Mpeg4Decoder::Output::Yv12))
        return 0;
    const int w = decoder.width();
    const int h = decoder.height();
    // Only the width is range-checked. A width outside 300-720, or a decode that does not return
    // 1, fails the call before any conversion.
    if (w < 300 || w > 720 || decoder.Decode(bytes + offset, frameLength) != 1)
        return 0;
    const PlanarPicture picture = decoder.planar();
    std::vector<uint8_t> rgb565(static_cast<size_t>(w) * h * 2);
    convertI420ToRgb565(picture, PictureRect{0, 0, w, h}, rgb565.data(), w * 2);
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    widenRgb565ToBgr24(rgb565.data(), w * 2, w, h, bgr.data(), w * 3, false);
    if (bytes[0] != 0)
        drawOutline(bgr.data(), w, h, bytes + 2);
    const PictureRect part = selection(bytes[1], w, h);
    const size_t need = static_cast<size_t>(part.width) * part.height * 3;
    if (bufferSize < need)
        return 0;
    for (int row = 0; row < part.height; ++row)
        std::memcpy(buffer + static_cast<size_t>(row) * part.width * 3,
                    bgr.data() + (static_cast<size_t>(part.y + row) * w + part.x) * 3,
                    static_cast<size_t>(part.width) * 3);
    *width = part.width;
    *height = part.height;
    return 1;
}

