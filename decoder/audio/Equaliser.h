// Equaliser: the process-wide band equaliser every 16-bit audio ring passes its
// blocks through on the way out, with a per-band level meter.
//
// Threading: one instance for the process (Instance()); every member takes the
// equaliser's own lock, so rings read on different threads may filter at the same
// time (they still share the filter histories). Lock order: a ring's lock, then
// this lock; nothing is called out of this class while its lock is held.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>

class Equaliser {
public:
    static constexpr int kMaxBands = 33;  // bands 0 to 32
    static constexpr int kChannels = 2;
    static constexpr int kDitherSize = 256;
    static constexpr int kInitialRate = 8000;

    // The coefficients of one band, each stored doubled as the filter uses them.
    struct BandCoefficients {
        double beta2 = 0;
        double alpha2 = 0;
        double gamma2 = 0;
    };
    // One coefficient set as designed: centre frequencies, bandwidth and rate.
    struct SetDesign {
        const double *centres;
        int bandCount;
        double octaves;
        double rate;
    };

    static Equaliser &Instance();

    // Gains of every band to 0 dB, preamp to 20 dB, all coefficient sets computed,
    // 10 bands at 8000 Hz on the set chosen for (10, 8000, flag set), histories
    // cleared and the dither table refilled.
    void Init();
    // Clears the histories and refills the dither table.
    void ResetHistory();
    // Chooses the coefficient table for (band count, rate, flag); see Select below.
    void Select(int bandCount, int rate, bool flag);

    // Sets the gain of band (0 to 32) or, for a negative band, the preamp of a
    // channel (0 or 1) from a value in dB. Returns 0 for a band above 32 or a bad channel.
    int SetValue(int channel, int band, double db);
    double GetBandGain(int channel, int band) const;
    double GetPreamp(int channel) const;
    double GetValueDb(int channel, int band) const;
    // Copies count level values (band by band) of channel into values. Returns 0
    // when count is below the band count or above 32.
    int GetLevels(int channel, float *values, int count) const;

    // Filters a block of 16-bit mono samples in place (channel 0). A rate other than
    // the one in use reselects the table with the flag clear and clears the histories.
    void Filter(int16_t *samples, int count, int rate);

    int GetBandCount() const;
    int GetRate() const;
    BandCoefficients GetCoefficients(int band) const;

    // dB to linear: a band gain and the preamp factor.
    static double BandGain(double db);
    static double PreampGain(double db);
    // The coefficients of one band of a design; false (all zero) when the design
    // equation has no real root.
    static bool ComputeBand(double centre, double octaves, double rate, BandCoefficients &out);

private:
    Equaliser();

    // Coefficient tables: A (11025), B (22050), then C to G at 44100 and at 48000.
    enum Table { kA, kB, kC44, kD44, kE44, kF44, kG44, kC48, kD48, kE48, kF48, kG48, kTableCount };
    struct History {
        double x[3];
        double y[3];
    };

    void InitLocked();
    void ClearHistoryLocked();
    void ResetHistoryLocked();
    void SelectLocked(int bandCount, int rate, bool flag);
    void ComputeTables();

    mutable std::mutex m_lock;
    // guarded by m_lock
    int m_nBandCount = 10;
    int m_nRate = kInitialRate;
    const BandCoefficients *m_pTable = nullptr;
    BandCoefficients m_tables[kTableCount][kMaxBands] = {};
    double m_preamp[kChannels] = {};
    double m_gain[kMaxBands][kChannels] = {};
    double m_valueDb[kMaxBands + 1][kChannels] = {};  // [0] is the preamp, [b + 1] band b
    History m_history[kMaxBands][kChannels] = {};
    History m_history2[kMaxBands][kChannels] = {};
    int m_i = 2, m_j = 1, m_k = 0;  // history slots of x[n], x[n-1], x[n-2]
    int m_dither[kDitherSize] = {};
    int m_nDitherIndex = 0;
    double m_level[kMaxBands][kChannels] = {};
    std::minstd_rand m_random;
};
