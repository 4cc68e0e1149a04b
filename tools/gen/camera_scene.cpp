/*
 * Draws the synthetic picture of one recorder channel. The constructor paints everything that
 * never moves into an I420 buffer once. Paint copies that buffer for each frame, or draws the side
 * view anew, and then adds the moving road by distance. It also stamps the camera name and time in
 * the top left and writes the frame mark over neutral chroma. DefaultMoment maps a frame number to
 * a clock time and a route distance at 25 frames a second.
 */
#include "gen/camera_scene.h"

#include "gen/frame_pattern.h"
#include "gen/route.h"
#include "gen/scene_parts.h"
#include "recording/PlayTime.h"

#include <algorithm>
#include <cstdio>

namespace recgen {
namespace {

enum Kind { kFront, kRear, kCabin, kSide };

// Channels 2, 3 and 4 become rear, cabin and side; every other channel, including 0 and negatives,
// is drawn as the front view.
Kind kindOf(int channel) { return channel >= 2 && channel <= 4 ? static_cast<Kind>(channel - 1) : kFront; }

constexpr RoadView kFrontView{false, 0.45, 0.8, 1.3};
constexpr RoadView kRearView{true, 0.40, 0.6, 1.0};

} // namespace

PictureMoment DefaultMoment(uint32_t frame)
{
    PlayTime start{};
    start.year = 2024, start.month = 5, start.day = 12, start.hour = 8;
    PictureMoment m;
    // Each frame adds 40 ms, so frame 25 is one second after 08:00:00, and the route distance is
    // read at frame / 25 seconds.
    m.clockMs = PlayTimeToSeconds(start) * 1000 + static_cast<int64_t>(frame) * 40;
    m.distanceMetres = RouteDistanceAt(frame / 25.0);
    return m;
}

std::string CameraName(int channel)
{
    static const char *const kNames[] = {"FRONT", "REAR", "CABIN", "SIDE"};
    // kindOf keeps the index within 0-3, so the lookup stays in range for any channel: channel 7
    // gives "CH7 FRONT".
    return "CH" + std::to_string(channel) + " " + kNames[kindOf(channel)];
}

// Both stamps get min(width / 352, height / 288), at least 1: 704x576 gives 2, and 352x288 or
// anything smaller gives 1.
CameraScene::CameraScene(int channel, int width, int height)
    : m_channel(channel), m_width(width), m_height(height), m_kind(kindOf(channel)),
      m_nameStamp(std::max(1, std::min(width / 352, height / 288))),
      m_timeStamp(std::max(1, std::min(width / 352, height / 288))), m_name(CameraName(channel))
{
    // The chroma planes are half size rounded up, so a 353-wide picture gets 177 chroma columns;
    // every byte of all three planes starts at 128.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    m_still.assign(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch, 128);
    m_stillCanvas.y = m_still.data();
    m_stillCanvas.u = m_stillCanvas.y + static_cast<size_t>(width) * height;
    m_stillCanvas.v = m_stillCanvas.u + static_cast<size_t>(cw) * ch;
    m_stillCanvas.width = width;
    m_stillCanvas.height = height;
    m_stillCanvas.strideY = width;
    m_stillCanvas.strideUV = cw;
    switch (m_kind) {
    case kFront: DrawRoadStill(m_stillCanvas, kFrontView); break;
    case kRear: DrawRoadStill(m_stillCanvas, kRearView); break;
    case kCabin: DrawCabin(m_stillCanvas); break;
    default: break; // the side view moves everywhere
    }
}

void CameraScene::Paint(const Canvas &out, uint32_t frame, const PictureMoment &moment)
{
    if (m_kind == kSide)
        DrawSide(out, moment.distanceMetres);
    else
        out.CopyFrom(m_stillCanvas);
    if (m_kind == kFront) DrawRoadMoving(out, kFrontView, moment.distanceMetres);
    if (m_kind == kRear) DrawRoadMoving(out, kRearView, moment.distanceMetres);

    const int margin = std::max(4, m_height / 48);
    m_nameStamp.Draw(out, margin, margin, m_name);
    // This rounds toward negative infinity for clock values before 1970, so -1 ms gives second -1
    // rather than 0.
    const int64_t seconds = moment.clockMs >= 0 ? moment.clockMs / 1000 : (moment.clockMs - 999) / 1000;
    // Date and time under the camera's name: the bottom-left corner is where
    // the player draws its own time line.
    m_timeStamp.Draw(out, margin, margin + m_nameStamp.Height() + margin / 2, StampTime(seconds));

    // The mark sits on neutral grey chroma, so that converted to RGB it stays black and white.
    const MarkRect area = FrameMarkArea(m_width, m_height);
    // The loop covers every half-resolution row and column the mark area touches; the ends round
    // up, so an odd edge is included.
    for (int row = area.y / 2; row < (area.y + area.height + 1) / 2; ++row)
        for (int col = area.x / 2; col < (area.x + area.width + 1) / 2; ++col) {
            out.u[row * out.strideUV + col] = 128;
            out.v[row * out.strideUV + col] = 128;
        }
    DrawFrameMark(out.y, m_width, m_height, out.strideY, FrameMark{m_channel, frame});
}

} // namespace recgen
