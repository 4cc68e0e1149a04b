// The graph's data: four histories (X, Y, Z, gyro) of one-byte samples, the
// newest last, and the mask of visible curves.
#pragma once

#include "VehicleData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orx::player {

class FrameRateHistory {
public:
    enum Curve { X, Y, Z, Gyro, CurveCount };
    static constexpr int kDefaultLength = 110;
    static constexpr uint8_t kZeroLine = 127;

    FrameRateHistory() { SetLength(kDefaultLength); }

    // Every history becomes `length` samples on the zero line.
    void SetLength(int length);
    int Length() const { return int(m_curves[0].size()); }
    // Shifts each history by one and puts the sample at the end.
    void Add(const GraphSample &sample);
    void Clear();
    const std::vector<uint8_t> &Samples(Curve curve) const { return m_curves[curve]; }
    // How many samples were added since the last clear (at most the length).
    int Filled() const { return m_filled; }

    // Mask bits: 1 X, 2 Y, 4 Z, 8 gyro; all set at start.
    void SetVisible(Curve curve, bool visible);
    bool Visible(Curve curve) const { return m_mask & (1u << curve); }
    unsigned Mask() const { return m_mask; }

private:
    std::array<std::vector<uint8_t>, CurveCount> m_curves;
    unsigned m_mask = 0xF;
    int m_filled = 0;
};

} // namespace orx::player
