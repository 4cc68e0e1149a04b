// WaveOutDevice on SDL's disk driver: what reaches the device, block by block.
#include "audio/AudioFrameBuffer.h"
#include "audio/WaveOutDevice.h"
#include "disk_audio.h"

#include <spandsp.h>

#include <cstring>

namespace {

using test::DiskAudio;

// Reads the bytes as native 16-bit samples; an odd last byte is dropped.
std::vector<int16_t> Samples(const std::vector<uint8_t> &bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// Runs of a sample classification: (class, length).
std::vector<std::pair<char, size_t>> Runs(const std::vector<int16_t> &samples, const std::function<char(int16_t)> &kind)
{
    // For example, samples 0, 0, 5000, 5000, 5000 classed '0', '0', 'P', 'P', 'P' give the runs
    // ('0', 2) and ('P', 3).
    std::vector<std::pair<char, size_t>> runs;
    for (int16_t s : samples) {
        const char k = kind(s);
        if (runs.empty() || runs.back().first != k) runs.push_back({k, 0});
        ++runs.back().second;
    }
    return runs;
}

std::vector<uint8_t> Constant(int bytes, int16_t sample)
{
    std::vector<uint8_t> b(static_cast<size_t>(bytes));
    // Fills two bytes at a time; with an odd count the last byte stays zero.
    for (int i = 0; i + 1 < bytes; i += 2) std::memcpy(&b[static_cast<size_t>(i)], &sample, 2);
    return b;
}

class WaveOut : public DiskAudio {
protected:
    void SetUp() override
    {
        DiskAudio::SetUp();
        // The ring's blocks have the channel block size, and SetRing makes the device play from
        // this ring.
        ASSERT_EQ(ring.Init(AudioFrameBuffer::kChannelBlockSize, 64), 1);
        device.SetRing(&ring);
    }
    // Opens the output and waits for count block-done notifications.
    void Play(int format, int64_t count)
    {
        // Counting from base lets Play wait for count new blocks even after earlier opens in the
        // same test.
        const int64_t base = device.OutputBlocks();
        ASSERT_EQ(device.OpenOutput(format), 1);
        EXPECT_TRUE(WaitFor([&] { return device.OutputBlocks() >= base + count; }));
    }
    AudioFrameBuffer ring;
    WaveOutDevice device;
};

TEST_F(WaveOut, FormatsAndBlockSizes)
{
    // These are the block sizes of formats 0 to 3. Indices 4 and -1 give no format, so
    // OpenOutput(4) fails, and closing or pausing an output that never opened returns 0.
    const int blocks[] = {508, 9216, 4050, 1600};
    for (int i = 0; i < WaveOutDevice::kFormatCount; ++i) EXPECT_EQ(WaveOutDevice::Format(i)->blockSize, blocks[i]);
    EXPECT_EQ(WaveOutDevice::Format(0)->formatTag, 7);
    EXPECT_EQ(WaveOutDevice::Format(1)->extraSize, 22);
    EXPECT_EQ(WaveOutDevice::Format(1)->avgBytesPerSec, 192000);
    EXPECT_EQ(WaveOutDevice::Format(4), nullptr);
    EXPECT_EQ(WaveOutDevice::Format(-1), nullptr);
    EXPECT_EQ(device.OpenOutput(4), 0);
    EXPECT_EQ(device.CloseOutput(), 0);
    EXPECT_EQ(device.Pause(1), 0);
}

TEST_F(WaveOut, MutedDevicePlaysBlocksOfByte100AfterTwoBlocksOfSilence)
{
    // Muted, the device plays at least two blocks of zero bytes, then format 3 blocks of 1600
    // bytes where every byte is 100.
    device.Mute(1);
    Play(3, 6);
    EXPECT_EQ(device.OpenOutput(3), 0);  // already open
    ASSERT_EQ(device.CloseOutput(), 1);
    const std::vector<uint8_t> played = Played();
    size_t first = 0;
    while (first < played.size() && played[first] == 0) ++first;
    EXPECT_GE(first, 2u * 1600);
    // Six blocks were awaited, so at least four blocks of fill must follow the silence.
    ASSERT_GE(played.size() - first, 4u * 1600);
    for (size_t i = first; i < played.size(); ++i) ASSERT_EQ(played[i], 100) << "byte " << i;
}

// Two blocks P and Q, then nothing: each buffer plays its previous block again
// while the reads fail, four blocks in all, then blocks of byte value 100.
TEST_F(WaveOut, UnderrunRepeatsThePreviousBlocksFourTimesThenPlays100)
{
    // Each 1600-byte block holds 800 identical samples; after these two the ring is empty.
    const auto p = Constant(1600, 5000), q = Constant(1600, -5000);
    ASSERT_EQ(ring.Write(p.data(), 1600), 1);
    ASSERT_EQ(ring.Write(q.data(), 1600), 1);
    Play(3, 10);
    ASSERT_EQ(device.CloseOutput(), 1);
    // The equaliser runs on the way out: allow its rounding.
    const auto runs = Runs(Samples(Played()), [](int16_t s) {
        if (s == 0) return '0';
        if (std::abs(s - 5000) <= 1) return 'P';
        if (std::abs(s + 5000) <= 1) return 'Q';
        // The fill byte 100 is 0x64, so two fill bytes read back as the sample 0x6464.
        if (s == 0x6464) return 'F';
        return '?';
    });
    // The expected order is leading silence, P and Q from the ring, then P Q P Q again while reads
    // fail, then fill. Runs 1 to 6 each last one block of 800 samples.
    const std::string expected = "0PQPQPQF";
    ASSERT_GE(runs.size(), expected.size());
    std::string got;
    for (const auto &r : runs) got += r.first;
    EXPECT_EQ(got.substr(0, expected.size()), expected);
    EXPECT_EQ(runs.size(), expected.size()) << got;  // nothing after the fill
    EXPECT_GE(runs[0].second, 1600u);
    for (size_t i = 1; i < 7 && i < runs.size(); ++i) EXPECT_EQ(runs[i].second, 800u) << "run " << i;
}

TEST_F(WaveOut, VolumeScalesLeftAndRight)
{
    // Mono plays the low 16 bits.
    for (int i = 0; i < 8; ++i) ring.Write(Constant(1600, 8000).data(), 1600);
    // The low 16 bits, 0x4000 of 0x10000, set the mono gain to a quarter, so 8000 plays as 2000.
    device.SetVolume(0xFFFF0000u | 0x4000u);
    EXPECT_EQ(device.GetVolume(), 0xFFFF4000u);
    Play(3, 5);
    device.CloseOutput();
    int quarter = 0;
    for (int16_t s : Samples(Played())) quarter += std::abs(s - 2000) <= 1;
    // Eight blocks were queued and five awaited, so at least three blocks of 800 samples must show
    // the quarter level.
    EXPECT_GE(quarter, 3 * 800);

    // Stereo: left full, right half.
    std::vector<uint8_t> block(9216);
    for (size_t i = 0; i < block.size(); i += 2) {
        const int16_t s = 10000;
        std::memcpy(&block[i], &s, 2);
    }
    ring.Clear();
    for (int i = 0; i < 3; ++i) ring.Write(block.data(), 9216);
    // The low half 0xFFFF keeps the left channel at full scale, and the high half 0x8000 halves
    // the right, so 10000 becomes 5000.
    device.SetVolume(0x8000FFFFu);
    Play(1, 4);
    device.CloseOutput();
    const std::vector<int16_t> stereo = Samples(Played());
    int pairs = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2)
        pairs += std::abs(stereo[i] - 10000) <= 1 && std::abs(stereo[i + 1] - 5000) <= 1;
    // A 9216-byte block of format 1 holds 9216 / 4 = 2304 left–right pairs; at least two blocks
    // must show the scaled pair.
    EXPECT_GE(pairs, 2 * 2304);
}

TEST_F(WaveOut, MuLawIsExpandedAtTheDeviceAndNotFiltered)
{
    // Format 0 carries one byte per sample, and the device expands these 0x80 bytes.
    std::vector<uint8_t> block(508, 0x80);
    for (int i = 0; i < 4; ++i) ring.Write(block.data(), 508);
    Play(0, 6);  // two blocks of silence come first
    device.CloseOutput();
    // Silence (0xFF, not zero bytes), the blocks (repeated while the ring is empty),
    // then the fill byte.
    int loud = 0;
    for (int16_t s : Samples(Played())) {
        loud += s == ulaw_to_linear(0x80);
        // Exact equality shows that no equaliser rounding is applied on this format. Only silence,
        // the written byte or the fill byte 100 may appear, each expanded.
        ASSERT_TRUE(s == 0 || s == ulaw_to_linear(0x80) || s == ulaw_to_linear(100)) << s;
    }
    // All four 508-byte blocks of 0x80 must be heard.
    EXPECT_GE(loud, 4 * 508);
}

TEST_F(WaveOut, PauseStopsAndRestartsTheBlocks)
{
    device.Mute(1);
    Play(3, 2);
    // Pausing returns 1; a notification already under way may still land within the 400 ms.
    ASSERT_EQ(device.Pause(1), 1);
    const int64_t before = device.OutputBlocks();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LE(device.OutputBlocks(), before + 1);  // a notification in flight may finish
    ASSERT_EQ(device.Pause(0), 1);
    // After resuming, three more blocks must complete.
    EXPECT_TRUE(WaitFor([&] { return device.OutputBlocks() >= before + 3; }));
    EXPECT_EQ(device.CloseOutput(), 1);
}

TEST_F(WaveOut, UnmutingClearsTheRing)
{
    // Muting leaves the 1600 queued bytes in place; unmuting empties the ring.
    ring.Write(Constant(1600, 1).data(), 1600);
    device.Mute(1);
    EXPECT_EQ(ring.UsedBytes(), 1600);
    device.Mute(0);
    EXPECT_EQ(ring.UsedBytes(), 0);
}

TEST_F(WaveOut, ReopensAfterCloseAndFailsWithoutADevice)
{
    for (int i = 0; i < 3; ++i) {
        // Opens formats 0, 1 and 2 in turn; IsOutputOpen must follow each open and close.
        ASSERT_EQ(device.OpenOutput(i % 4), 1);
        EXPECT_TRUE(device.IsOutputOpen());
        ASSERT_EQ(device.CloseOutput(), 1);
        EXPECT_FALSE(device.IsOutputOpen());
    }
    // With an unknown driver, both OpenOutput and OpenInput return 0 and the output stays closed.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(device.OpenOutput(3), 0);
    EXPECT_FALSE(device.IsOutputOpen());
    EXPECT_EQ(device.OpenInput(), 0);
}

TEST(WaveOutDummy, OpensAndClosesOnTheDummyDriver)
{
    // Output and input are opened together on one device, five times over, on a driver that needs
    // no files.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioFrameBuffer ring;
    ASSERT_EQ(ring.Init(1600, 8), 1);
    WaveOutDevice device;
    device.SetRing(&ring);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(device.OpenOutput(3), 1);
        ASSERT_EQ(device.OpenInput(), 1);
        EXPECT_EQ(device.CloseInput(), 1);
        EXPECT_EQ(device.CloseOutput(), 1);
    }
}

} // namespace
