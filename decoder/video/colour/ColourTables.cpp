#include "video/colour/ColourTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ql {

namespace {
std::atomic<int> g_buildCount{0};
}

ColourTables::ColourTables()
{
    for (int c = 0; c < 256; ++c) {
        const double d = c - 128;
        m_rv[c] = static_cast<int16_t>(std::lround(1.4013377926 * d));
        m_gu[c] = static_cast<int16_t>(std::lround(-0.3444108761 * d));
        m_gv[c] = static_cast<int16_t>(std::lround(-0.7136038186 * d));
        m_bu[c] = static_cast<int16_t>(std::lround(1.7734138973 * d));
    }
    for (int i = 0; i < 1280; ++i) {
        const int v = std::clamp(i - kBias, 0, 255);
        m_r5[i] = static_cast<uint16_t>((v >> 3) << 11);
        m_g6[i] = static_cast<uint16_t>((v >> 2) << 5);
        m_b5[i] = static_cast<uint16_t>(v >> 3);
    }
    g_buildCount.fetch_add(1);
}

const ColourTables &ColourTables::instance()
{
    static const ColourTables tables;
    return tables;
}

int ColourTables::buildCount()
{
    return g_buildCount.load();
}

}  // namespace ql
