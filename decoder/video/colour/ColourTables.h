// YUV to RGB565 look-up tables, built once per process. They hold the BT.601
// limited-range matrix of the YUV presentation path (ql::Bt601) in fixed point, so
// both presentation paths show the same picture. The conversion needs no
// multiplication per pixel: the luma and chroma terms and the clamp-and-reduce
// step are table look-ups.
#pragma once

#include <cstdint>

#include "ql/picture.h"

namespace ql {

class ColourTables {
public:
    static const ColourTables &instance();
    // How many times the tables were built in this process (always 1 once used).
    static int buildCount();

    // One pixel from its luma and the chroma terms of its pair.
    uint16_t rgb565Terms(int y, int rv, int guv, int bu) const
    {
        const int l = m_y[y];
        return static_cast<uint16_t>(m_r5[kBias + ((l + rv) >> Bt601::kShift)] |
                                     m_g6[kBias + ((l + guv) >> Bt601::kShift)] |
                                     m_b5[kBias + ((l + bu) >> Bt601::kShift)]);
    }

    uint16_t rgb565(int y, int u, int v) const { return rgb565Terms(y, m_rv[v], m_gu[u] + m_gv[v], m_bu[u]); }

    // Fixed-point terms: luma (with the rounding constant) and chroma,
    // R = y[Y] + rv[V], G = y[Y] + gu[U] + gv[V], B = y[Y] + bu[U], then shifted.
    int32_t m_y[256];
    int32_t m_rv[256];
    int32_t m_gu[256];
    int32_t m_gv[256];
    int32_t m_bu[256];
    // Clamped component reduced to its place in the 16-bit word, indexed by value + kBias.
    static constexpr int kBias = 512;
    uint16_t m_r5[1280];
    uint16_t m_g6[1280];
    uint16_t m_b5[1280];

private:
    ColourTables();
};

}  // namespace ql
