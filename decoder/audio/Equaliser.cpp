/*
 * Holds one process-wide band equaliser. It precomputes second-order band-filter coefficients for
 * several centre-frequency sets at 11025, 22050, 44100 and 48000 Hz, keeps per-channel band gains
 * and a preamp as entered dB and as linear factors, and filters 16-bit mono blocks in place. Init
 * fills every table and selects one, and SelectLocked swaps the table pointer. Filter runs each
 * sample through two passes over the selected table, using 3-slot histories rotated by m_i, m_j
 * and m_k, and records per-band levels. Every public non-static member takes m_lock.
 */
#include "audio/Equaliser.h"

#include "ql/platform.h"

#include <algorithm>
#include <cmath>

namespace {

// Centre frequencies in Hz. Sets C to G are each designed at both 44100 and 48000 Hz.
constexpr double kSetA[] = {31, 62, 125, 250, 500, 1000, 2000, 3000, 4000, 5500};
constexpr double kSetB[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 11000};
constexpr double kSetC[] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
constexpr double kSetD[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr double kSetE[] = {25, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 16000};
constexpr double kSetF[] = {20,   31.5, 40,   50,   80,   100,  125,   160,   250,
                            315,  400,  500,  800,  1000, 1250, 1600,  2500,  3150,
                            4000, 5000, 8000, 10000, 12500, 16000, 20000};
constexpr double kSetG[] = {20,   25,   31.5, 40,   50,   63,   80,   100,   125,   160,   200,
                            250,  315,  400,  500,  630,  800,  1000, 1250,  1600,  2000,  2500,
                            3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

template <size_t N>
constexpr int Count(const double (&)[N])
{
    return static_cast<int>(N);
}

constexpr double kPi = 3.14159265358979323846;

} // namespace

Equaliser &Equaliser::Instance()
{
    // The instance is built on first call; its constructor runs the full InitLocked.
    static Equaliser instance;
    return instance;
}

Equaliser::Equaliser()
{
    std::lock_guard<std::mutex> guard(m_lock);
    InitLocked();
}

void Equaliser::Init()
{
    std::lock_guard<std::mutex> guard(m_lock);
    InitLocked();
}

void Equaliser::InitLocked()
{
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int b = 0; b < kMaxBands; ++b) {
            m_gain[b][ch] = BandGain(0.0);
            m_valueDb[b + 1][ch] = 0.0;
        }
        // PreampGain(20) is about 4.0; the 0.25 factor in Filter's output brings this back to
        // about unity gain.
        m_preamp[ch] = PreampGain(20.0);
        m_valueDb[0][ch] = 20.0;
    }
    ComputeTables();
    m_nBandCount = 10;
    m_nRate = kInitialRate;
    // The rate 8000 is neither 11025, 22050 nor 48000, so with the flag set this selects kC44.
    // Since m_nRate is already 8000, a first Filter at 8000 keeps that table.
    SelectLocked(10, kInitialRate, true);
    ResetHistoryLocked();
}

void Equaliser::ResetHistory()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ResetHistoryLocked();
}

void Equaliser::ClearHistoryLocked()
{
    for (auto &band : m_history)
        for (auto &h : band) h = History{};
    for (auto &band : m_history2)
        for (auto &h : band) h = History{};
}

void Equaliser::ResetHistoryLocked()
{
    ClearHistoryLocked();
    // Each dither value is one of -2, -1, 0 or 1.
    for (int &d : m_dither) d = static_cast<int>(m_random() % 4) - 2;
    m_nDitherIndex = 0;
}

double Equaliser::BandGain(double db)
{
    // 0 dB gives a gain of about 4e-11, so at the defaults the bands add almost nothing to the
    // output.
    return 0.25220207857061455 * std::exp(0.08017836180235399 * db) - 0.2522020785283656;
}

double Equaliser::PreampGain(double db)
{
    // 0 dB gives about 1.0, 10 dB about 2.0 and 20 dB about 4.0.
    return 0.9999994649721758 * std::exp(0.06931473865667184 * db) + 3.7119444716771826e-07;
}

