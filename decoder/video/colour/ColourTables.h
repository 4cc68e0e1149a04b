// YUV to RGB565 look-up tables, built once per process. The conversion needs no
// multiplication per pixel: chroma contributions and the clamp-and-reduce step are
// table look-ups.
#pragma once

#include <cstdint>

namespace ql {

class ColourTables {
public:
    static const ColourTables &instance();
    // How many times the tables were built in this process (always 1 once used).
    static int buildCount();

    // One pixel from its luma and the chroma terms of its pair.
    uint16_t rgb565Terms(int y, int rv, int guv, int bu) const
    {
        return static_cast<uint16_t>(m_r5[kBias + y + rv] | m_g6[kBias + y + guv] | m_b5[kBias + y + bu]);
    }

    uint16_t rgb565(int y, int u, int v) const
    {
        return static_cast<uint16_t>(m_r5[kBias + y + m_rv[v]] | m_g6[kBias + y + m_gu[u] + m_gv[v]] |
                                     m_b5[kBias + y + m_bu[u]]);
    }

    // Chroma terms: R = Y + rv[V], G = Y + gu[U] + gv[V], B = Y + bu[U].
    int16_t m_rv[256];
    int16_t m_gu[256];
    int16_t m_gv[256];
    int16_t m_bu[256];
    // Clamped component reduced to its place in the 16-bit word, indexed by value + kBias.
    static constexpr int kBias = 512;
    uint16_t m_r5[1280];
    uint16_t m_g6[1280];
    uint16_t m_b5[1280];

private:
    ColourTables();
};

}  // namespace ql
