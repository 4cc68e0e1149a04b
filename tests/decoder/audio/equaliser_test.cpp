/*
 * Checks the shared Equaliser through its public calls. It covers the mapping from dB settings to
 * band and preamp gains, and that default settings move no sample by more than one unit. It also
 * checks which coefficient set Select picks for a band count, rate and flag, and how a boosted
 * band and the level meter respond to tones. Finally it checks that a new rate in Filter or a new
 * AudioFrameBuffer resets the state.
 */
#include "audio/AudioFrameBuffer.h"
#include "audio/Equaliser.h"
#include "sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

class EqualiserTest : public ::testing::Test {
protected:
    // Equaliser::Instance is shared by every test, so Init runs before and after each one to stop
    // settings carrying over.
    void SetUp() override { eq.Init(); }
    void TearDown() override { eq.Init(); }
    Equaliser &eq = Equaliser::Instance();
};

// Leaves out the first skip samples, where the filter is still settling; v must hold more than
// skip samples.
double Rms(const std::vector<int16_t> &v, size_t skip)
{
    double sum = 0;
    for (size_t i = skip; i < v.size(); ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - skip));
}

TEST_F(EqualiserTest, GainConversions)
{
    ASSERT_EQ(eq.SetValue(0, 3, 12.0), 1);
    // Through this exponential, 12 dB on band 3 of channel 0 maps to a gain of about 0.408, and 0
    // dB maps to a gain of zero.
    const double expected = 0.25220207857061455 * std::exp(0.9621403416282479) - 0.2522020785283656;
    EXPECT_DOUBLE_EQ(eq.GetBandGain(0, 3), expected);
    EXPECT_NEAR(eq.GetBandGain(0, 3), 0.408, 0.0005);
    EXPECT_DOUBLE_EQ(eq.GetValueDb(0, 3), 12.0);
    EXPECT_NEAR(eq.GetBandGain(1, 3), Equaliser::BandGain(0.0), 1e-15);  // channel 1 untouched
    EXPECT_NEAR(Equaliser::BandGain(0.0), 0.0, 1e-10);
    // The preamp is a linear factor instead: 20 dB gives 4.0 and 0 dB gives 1.0.
    EXPECT_NEAR(Equaliser::PreampGain(20.0), 4.0, 1e-6);
    EXPECT_NEAR(Equaliser::PreampGain(0.0), 1.0, 1e-6);
    // A negative band is the preamp; bands run to 32.
    ASSERT_EQ(eq.SetValue(1, -1, 0.0), 1);
    EXPECT_NEAR(eq.GetPreamp(1), 1.0, 1e-6);
    // Channel 0 is never given a preamp here yet reads 4.0, the value PreampGain(20.0) yields,
    // while channel 1 was just set to 0 dB.
    EXPECT_NEAR(eq.GetPreamp(0), 4.0, 1e-6);
    // Band indices up to 32 are accepted and 33 is refused; channel 2 is refused, so only channels
    // 0 and 1 are accepted.
    EXPECT_EQ(eq.SetValue(0, 32, 3.0), 1);
    EXPECT_EQ(eq.SetValue(0, 33, 3.0), 0);
    EXPECT_EQ(eq.SetValue(2, 0, 3.0), 0);
}

TEST_F(EqualiserTest, DefaultsReturnEverySampleApartFromRounding)
{
    std::mt19937 rng(5);
    std::vector<int16_t> in(20000);
    for (auto &s : in) s = static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768);
    // The two extremes and zero are forced at the start so the one-unit bound is also checked at
    // full scale.
    in[0] = 32767;
    in[1] = -32768;
    in[2] = 0;
    std::vector<int16_t> out = in;
    eq.Filter(out.data(), static_cast<int>(out.size()), 8000);
    int changed = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_LE(std::abs(out[i] - in[i]), 1) << "sample " << i << " in " << in[i];
        changed += out[i] != in[i];
    }
    std::printf("defaults: %d of %zu samples moved by one\n", changed, in.size());
}

