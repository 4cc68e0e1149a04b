/*
 * Keeps four equal-length byte histories that scroll left as samples arrive, a count of samples
 * added since the last SetLength or Clear (capped at the length), and a bitmask of curves to show.
 */
#include "FrameRateHistory.h"

#include <algorithm>

namespace orx::player {

void FrameRateHistory::SetLength(int length)
{
    // Lengths below 2 become 2, so Add always has a slot to shift into and a back() to write.
    for (auto &curve : m_curves) curve.assign(size_t(std::max(length, 2)), kZeroLine);
    m_filled = 0;
}

void FrameRateHistory::Add(const GraphSample &sample)
{
    const uint8_t values[CurveCount] = {sample.x, sample.y, sample.z, sample.gyro};
    for (int c = 0; c < CurveCount; ++c) {
        auto &curve = m_curves[c];
        std::move(curve.begin() + 1, curve.end(), curve.begin());
        curve.back() = values[c];
    }
    m_filled = std::min(m_filled + 1, Length());
}

void FrameRateHistory::Clear()
{
    for (auto &curve : m_curves) std::fill(curve.begin(), curve.end(), kZeroLine);
    m_filled = 0;
}

void FrameRateHistory::SetVisible(Curve curve, bool visible)
{
    if (visible)
        m_mask |= 1u << curve;
    else
        m_mask &= ~(1u << curve);
}

} // namespace orx::player
