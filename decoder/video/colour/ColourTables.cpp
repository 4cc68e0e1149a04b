#include "video/colour/ColourTables.h"

#include <algorithm>
#include <atomic>

namespace ql {

namespace {
std::atomic<int> g_buildCount{0};

// The widest chroma term and the sums it gives at the ends of the luma range must
// index inside the clamp tables.
constexpr int kWidestChroma = std::max({Bt601::kRedV, Bt601::kGreenU + Bt601::kGreenV, Bt601::kBlueU}) * 128;
static_assert(ColourTables::kBias + ((Bt601::kLuma * -16 + Bt601::kRound - kWidestChroma) >> Bt601::kShift) >= 0);
static_assert(ColourTables::kBias + ((Bt601::kLuma * 239 + Bt601::kRound + kWidestChroma) >> Bt601::kShift) < 1280);
}  // namespace

ColourTables::ColourTables()
{
    for (int c = 0; c < 256; ++c) {
        const int d = c - 128;
        m_y[c] = Bt601::kLuma * (c - 16) + Bt601::kRound;
        m_rv[c] = Bt601::kRedV * d;
        m_gu[c] = -Bt601::kGreenU * d;
        m_gv[c] = -Bt601::kGreenV * d;
        m_bu[c] = Bt601::kBlueU * d;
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
