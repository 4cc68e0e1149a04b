// The frame number a generated picture carries in its mark, read from a
// presented frame (any of the formats a window is handed); -1 when the picture
// holds no readable mark (a cleared window, a damaged picture).
#pragma once

#include "gen/frame_pattern.h"

#include "ql/window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline int64_t FrameMarkOf(const QL_FRAME *f, int *channel = nullptr)
{
    if (!f || f->width <= 0 || f->height <= 0)
        return -1;
    recgen::FrameMark mark;
    bool ok = false;
    if (f->format == QL_FMT_I420) {
        ok = recgen::ReadFrameMark(f->plane[0], f->width, f->height, f->stride[0], &mark);
    } else {
        std::vector<uint8_t> luma(static_cast<size_t>(f->width) * static_cast<size_t>(f->height));
        for (int y = 0; y < f->height; ++y) {
            const uint8_t *row = f->plane[0] + static_cast<size_t>(y) * static_cast<size_t>(f->stride[0]);
            uint8_t *out = luma.data() + static_cast<size_t>(y) * static_cast<size_t>(f->width);
            for (int x = 0; x < f->width; ++x) {
                if (f->format == QL_FMT_UYVY)
                    out[x] = row[x * 2 + 1];
                else if (f->format == QL_FMT_RGB32)
                    out[x] = row[x * 4 + 1];
                else if (f->format == QL_FMT_RGB24)
                    out[x] = row[x * 3 + 1];
                else
                    out[x] = static_cast<uint8_t>(((row[x * 2] | row[x * 2 + 1] << 8) >> 5 & 0x3f) << 2);
            }
        }
        ok = recgen::ReadFrameMark(luma.data(), f->width, f->height, f->width, &mark);
    }
    if (!ok)
        return -1;
    if (channel)
        *channel = mark.channel;
    return static_cast<int64_t>(mark.frame);
}

} // namespace bench
