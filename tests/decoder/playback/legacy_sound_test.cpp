// Sound of the older recordings end to end: µ-law (".stm", ".car"), IMA ADPCM
// (".mad", ".m65") and MPEG audio (".atm") frames decoded through the file
// engine into the sound device, here SDL's disk driver. The generated sound is
// a 300 Hz tone for its first second; the device's output must carry it.
#include "../audio/disk_audio.h"

#include "audio/WaveOutDevice.h"
#include "gen/legacy_recording.h"
#include "playback/CAVFileProce.h"
#include "stream/CChDecoder.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int64_t kStart = 1715500800; // 2024-05-12 08:00:00 UTC
constexpr uint32_t kInfoMsg = 0x0500;

class LegacySound : public test::DiskAudio {};

// The tone's pitch from the zero crossings of 0.4 s of one channel, starting
// where the sound starts; 0 when no sound was written.
double PitchOf(const std::vector<uint8_t> &played, int channels, int rate)
{
    std::vector<int16_t> samples;
    for (size_t i = 0; i + 1 < played.size(); i += 2 * static_cast<size_t>(channels)) {
        int16_t s;
        std::memcpy(&s, played.data() + i, 2);
        samples.push_back(s);
    }
    size_t start = 0;
    while (start < samples.size() && std::abs(samples[start]) < 1500)
        ++start;
    const size_t length = static_cast<size_t>(rate) * 2 / 5;
    if (start + length + static_cast<size_t>(rate) / 20 > samples.size())
        return 0;
    start += static_cast<size_t>(rate) / 20; // past any fade-in of the codec
    int crossings = 0;
    for (size_t i = start + 1; i < start + length; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings / 2.0 / 0.4;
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
        EXPECT_NEAR(PitchOf(played, channels, rate), 300.0, 20.0);
    }
}
