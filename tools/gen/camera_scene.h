// The picture of one recorder camera: a drawn scene for the channel (1 front
// road, 2 rear road, 3 cabin, 4 side and kerb; others as channel 1), the camera's
// name and the recorder's date and time stamped in the top and bottom left, and
// the frame mark in the bottom-right corner.
#ifndef ORX_GEN_CAMERA_SCENE_H
#define ORX_GEN_CAMERA_SCENE_H

#include "gen/canvas.h"
#include "gen/picture_stamp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recgen {

// When a picture was taken and where the vehicle was then.
struct PictureMoment {
    int64_t clockMs = 0;       // the recorder's clock (ms since 1970, date and time read as UTC)
    double distanceMetres = 0; // driven from the start of the drive
};

// The moment of picture `frame` of a recording that starts at 2024-05-12 08:00:00
// at the start of the drive, 25 pictures a second.
PictureMoment DefaultMoment(uint32_t frame);

// The camera's name as stamped: "CH1 FRONT", "CH2 REAR", "CH3 CABIN", "CH4 SIDE".
std::string CameraName(int channel);

class CameraScene {
public:
    CameraScene(int channel, int width, int height);
    CameraScene(const CameraScene &) = delete;
    CameraScene &operator=(const CameraScene &) = delete;
    int Channel() const { return m_channel; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Draws picture `frame` into the canvas (of this scene's size).
    void Paint(const Canvas &out, uint32_t frame, const PictureMoment &moment);

private:
    int m_channel, m_width, m_height, m_kind;
    std::vector<uint8_t> m_still; // what stays still in the picture, I420
    Canvas m_stillCanvas;
    PictureStamp m_nameStamp, m_timeStamp;
    std::string m_name;
};

} // namespace recgen

#endif
