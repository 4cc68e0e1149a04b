// CAudioCapture on SDL's disk driver: a tone file in, voice frames out.
#include "QUOLAN_Decoder.h"
#include "audio/CAudioCapture.h"
#include "disk_audio.h"
#include "sine.h"

namespace {

class Capture : public test::DiskAudio {};

TEST_F(Capture, ToneFileGives960ByteReadsOfVoiceFramesThatDecodeBackToTheTone)
{
    // Three seconds of a 1 kHz tone, 24000 samples; only the first two seconds are read back.
    const std::vector<int16_t> tone = test::Sine(1000, 8000, 3 * 8000, 8000);
    Record(tone);
    std::unique_ptr<CAudioCapture> capture = CAudioCapture::Open();
    ASSERT_TRUE(capture);
    uint8_t buffer[1024];
    // Read refuses until a full kReadSize of frames is queued; the 1024-byte buffer is larger than
    // needed.
    EXPECT_FALSE(capture->Read(buffer, sizeof buffer));  // nothing recorded yet

    std::vector<uint8_t> frames;
    for (int read = 0; read < 5; ++read) {
        ASSERT_TRUE(WaitFor([&] { return capture->Read(buffer, sizeof buffer); })) << "read " << read;
        EXPECT_EQ(buffer[0], 0x00);
        EXPECT_EQ(buffer[1], 0x01);
        EXPECT_EQ(buffer[2], 0x0A);
        EXPECT_EQ(buffer[3], 0x00);
        // Only the first kReadSize (960) bytes of each read hold frames, so only those are kept:
        // five reads give 200 frames of 24 bytes.
        frames.insert(frames.end(), buffer, buffer + CAudioCapture::kReadSize);
    }
    EXPECT_FALSE(capture->Read(buffer, 959));  // a buffer below 960 bytes is refused
    capture.reset();

    HI_VOICE_STATE dec;
    // Mode 4 decodes each 20-byte payload into 80 samples, 2 bits per sample.
    ASSERT_EQ(HI_VOICE_DecReset(&dec, 4), 0);
    std::vector<int16_t> pcm;
    for (size_t at = 0; at < frames.size(); at += 24) {
        ASSERT_EQ(frames[at + 1], 0x01);
        ASSERT_EQ(frames[at + 2], 10);
        int16_t samples[HI_VOICE_MAX_DECODED_SAMPLES];
        int16_t n = 0;
        ASSERT_EQ(HI_VOICE_DecodeFrame(&dec, frames.data() + at, samples, &n), 0);
        ASSERT_EQ(n, 80);
        pcm.insert(pcm.end(), samples, samples + n);
    }
    // 5 reads × 40 frames × 80 samples = 16000 samples, two seconds at 8000 Hz.
    ASSERT_EQ(pcm.size(), 5u * 40 * 80);
    // The tone is cut to the decoded length, and the first 400 samples are left out of the ratio.
    const double snr = test::SnrDb(std::vector<int16_t>(tone.begin(), tone.begin() + static_cast<long>(pcm.size())), pcm, 400);
    std::printf("capture: 2 s of a 1 kHz tone back at %.1f dB SNR\n", snr);
    EXPECT_GE(snr, 6.0);
}

TEST_F(Capture, NoInputDeviceGivesNoCapture)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(CAudioCapture::Open());
}

TEST_F(Capture, ClosingStopsTheInput)
{
    Record(test::Sine(440, 8000, 8000, 3000));
    std::unique_ptr<CAudioCapture> capture = CAudioCapture::Open();
    ASSERT_TRUE(capture);
    // Waits for at least three input blocks so the capture is running before its input is closed.
    ASSERT_TRUE(WaitFor([&] { return capture->Device().InputBlocks() >= 3; }));
    capture->Device().CloseInput();
    const int64_t blocks = capture->Device().InputBlocks();
    const int queued = capture->QueuedBytes();
    // Only whole frames are queued, so the queue holds a multiple of 24 bytes; neither the block
    // count nor the queue may grow in the 100 ms after closing.
    EXPECT_EQ(queued % 24, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(capture->Device().InputBlocks(), blocks);
    EXPECT_EQ(capture->QueuedBytes(), queued);
}

} // namespace
