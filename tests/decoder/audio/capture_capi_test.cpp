// The capture and voice codec exports, through the shared library as a caller uses them.
#include "QUOLAN_Decoder.h"
#include "disk_audio.h"
#include "sine.h"

#include <dlfcn.h>

namespace {

// Every test here runs with SDL's disk driver, which reads its input from a file written by
// Record.
class CaptureApi : public test::DiskAudio {};

TEST_F(CaptureApi, OpenReadClose)
{
    // Two seconds of a 1 kHz tone: 16000 samples at 8000 Hz and amplitude 8000. It is recorded
    // before the capture opens so the driver has a file to read.
    Record(test::Sine(1000, 8000, 2 * 8000, 8000));
    QL_HAUDIOCAPTURE capture = QL_OpenAudioCapture();
    ASSERT_NE(capture, nullptr);
    uint8_t buffer[960];
    int32_t length = 960;
    EXPECT_EQ(QL_ReadAudioBuffer(capture, buffer, &length), 0);  // right after opening
    EXPECT_EQ(length, 960);
    // Polls until enough frames are queued for a whole 960-byte read, which returns 1 and leaves
    // length at 960.
    ASSERT_TRUE(WaitFor([&] { return QL_ReadAudioBuffer(capture, buffer, &length) == 1; }));
    EXPECT_EQ(length, 960);
    // Each 24-byte voice frame starts 00 01 0A 00. The third byte, 10, is the payload length in
    // 16-bit words, so a frame is 4 + 2 × 10 = 24 bytes and a read holds 960 / 24 = 40 frames.
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0x01);
    EXPECT_EQ(buffer[2], 0x0A);
    EXPECT_EQ(buffer[3], 0x00);
    // Byte 2 of each of the 40 frames, at offsets 2, 26, 50 and so on, must carry the same payload
    // length.
    for (int f = 0; f < 40; ++f) EXPECT_EQ(buffer[24 * f + 2], 0x0A) << "frame " << f;

    // A buffer too small, or missing arguments: nothing read, length unchanged.
    ASSERT_TRUE(WaitFor([&] {
        int32_t probe = 959;
        return QL_ReadAudioBuffer(capture, buffer, &probe) == 0 && probe == 959;
    }));
    EXPECT_EQ(QL_ReadAudioBuffer(capture, nullptr, &length), 0);
    EXPECT_EQ(QL_ReadAudioBuffer(capture, buffer, nullptr), 0);
    EXPECT_EQ(QL_CloseAudioCapture(capture), 1);
    EXPECT_EQ(QL_CloseAudioCapture(capture), 0);  // closing twice is harmless
    length = 960;
    EXPECT_EQ(QL_ReadAudioBuffer(capture, buffer, &length), 0);  // a closed handle
}

TEST_F(CaptureApi, NullAndForeignHandles)
{
    int32_t length = 960;
    uint8_t buffer[960];
    EXPECT_EQ(QL_CloseAudioCapture(nullptr), 0);
    EXPECT_EQ(QL_ReadAudioBuffer(nullptr, buffer, &length), 0);
    int notACapture = 0;
    // The address of an int was never returned by QL_OpenAudioCapture, and both read and close
    // turn it away with 0.
    EXPECT_EQ(QL_ReadAudioBuffer(reinterpret_cast<QL_HAUDIOCAPTURE>(&notACapture), buffer, &length), 0);
    EXPECT_EQ(QL_CloseAudioCapture(reinterpret_cast<QL_HAUDIOCAPTURE>(&notACapture)), 0);
}

TEST_F(CaptureApi, OpensAndClosesRepeatedly)
{
    Record(test::Sine(1000, 8000, 800, 8000));  // the disk driver needs a file to read
    for (int i = 0; i < 10; ++i) {
        QL_HAUDIOCAPTURE capture = QL_OpenAudioCapture();
        ASSERT_NE(capture, nullptr) << "round " << i;
        EXPECT_EQ(QL_CloseAudioCapture(capture), 1);
    }
}

TEST_F(CaptureApi, NoInputDeviceGivesNull)
{
    // An unknown driver name leaves SDL without an input device, so opening yields null; TearDown
    // restores the dummy driver.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(QL_OpenAudioCapture(), nullptr);
}

TEST(VoiceApi, KitIsExportedAndRoundTrips)
{
    // RTLD_DEFAULT searches every loaded object, so each of these names must be exported by the
    // linked library.
    for (const char *name : {"HI_VOICE_EncReset", "HI_VOICE_EncodeFrame", "HI_VOICE_DecReset", "HI_VOICE_DecodeFrame",
                             "QL_OpenAudioCapture", "QL_ReadAudioBuffer", "QL_CloseAudioCapture"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    const std::vector<int16_t> pcm = test::Sine(1000, 8000, 160, 8000);
    HI_VOICE_STATE enc, dec;
    ASSERT_EQ(HI_VOICE_EncReset(&enc, 6), 0);
    ASSERT_EQ(HI_VOICE_DecReset(&dec, 6), 0);
    uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
    ASSERT_EQ(HI_VOICE_EncodeFrame(&enc, pcm.data(), frame, 160), 0);
    // Mode 6 packs 160 samples into 40 words, 80 payload bytes, which is 4 bits per sample.
    EXPECT_EQ(frame[2], 40);
    int16_t out[HI_VOICE_MAX_DECODED_SAMPLES];
    int16_t n = 0;
    ASSERT_EQ(HI_VOICE_DecodeFrame(&dec, frame, out, &n), 0);
    EXPECT_EQ(n, 160);
    // A null state is rejected with the codec's own error code.
    EXPECT_EQ(static_cast<uint32_t>(HI_VOICE_DecodeFrame(nullptr, frame, out, &n)), HI_VOICE_ERR_NULL_STATE);
}

} // namespace