TEST_F(EqualiserTest, InitialTableIsSetCAt44100AndRatesSelectTheirSets)
{
    Equaliser::BandCoefficients want;
    // After Init the table is set C, designed for 44100 Hz, although the rate reads 8000 and there
    // are 10 bands.
    EXPECT_EQ(eq.GetBandCount(), 10);
    EXPECT_EQ(eq.GetRate(), 8000);
    ASSERT_TRUE(Equaliser::ComputeBand(60, 1.0, 44100, want));
    EXPECT_DOUBLE_EQ(eq.GetCoefficients(0).beta2, want.beta2);
    ASSERT_TRUE(Equaliser::ComputeBand(16000, 1.0, 44100, want));
    EXPECT_DOUBLE_EQ(eq.GetCoefficients(9).alpha2, want.alpha2);
    // Slots past the band count hold zero coefficients.
    EXPECT_EQ(eq.GetCoefficients(10).gamma2, 0.0);  // never an eleventh band

    struct Case {
        int bands, rate;
        bool flag;
        int expectBands, band;
        double centre, octaves, designRate;
    };
    // Each case gives the Select inputs, the band count expected and one band to check. It also
    // gives the centre, width in octaves and design rate that ComputeBand must reproduce for that
    // band. For example, 31 bands at 22050 Hz with the flag set gives only 10 bands, and 8000 Hz
    // falls back to the 44100 Hz set with band 0 at 31 Hz.
    const Case cases[] = {
        {10, 11025, false, 10, 9, 5500, 1.0, 11025},   {31, 22050, true, 10, 7, 4000, 1.0, 22050},
        {10, 48000, true, 10, 1, 170, 1.0, 48000},      {10, 48000, false, 10, 9, 16000, 1.0, 48000},
        {15, 48000, false, 15, 14, 16000, 2.0 / 3, 48000}, {25, 44100, false, 25, 1, 31.5, 1.0 / 3, 44100},
        {31, 32000, false, 31, 30, 20000, 1.0 / 3, 44100}, {10, 8000, false, 10, 0, 31, 1.0, 44100},
    };
    for (const Case &c : cases) {
        eq.Select(c.bands, c.rate, c.flag);
        EXPECT_EQ(eq.GetBandCount(), c.expectBands) << c.rate;
        const bool real = Equaliser::ComputeBand(c.centre, c.octaves, c.designRate, want);
        const Equaliser::BandCoefficients got = eq.GetCoefficients(c.band);
        EXPECT_DOUBLE_EQ(got.beta2, want.beta2) << c.rate << " band " << c.band;
        EXPECT_DOUBLE_EQ(got.alpha2, want.alpha2);
        EXPECT_DOUBLE_EQ(got.gamma2, want.gamma2);
        if (real) {
            // alpha = (1/2 - beta) / 2, gamma = (1/2 + beta) cos(2 pi f / fs)
            EXPECT_NEAR(got.alpha2, 0.5 - got.beta2 / 2, 1e-12);
            EXPECT_NEAR(got.gamma2, (1.0 + got.beta2) * std::cos(2 * M_PI * c.centre / c.designRate), 1e-12);
        }
    }
}

// Set C is designed for 44100 Hz and runs at 8000 Hz, so band 5 (3000 Hz) acts at
// 3000 x 8000 / 44100 = 544 Hz.
TEST_F(EqualiserTest, BoostedBandRaisesItsFrequencyOnly)
{
    ASSERT_EQ(eq.SetValue(0, 5, 12.0), 1);
    auto gain = [&](double hz) {
        // Clearing the history before each tone keeps one measurement from leaking into the next;
        // the RMS ratio is taken after the first 2000 samples.
        eq.ResetHistory();
        std::vector<int16_t> in = test::Sine(hz, 8000, 8000, 4000.0);
        std::vector<int16_t> out = in;
        eq.Filter(out.data(), static_cast<int>(out.size()), 8000);
        return Rms(out, 2000) / Rms(in, 2000);
    };
    const double atCentre = gain(3000.0 * 8000 / 44100);
    const double farAway = gain(3000.0);
    std::printf("band 5 at +12 dB: x%.2f at 544 Hz, x%.2f at 3000 Hz\n", atCentre, farAway);
    EXPECT_GT(atCentre, 1.5);
    // At 3000 Hz, far from the scaled centre, the level must stay within 10 percent of the input.
    EXPECT_LT(std::abs(farAway - 1.0), 0.1);
}

TEST_F(EqualiserTest, LevelMeterReportsTheBandsOfTheLastSample)
{
    // Every band of channel 0 gets the same 6 dB, so the meter shows where the 544 Hz tone falls
    // rather than which band is boosted.
    for (int b = 0; b < 10; ++b) eq.SetValue(0, b, 6.0);
    std::vector<int16_t> in = test::Sine(544.0, 8000, 800, 8000.0);
    eq.Filter(in.data(), static_cast<int>(in.size()), 8000);
    float levels[31] = {};
    // A count of 9 or 32, or channel 2, is refused with 0; the band count, 10, is accepted and
    // returns 1.
    EXPECT_EQ(eq.GetLevels(0, levels, 9), 0);  // fewer than the band count
    EXPECT_EQ(eq.GetLevels(0, levels, 32), 0);
    EXPECT_EQ(eq.GetLevels(2, levels, 10), 0);
    ASSERT_EQ(eq.GetLevels(0, levels, 10), 1);
    float loudest = 0;
    int at = -1;
    for (int b = 0; b < 10; ++b)
        if (levels[b] > loudest) loudest = levels[b], at = b;
    // 544 Hz is band 5's scaled centre, so band 5 reads loudest.
    EXPECT_EQ(at, 5);
    EXPECT_GT(loudest, 0.0f);
}

TEST_F(EqualiserTest, AnotherRateReselectsWithTheFlagClearAndANewRingResetsEverything)
{
    eq.SetValue(0, 2, 9.0);
    std::vector<int16_t> block(100, 1000);
    // A block at 48000 Hz makes the equaliser reselect for that rate with the flag clear. That
    // gives set D, whose band 0 is 31 Hz designed at 48000 Hz.
    eq.Filter(block.data(), 100, 48000);
    EXPECT_EQ(eq.GetRate(), 48000);
    Equaliser::BandCoefficients want;
    ASSERT_TRUE(Equaliser::ComputeBand(31, 1.0, 48000, want));  // set D
    EXPECT_DOUBLE_EQ(eq.GetCoefficients(0).beta2, want.beta2);
    { AudioFrameBuffer ring; }
    EXPECT_EQ(eq.GetRate(), 8000);
    EXPECT_NEAR(eq.GetBandGain(0, 2), Equaliser::BandGain(0.0), 1e-15);
}

} // namespace
