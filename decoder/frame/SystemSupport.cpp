#include "frame/SystemSupport.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdlib>

namespace ql {

namespace {

constexpr int kSize = 10;

// Converts the test picture to one format; false when the conversion cannot be
// set up or does not run.
bool Convert(AVPixelFormat format, const uint8_t *const planes[3], const int strides[3], uint8_t *out, int outStride)
{
    SwsContext *context =
        sws_getContext(kSize, kSize, AV_PIX_FMT_YUV420P, kSize, kSize, format, SWS_POINT, nullptr, nullptr, nullptr);
    if (!context)
        return false;
    uint8_t *dst[4] = {out, nullptr, nullptr, nullptr};
    int dstStride[4] = {outStride, 0, 0, 0};
    const int rows = sws_scale(context, planes, strides, 0, kSize, dst, dstStride);
    sws_freeContext(context);
    return rows == kSize;
}

} // namespace

bool YuvPathAvailable()
{
    // Saturated red in BT.601 studio range.
    uint8_t y[kSize * kSize], u[kSize * kSize / 4], v[kSize * kSize / 4];
    for (uint8_t &s : y)
        s = 81;
    for (uint8_t &s : u)
        s = 90;
    for (uint8_t &s : v)
        s = 240;
    const uint8_t *const planes[3] = {y, u, v};
    const int strides[3] = {kSize, kSize / 2, kSize / 2};

    uint8_t uyvy[kSize * kSize * 2];
    if (!Convert(AV_PIX_FMT_UYVY422, planes, strides, uyvy, kSize * 2))
        return false;
    for (int i = 0; i < kSize * kSize * 2; i += 4) {
        if (uyvy[i] != 90 || uyvy[i + 1] != 81 || uyvy[i + 2] != 240 || uyvy[i + 3] != 81)
            return false;
    }

    uint16_t rgb565[kSize * kSize];
    if (!Convert(AV_PIX_FMT_RGB565LE, planes, strides, reinterpret_cast<uint8_t *>(rgb565), kSize * 2))
        return false;
    const int red = rgb565[0] >> 11, green = (rgb565[0] >> 5) & 0x3F, blue = rgb565[0] & 0x1F;
    return red >= 28 && green <= 4 && blue <= 2;
}

} // namespace ql
