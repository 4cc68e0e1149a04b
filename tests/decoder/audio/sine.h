// Test signals and their comparison.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace test {

inline std::vector<int16_t> Sine(double hz, int rate, int samples, double amplitude = 8000.0)
{
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
    return out;
}

// Signal-to-noise ratio of decoded against original in dB, from sample skip on.
inline double SnrDb(const std::vector<int16_t> &original, const std::vector<int16_t> &decoded, size_t skip)
{
    double signal = 0, noise = 0;
    for (size_t i = skip; i < original.size() && i < decoded.size(); ++i) {
        signal += double(original[i]) * original[i];
        const double e = double(original[i]) - decoded[i];
        noise += e * e;
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace test
