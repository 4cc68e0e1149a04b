// The surface a VideoDisplay presents into: a window's two display roles
// (client size, whether it converts YUV itself) and its present operation.
//
// Threading: present() is called on the decode thread under the display lock.
#pragma once

#include <cstdint>

#include "video/colour/Picture.h"

namespace ql {

struct PresentFrame {
    PixelFormat format = PixelFormat::Uyvy;
    int width = 0;
    int height = 0;
    const uint8_t *plane[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

class PresentTarget {
public:
    virtual ~PresentTarget() = default;
    // False once the window is gone: nothing is presented any more.
    virtual bool isWindow() const = 0;
    virtual bool clientSize(int &width, int &height) const = 0;
    // True when the surface accepts UYVY/I420 and converts it itself.
    virtual bool yuvCapable() const = 0;
    virtual void present(const PresentFrame &frame, const PictureRect &destination) = 0;
};

}  // namespace ql