bool Equaliser::ComputeBand(double centre, double octaves, double rate, BandCoefficients &out)
{
    out = BandCoefficients{};
    // f1 is the band's lower edge: centre 1000 at one octave gives 1000 / sqrt(2), about 707 Hz.
    const double f1 = centre / std::pow(2.0, octaves / 2.0);
    const double theta0 = 2.0 * kPi * centre / rate;
    const double theta1 = 2.0 * kPi * f1 / rate;
    const double c0 = std::cos(theta0);
    const double c1 = std::cos(theta1);
    const double s1 = std::sin(theta1);
    const double a = 0.5 * c0 * c0 - c1 * c0 + 0.5 - s1 * s1;
    const double b = c1 * c1 + 0.5 * c0 * c0 - c1 * c0 - 0.5 + s1 * s1;
    const double c = 0.125 * c0 * c0 - 0.25 * c1 * c0 + 0.125 - 0.25 * s1 * s1;
    // a, b and c are the coefficients of a quadratic in beta; h and r below are its roots h ± r,
    // found by completing the square.
    const double k = c - b * b / (4.0 * a);
    // Without a real root the band keeps the all-zero coefficients set at the top.
    if (-(k / a) < 0.0) {
        ql_trace("  **** Where are the roots?");
        return false;
    }
    const double h = -b / (2.0 * a);
    const double r = std::sqrt(-(k / a));
    // The smaller root is taken as beta.
    const double beta = std::min(h - r, h + r);
    const double alpha = (0.5 - beta) / 2.0;
    const double gamma = (0.5 + beta) * c0;
    out.beta2 = 2.0 * beta;
    out.alpha2 = 2.0 * alpha;
    out.gamma2 = 2.0 * gamma;
    return true;
}

void Equaliser::ComputeTables()
{
    const SetDesign designs[kTableCount] = {
        {kSetA, Count(kSetA), 1.0, 11025}, {kSetB, Count(kSetB), 1.0, 22050},
        {kSetC, Count(kSetC), 1.0, 44100}, {kSetD, Count(kSetD), 1.0, 44100},
        {kSetE, Count(kSetE), 2.0 / 3.0, 44100}, {kSetF, Count(kSetF), 1.0 / 3.0, 44100},
        {kSetG, Count(kSetG), 1.0 / 3.0, 44100}, {kSetC, Count(kSetC), 1.0, 48000},
        {kSetD, Count(kSetD), 1.0, 48000}, {kSetE, Count(kSetE), 2.0 / 3.0, 48000},
        {kSetF, Count(kSetF), 1.0 / 3.0, 48000}, {kSetG, Count(kSetG), 1.0 / 3.0, 48000},
    };
    for (int t = 0; t < kTableCount; ++t) {
        // Bands past a design's count, and bands whose ComputeBand failed, stay all zero. Such a
        // band's filter output stays 0 whatever its gain.
        std::fill(std::begin(m_tables[t]), std::end(m_tables[t]), BandCoefficients{});
        for (int b = 0; b < designs[t].bandCount; ++b)
            ComputeBand(designs[t].centres[b], designs[t].octaves, designs[t].rate, m_tables[t][b]);
    }
}

void Equaliser::Select(int bandCount, int rate, bool flag)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SelectLocked(bandCount, rate, flag);
}

void Equaliser::SelectLocked(int bandCount, int rate, bool flag)
{
    // The stored count is clamped to 1..33, but the switch below tests the unclamped value.
    m_nBandCount = std::clamp(bandCount, 1, kMaxBands);
    // The 11025 and 22050 tables ignore bandCount and flag and force 10 bands.
    if (rate == 11025) {
        m_pTable = m_tables[kA];
        m_nBandCount = 10;
        return;
    }
    if (rate == 22050) {
        m_pTable = m_tables[kB];
        m_nBandCount = 10;
        return;
    }
    // Any rate other than 48000, including 8000, uses the 44100 designs.
    const bool at48 = rate == 48000;
    switch (bandCount) {
    case 15: m_pTable = m_tables[at48 ? kE48 : kE44]; break;
    case 25: m_pTable = m_tables[at48 ? kF48 : kF44]; break;
    case 31: m_pTable = m_tables[at48 ? kG48 : kG44]; break;
    // Any other band count, 10 included, picks set C when flag is set and set D otherwise.
    default:
        if (flag)
            m_pTable = m_tables[at48 ? kC48 : kC44];
        else
            m_pTable = m_tables[at48 ? kD48 : kD44];
        break;
    }
}

int Equaliser::SetValue(int channel, int band, double db)
{
    // Only the upper band bound is checked, so any negative band sets the preamp.
    if (channel < 0 || channel >= kChannels || band >= kMaxBands) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (band < 0) {
        m_preamp[channel] = PreampGain(db);
        m_valueDb[0][channel] = db;
    } else {
        m_gain[band][channel] = BandGain(db);
        m_valueDb[band + 1][channel] = db;
    }
    return 1;
}

