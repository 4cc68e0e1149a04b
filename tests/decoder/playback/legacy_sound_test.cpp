// Sound of the older recordings end to end: µ-law (".stm", ".car"), IMA ADPCM
// (".mad", ".m65") and MPEG audio (".atm") frames decoded through the file
// engine into the sound device, here SDL's disk driver. The generated sound is
// a tone of 300 Hz, then 400 Hz; the device's output must carry it.
#include "../audio/disk_audio.h"

#include "audio/WaveOutDevice.h"
#include "gen/legacy_recording.h"
#include "playback/CAVFileProce.h"
#include "stream/CChDecoder.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int64_t kStart = 1715500800; // 2024-05-12 08:00:00 UTC
constexpr uint32_t kInfoMsg = 0x0500;

class LegacySound : public test::DiskAudio {};

// Quarter-second windows of one channel with sound in them, and how many of
// those hold mostly the generated tone (300 Hz in the first second, 400 Hz in
// the next): the share of the window's power at the tone's frequency.
struct ToneWindows {
    int sounding = 0;
    int tonal = 0;
};

ToneWindows TonesOf(const std::vector<uint8_t> &played, int channels, int rate)
{
    std::vector<double> samples;
    for (size_t i = 0; i + 1 < played.size(); i += 2 * static_cast<size_t>(channels)) {
        int16_t s;
        std::memcpy(&s, played.data() + i, 2);
        samples.push_back(s);
    }
    ToneWindows result;
    const size_t n = static_cast<size_t>(rate) / 4;
    for (size_t at = 0; at + n <= samples.size(); at += n) {
        double mean = 0;
        for (size_t i = at; i < at + n; ++i)
            mean += samples[i];
        mean /= static_cast<double>(n);
        double energy = 0;
        for (size_t i = at; i < at + n; ++i)
            energy += (samples[i] - mean) * (samples[i] - mean);
        if (energy / static_cast<double>(n) < 1000.0 * 1000.0)
            continue; // silence, or the device's fill value
        ++result.sounding;
        double best = 0;
        for (const double pitch : {300.0, 400.0}) {
            // Goertzel: the power at one frequency, 1 for a pure tone of it.
            const double w = 2 * 3.14159265358979 * pitch / rate;
            double s1 = 0, s2 = 0;
            for (size_t i = at; i < at + n; ++i) {
                const double s0 = samples[i] - mean + 2 * std::cos(w) * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
            best = std::max(best, 2 * power / (static_cast<double>(n) * energy));
        }
        result.tonal += best > 0.6;
    }
    return result;
}

} // namespace

TEST_F(LegacySound, EveryOlderKindPlaysItsSound)
{
    const recgen::LegacyKind kinds[] = {recgen::LegacyKind::Stm, recgen::LegacyKind::Atm, recgen::LegacyKind::Mad,
                                        recgen::LegacyKind::Car, recgen::LegacyKind::M65};
    for (const recgen::LegacyKind kind : kinds) {
        SCOPED_TRACE(recgen::LegacyExtension(kind));
        std::filesystem::remove(outFile);
        recgen::LegacyPlan plan;
        plan.kind = kind;
        plan.durationSeconds = 2;
        plan.startUnixSeconds = kStart;
        plan.path = m_dir.file(recgen::LegacyFileName(kind, kStart, kStart + 2, 1));
        recgen::WriteLegacyRecording(plan);

        ql::HeadlessWindow window(352, 288, true);
        int channels = 0, rate = 0;
        {
            CAVFileProce engine;
            ASSERT_EQ(engine.Open(plan.path.c_str(), 0), 1);
            int32_t type = 0, sub = 0;
            ASSERT_EQ(engine.GetFileType(&type, &sub), 1);
            const WaveOutDevice::WaveFormat *format = WaveOutDevice::Format(CChDecoder::WaveFormatOf(type, sub));
            ASSERT_NE(format, nullptr);
            channels = format->channels;
            rate = format->samplesPerSec;
            engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
            ASSERT_EQ(engine.OpenSound(), 1);
            ASSERT_EQ(engine.StartPlay(window.handle()), 1);
            CChDecoder *d = engine.Decoder(0);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(WaitFor([&] { return window.present_count() >= 50; }, 10000));
            // The sound of the last frames drains from the ring into the device
            // (a last part shorter than the device's block stays).
            const int block = format->blockSize;
            ASSERT_TRUE(WaitFor([&] { return d->Audio().UsedBytes() < block; }, 5000));
            EXPECT_EQ(engine.StopPlay(), 1);
            EXPECT_EQ(engine.CloseSound(), 1);
        }
        const std::vector<uint8_t> played = Played();
        ASSERT_GT(played.size(), static_cast<size_t>(rate) * 2 * channels) << "over a second of sound";
        const ToneWindows tones = TonesOf(played, channels, rate);
        EXPECT_GE(tones.tonal, 4) << "of " << tones.sounding << " windows with sound";
        EXPECT_GE(tones.tonal * 4, tones.sounding * 3) << "of " << tones.sounding << " windows with sound";
    }
}
