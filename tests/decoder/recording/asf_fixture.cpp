/*
 * Writes the small ASF recordings the reader tests open, through libasf, and builds their frame
 * lists. Each frame's payload is filled from its position in the list, so a test can tell which
 * frame a read returned. RegularFrames produces a steady 25-frame-a-second list with side data and
 * audio merged in time order.
 */
#include "asf_fixture.h"

#include "asf/asf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

std::vector<uint8_t> FixturePayload(size_t index, uint32_t size)
{
    std::vector<uint8_t> p(size);
    // Byte i is byte i % 4 of index, lowest first: index 1 gives 01 00 00 00 repeated, and index 0
    // gives all zeros.
    for (uint32_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>((index >> (8 * (i % 4))) & 0xFF);
    return p;
}

void WriteFixtureAsf(const std::filesystem::path &path, const std::vector<TestFrame> &frames,
                     int64_t creationUnixSeconds)
{
    std::filesystem::create_directories(path.parent_path());
    ASF_LibInit();
    ASF_WRITER w = nullptr;
    ASSERT_EQ(ASF_CreateWriter(&w, path.c_str()), ASF_OK);
    ASF_VIDEO_PARAMS video{};
    video.width = 352;
    video.height = 288;
    video.fourcc = 0x34363248; // "H264"
    ASF_AUDIO_PARAMS audio{};
    audio.format_tag = 0x45;
    audio.samples_per_second = 8000;
    audio.channels = 1;
    audio.bit_rate = 16000;
    audio.avg_bytes_per_second = 2000;
    int vs = 0, as = 0, ss = 0;
    ASSERT_EQ(ASF_SetVideoStreamParams(w, &vs, &video), ASF_OK);
    ASSERT_EQ(ASF_SetAudioStreamParams(w, &as, &audio), ASF_OK);
    ASSERT_EQ(ASF_SetBinaryStreamParams(w, &ss, nullptr, 0), ASF_OK);
    ASSERT_EQ(ASF_SetCreationTime(w, creationUnixSeconds), ASF_OK);
    ASSERT_EQ(ASF_BeginWriting(w), ASF_OK);
    for (size_t i = 0; i < frames.size(); ++i) {
        const TestFrame &f = frames[i];
        // Side frames go to the binary stream. The payload index is the position in the whole
        // list, audio and side data included.
        const int stream = f.stream == Stream::Video ? vs : f.stream == Stream::Audio ? as : ss;
        const std::vector<uint8_t> payload = FixturePayload(i, f.size);
        ASSERT_EQ(ASF_WriteFrame(w, stream, payload.data(), f.size, f.ms, f.key ? 1 : 0), ASF_OK) << i;
    }
    ASSERT_EQ(ASF_EndWriting(w), ASF_OK);
    ASF_DestroyWriter(w);
}

std::vector<TestFrame> RegularFrames(int seconds, int64_t firstMs)
{
    std::vector<TestFrame> frames;
    for (int i = 0; i < seconds * 25; ++i) {
        const int64_t t = firstMs + i * 40;
        frames.push_back({Stream::Video, t, i % 25 == 0, static_cast<uint32_t>(i % 25 == 0 ? 3000 : 400)});
        if (i % 5 == 0) frames.push_back({Stream::Side, t, true, 60});
    }
    // audio every 100 ms, in time order after the pictures of the same time
    std::vector<TestFrame> merged;
    int64_t nextAudio = firstMs;
    for (const TestFrame &f : frames) {
        // Audio due before a picture is emitted ahead of it. Audio at the same time as a picture
        // therefore follows it, and no audio is written past the last picture.
        while (nextAudio < f.ms) {
            merged.push_back({Stream::Audio, nextAudio, true, 220});
            nextAudio += 100;
        }
        merged.push_back(f);
    }
    return merged;
}