double Equaliser::GetBandGain(int channel, int band) const
{
    if (channel < 0 || channel >= kChannels || band < 0 || band >= kMaxBands) return 0.0;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_gain[band][channel];
}

double Equaliser::GetPreamp(int channel) const
{
    if (channel < 0 || channel >= kChannels) return 0.0;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_preamp[channel];
}

double Equaliser::GetValueDb(int channel, int band) const
{
    if (channel < 0 || channel >= kChannels || band >= kMaxBands) return 0.0;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_valueDb[band < 0 ? 0 : band + 1][channel];
}

int Equaliser::GetLevels(int channel, float *values, int count) const
{
    // Levels of bands beyond the current band count are not refreshed by Filter and keep earlier
    // values.
    if (!values || channel < 0 || channel >= kChannels || count >= kMaxBands - 1) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (count < m_nBandCount) return 0;
    for (int b = 0; b < count; ++b) values[b] = static_cast<float>(m_level[b][channel]);
    return 1;
}

int Equaliser::GetBandCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nBandCount;
}

int Equaliser::GetRate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nRate;
}

Equaliser::BandCoefficients Equaliser::GetCoefficients(int band) const
{
    if (band < 0 || band >= kMaxBands) return {};
    std::lock_guard<std::mutex> guard(m_lock);
    // The pointer is never null here, because the constructor's InitLocked selects a table.
    return m_pTable[band];
}

void Equaliser::Filter(int16_t *samples, int count, int rate)
{
    if (!samples || count <= 0) return;
    std::lock_guard<std::mutex> guard(m_lock);
    // A new rate keeps the band count and dither but passes flag false, so a 10-band table at
    // 16000 Hz becomes kD44.
    if (rate != m_nRate) {
        SelectLocked(m_nBandCount, rate, false);
        m_nRate = rate;
        ClearHistoryLocked();
    }
    constexpr int ch = 0;
    const int bands = m_nBandCount;
    for (int n = 0; n < count; ++n) {
        // The dither is read from the slot after m_nDitherIndex.
        const double d = m_dither[(m_nDitherIndex + 1) % kDitherSize];
        const double xi = m_preamp[ch] * samples[n] + d;
        double sum = 0.0;
        // Levels restart at each sample, so after Filter they describe only the block's last
        // sample.
        for (int b = 0; b < bands; ++b) m_level[b][ch] = 0.0;

        for (int b = 0; b < bands; ++b) {
            const BandCoefficients &cf = m_pTable[b];
            History &h = m_history[b][ch];
            h.x[m_i] = xi;
            // Band recurrence: y[n] = alpha2 (x[n] - x[n-2]) + gamma2 y[n-1] - beta2 y[n-2].
            h.y[m_i] = cf.alpha2 * (h.x[m_i] - h.x[m_k]) + cf.gamma2 * h.y[m_j] - cf.beta2 * h.y[m_k];
            sum += h.y[m_i] * m_gain[b][ch];
            m_level[b][ch] += std::fabs(h.y[m_i]) * m_gain[b][ch];
        }
        for (int b = 0; b < bands; ++b) {
            const BandCoefficients &cf = m_pTable[b];
            History &h = m_history2[b][ch];
            // The second pass feeds in the running sum, which grows as each band's output is
            // added, so later bands see earlier second-pass outputs.
            h.x[m_i] = sum;
            h.y[m_i] = cf.alpha2 * (h.x[m_i] - h.x[m_k]) + cf.gamma2 * h.y[m_j] - cf.beta2 * h.y[m_k];
            sum += h.y[m_i] * m_gain[b][ch];
            m_level[b][ch] += std::fabs(h.y[m_i]) * m_gain[b][ch] + 0.25 * std::fabs(m_history[b][ch].y[m_i]);
        }

        // Subtracting 0.25 d removes the dither carried in 0.25 xi. At the defaults, sum is about
        // 0 and out is about 0.25 x 4 x sample, which is about the sample.
        const double out = sum + 0.25 * xi - 0.25 * d;
        // Truncation goes toward zero, then the value is clamped to the 16-bit range.
        const double clamped = std::clamp(std::trunc(out), -32768.0, 32767.0);
        samples[n] = static_cast<int16_t>(clamped);

        // The slots rotate so the current sample becomes n-1 and n-1 becomes n-2. One rotation
        // serves every band and both passes.
        m_i = (m_i + 1) % 3;
        m_j = (m_j + 1) % 3;
        m_k = (m_k + 1) % 3;
        m_nDitherIndex = (m_nDitherIndex + 1) % kDitherSize;
    }
}
