// The stream engine through the exported functions, on headless windows.
#include "StreamTestSupport.h"
#include "VideoTestSupport.h"

#include "QUOLAN_Decoder.h"
#include "stream/CAVDataProc.h"
#include "frame/DeferredRelease.h"
#include "frame/Library.h"
#include "stream/CChDecoder.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qltest;

namespace {

// Looks up the shared handle behind the opaque QL_HDECODER and returns its stream engine, or null
// once the handle is unknown, for example after QL_CloseDecoder.
CAVDataProc *Engine(QL_HDECODER h)
{
    std::shared_ptr<CDecoderHanlde> handle = ql::FindDecoder(h);
    return handle ? handle->StreamEngine() : nullptr;
}

// A barcode clip split into access units, made once for the whole program.
struct Clip {
    std::vector<uint8_t> stream;
    std::vector<AccessUnit> units;
    Bytes Unit(size_t i) const
    {
        // Copies one access unit out of the whole stream, from its offset to offset plus length;
        // the casts to long are for the iterator arithmetic.
        return Bytes(stream.begin() + static_cast<long>(units[i].offset),
                     stream.begin() + static_cast<long>(units[i].offset + units[i].length));
    }
};

const Clip &TestClip()
{
    // A function-local static is built once, on first use, even if tests run it from several
    // threads. If makeBarcodeClip fails, the clip stays empty, and each test that needs frames
    // checks units.size() first. The file lives only as long as the TempDir; only its bytes are
    // kept.
    static Clip clip = [] {
        Clip c;
        TempDir dir;
        const std::string path = dir.file("clip.264");
        if (makeBarcodeClip(path, 352, 288, 100, 25)) {
            c.stream = readFile(path);
            c.units = splitAccessUnits(c.stream);
        }
        return c;
    }();
    return clip;
}

// Pushes one MediaFrame as the network library does: header, then payload.
void PushFrame(QL_HDECODER h, uint32_t tag, const Bytes &payload, uint64_t time)
{
    // ASSERT_EQ in a void helper returns from the helper only, so a failed push marks the test
    // failed but the caller goes on.
    const Bytes header = MediaHeader(tag, payload.size(), time);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, header.data(), static_cast<uint32_t>(header.size())), 1);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, payload.data(), static_cast<uint32_t>(payload.size())), 1);
}

// Frame i is stamped start + i * stepUs, so with start 1000000 and step 40000 the third unit (i =
// 2) carries 1080000; key units get the key tag.
void PushClip(QL_HDECODER h, size_t count, uint64_t start, uint64_t stepUs)
{
    const Clip &clip = TestClip();
    for (size_t i = 0; i < count; ++i)
        PushFrame(h, clip.units[i].key ? ql::kTagVideoKey : ql::kTagVideo, clip.Unit(i), start + i * stepUs);
}

// Frame numbers of the pictures drawn, read from the composed picture's barcode.
struct DrawLog {
    std::mutex lock;
    std::vector<int> numbers;
    static void Callback(const QL_DRAW_CONTEXT *dc, void *user)
    {
        auto *self = static_cast<DrawLog *>(user);
        // Runs on the decode thread; the picture is read before taking the lock, so the lock only
        // guards the vector.
        const Bytes luma = DrawnLuma(dc);
        std::lock_guard<std::mutex> guard(self->lock);
        self->numbers.push_back(readBarcode(luma.data(), dc->width, dc->width, dc->height));
    }
};

struct BinaryLog {
    std::mutex lock;
    std::vector<std::pair<Bytes, int>> records;
    static void Callback(void *user, const uint8_t *data, uint32_t length, int32_t channel)
    {
        auto *self = static_cast<BinaryLog *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->records.emplace_back(Bytes(data, data + length), channel);
    }
};

// n stamps give n - 1 gaps; fewer than two stamps give none.
std::vector<int64_t> Gaps(const std::vector<int64_t> &times)
{
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

// Averages the half-open range [from, to): for v = {40, 30, 50}, Mean(v, 0, 2) is 35.
double Mean(const std::vector<int64_t> &v, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(v[i]);
    return sum / static_cast<double>(to - from);
}

} // namespace

TEST(StreamEngine, OpenChecksTheTypeAndKindTable)
{
    struct Case {
        int type, kind;
        bool ok;
    } cases[] = {{1, 1, true}, {1, 2, true}, {1, 3, false}, {2, 4, false}, {2, 5, true}, {2, 7, true},
                 {3, 3, true}, {3, 5, false}, {4, 99, true}, {5, 10, true}, {5, 11, false}, {5, 12, true},
                 {6, 12, true}, {6, -1, true}, {7, 1, false}, {0, 0, false}};
    // Each handle that opens must report the type it was opened with, and is closed again so no
    // case leaks into the next.
    for (const Case &c : cases) {
        QL_HDECODER h = QL_OpenDecoder(c.type, c.kind);
        EXPECT_EQ(h != nullptr, c.ok) << c.type << "," << c.kind;
        if (h) {
            ASSERT_NE(Engine(h), nullptr);
            EXPECT_EQ(Engine(h)->Type(), c.type);
            EXPECT_EQ(QL_CloseDecoder(h), 1);
        }
    }
}

TEST(StreamEngine, PushedRecordingIsShownInOrderWithSideDataToTheCallback)
{
    const Clip &clip = TestClip();
    ASSERT_GE(clip.units.size(), 50u);
    ql::HeadlessWindow window(352, 288, true);
    QL_HDECODER h = QL_OpenDecoder(6, 12);
    ASSERT_NE(h, nullptr);
    DrawLog drawn;
    BinaryLog side;
    QL_SetDrawCallBack(h, 0, &DrawLog::Callback, &drawn);
    QL_SetBFrameCallBack(h, &side, &BinaryLog::Callback);
    ASSERT_EQ(QL_StartDecode(h, 3, window.handle(), 0, 1), 1); // channel 3 decodes into slot 0
    // Only slot 0 is made, whatever channel number was passed to the start call.
    ASSERT_NE(Engine(h)->Slot(0), nullptr);
    EXPECT_EQ(Engine(h)->Slot(3), nullptr);

    const size_t frames = 50;
    for (size_t i = 0; i < frames; ++i) {
        // Side data goes in after frames 0, 10, 20, 30 and 40, stamped 20 ms after its video
        // frame, so five records of 60, 70, ..., 100 bytes filled with 0, 10, ..., 40 are
        // expected.
        PushFrame(h, clip.units[i].key ? ql::kTagVideoKey : ql::kTagVideo, clip.Unit(i), 1000000 + i * 40000);
        if (i % 10 == 0)
            PushFrame(h, ql::kTagSideData, Filled(60 + i, static_cast<uint8_t>(i)), 1000000 + i * 40000 + 20000);
    }
    PushFrame(h, ql::kTagVideo, Bytes(64, 0), 1000000 + frames * 40000); // releases the last frame
    EXPECT_GE(QL_VOD_GetBufferFrameNum(h), 40); // nothing shown yet in the first second

    ASSERT_TRUE(WaitFor([&] { return window.present_count() >= frames; }));
    QL_StopDecode(h, 0);
    {
        std::lock_guard<std::mutex> guard(drawn.lock);
        ASSERT_GE(drawn.numbers.size(), frames);
        for (size_t i = 0; i < frames; ++i)
            EXPECT_EQ(drawn.numbers[i], static_cast<int>(i)) << "picture " << i;
    }
    {
        std::lock_guard<std::mutex> guard(side.lock);
        ASSERT_EQ(side.records.size(), 5u);
        for (size_t k = 0; k < side.records.size(); ++k) {
            // Each record must reach the callback as channel 9, with exactly the bytes pushed, in
            // push order.
            EXPECT_EQ(side.records[k].second, 9);
            EXPECT_EQ(side.records[k].first, Filled(60 + k * 10, static_cast<uint8_t>(k * 10)));
        }
    }
    // Side data is never drawn: one picture per video frame (the damaged last
    // frame shows nothing).
    EXPECT_EQ(window.present_count(), frames);
    // Paced by the stamps: never faster than one picture per 40 ms.
    const std::vector<int64_t> gaps = Gaps(window.present_times_us());
    // A mean gap of at least 0.85 * 40000 = 34000 µs allows for timer jitter but not for drawing
    // ahead of the stamps.
    EXPECT_GE(Mean(gaps, 0, gaps.size()), 0.85 * 40000);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}

// An application closing the handle from a callback on its decode thread.
struct CloseInCallback {
    QL_HDECODER handle = nullptr;
    std::atomic<int> calls{0};
    std::atomic<int> result{-1};
    static void Draw(const QL_DRAW_CONTEXT *, void *user)
    {
        auto *self = static_cast<CloseInCallback *>(user);
        // Post-increment: only the first call sees 0 and closes; any later call only counts, which
        // the test uses to detect callbacks after the close.
        if (self->calls++ == 0)
            self->result = QL_CloseDecoder(self->handle);
    }
};

TEST(StreamEngine, ClosingFromItsOwnDrawCallbackIsSafeAndEndsTheCallbacks)
{
    ql::HeadlessWindow window(352, 288, true);
    CloseInCallback closer;
    closer.handle = QL_OpenDecoder(6, 12);
    ASSERT_NE(closer.handle, nullptr);
    QL_SetDrawCallBack(closer.handle, 0, &CloseInCallback::Draw, &closer);
    ASSERT_EQ(QL_StartDecode(closer.handle, 0, window.handle(), 0, 1), 1);
    PushClip(closer.handle, 30, 1000000, 40000);
    ASSERT_TRUE(WaitFor([&] { return closer.result >= 0; }));
    EXPECT_EQ(closer.result, 1);
    // Once closed, the handle no longer resolves, so both calls return 0.
    EXPECT_EQ(QL_VOD_GetBufferFrameNum(closer.handle), 0) << "the handle is gone";
    EXPECT_EQ(QL_CloseDecoder(closer.handle), 0);
    // Waits until the deferred releaser has finished the engine, then leaves 200 ms for any stray
    // callback to show up in the count.
    ASSERT_TRUE(WaitFor([&] { return ql::DecoderReleaser().Pending() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(closer.calls, 1) << "no callback after the close";
}

TEST(StreamEngine, WholeFramesPushedPastTheParsersAreQueued)
{
    QL_HDECODER h = QL_OpenDecoder(6, 0);
    ql::HeadlessWindow window;
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 1), 1);
    Bytes frame = Filled(40, 1);
    const uint8_t stamp[8] = {0, 0, 0, 1, 0, 0, 0, 2}; // big-endian high word, then low
    std::copy(stamp, stamp + 8, frame.begin() + 8);
    EXPECT_EQ(QL_InputFrameToDecodeBuffer(h, ql::kTagVideo, frame.data(), 40), 1);
    EXPECT_EQ(QL_VOD_GetBufferFrameNum(h), 1);
    uint64_t time = 0;
    ASSERT_EQ(Engine(h)->Slot(0)->Frames().PeekTime(time), 1);
    // Bytes 8 to 15 hold high word 1 and low word 2, so the queued stamp is 1 * 2^32 + 2 =
    // 4294967298.
    EXPECT_EQ(time, (1ULL << 32) | 2u);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}

TEST(StreamEngine, NoCatchUpKeepsTheStampsPaceAndCatchUpShortensTheWaits)
{
    const Clip &clip = TestClip();
    ASSERT_GE(clip.units.size(), 100u);
    double total[2] = {0, 0};
    // Runs the paced case (flag 1) first, then the catch-up case; total is indexed by the flag.
    for (int noCatchUp = 1; noCatchUp >= 0; --noCatchUp) {
        ql::HeadlessWindow window(352, 288, true);
        QL_HDECODER h = QL_OpenDecoder(6, 12);
        ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, noCatchUp), 1);
        PushClip(h, 100, 5000000, 40000);
        PushFrame(h, ql::kTagVideo, Bytes(64, 0), 5000000 + 100 * 40000);
        ASSERT_TRUE(WaitFor([&] { return window.present_count() >= 100; }, 30000));
        const std::vector<int64_t> gaps = Gaps(window.present_times_us());
        ASSERT_GE(gaps.size(), 99u);
        // Total time over the first 99 gaps, compared across both runs at the end.
        total[noCatchUp] = Mean(gaps, 0, 99) * 99;
        if (noCatchUp) {
            // One picture per 40 ms: never faster, and as even at the end as at the start.
            EXPECT_GE(Mean(gaps, 0, 99), 0.9 * 40000);
            // The first and second halves may differ by at most 25 percent in mean gap.
            EXPECT_NEAR(Mean(gaps, 0, 50) / Mean(gaps, 50, 99), 1.0, 0.25);
        } else {
            // Waits of 30 ms while more than 25 frames are queued, then 40 ms.
            EXPECT_GE(Mean(gaps, 0, 70), 0.9 * 30000);
            // With 30 ms waits against 40 ms, the ratio is about 0.75; 0.92 leaves room for
            // jitter.
            EXPECT_LT(Mean(gaps, 0, 70) / Mean(gaps, 80, 99), 0.92);
        }
        QL_CloseDecoder(h);
    }
    // The catch-up run must take less than 93 percent of the paced run's time for the same 100
    // pictures.
    EXPECT_LT(total[0] / total[1], 0.93);
}

TEST(StreamEngine, SoundReachesTheWaveOutDeviceAsPcm)
{
    TempDir dir;
    const std::string out = dir.file("played.raw");
    // The SDL disk driver writes whatever is played to this file, so the test can read the output
    // back; the driver is set back to dummy at the end.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);

    ql::HeadlessWindow window;
    QL_HDECODER h = QL_OpenDecoder(6, 12);
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 1), 1);
    ASSERT_EQ(QL_OpenStreamSound(h, 0), 1);
    // A second open on the same channel is refused while sound is on.
    EXPECT_EQ(QL_OpenStreamSound(h, 0), 0); // already on
    EXPECT_EQ(QL_SetStreamVolume(h, 0, 0xFFFFFFFFu), 1);
    // Channel 17 is refused; channel 0 is accepted.
    EXPECT_EQ(QL_SetStreamVolume(h, 17, 0xFFFFFFFFu), 0);

    // Two seconds of a 500 Hz tone in G.726 voice frames of 160 samples.
    HI_VOICE_STATE enc;
    ASSERT_EQ(HI_VOICE_EncReset(&enc, 4), 0);
    for (int f = 0; f < 100; ++f) {
        int16_t pcm[160];
        for (int i = 0; i < 160; ++i)
            pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 500 * (f * 160 + i) / 8000.0));
        uint8_t frame[HI_VOICE_MAX_FRAME_BYTES];
        ASSERT_EQ(HI_VOICE_EncodeFrame(&enc, pcm, frame, 160), 0);
        // The payload length is taken from the encoded frame's own byte 2, so each push carries
        // just that frame.
        PushFrame(h, ql::kTagAudio, Bytes(frame, frame + 2 * frame[2] + 4), static_cast<uint64_t>(f) * 20000);
    }
    PushFrame(h, ql::kTagVideo, Bytes(64, 0), 0); // releases the last audio frame

    auto loudSamples = [&] {
        FILE *f = std::fopen(out.c_str(), "rb");
        if (!f)
            return 0;
        int loud = 0;
        int16_t s;
        // Reads the file as 16-bit samples; the tone's amplitude is 12000, so played samples
        // mostly pass the 4000 threshold, and silence or noise does not.
        while (std::fread(&s, 2, 1, f) == 1)
            if (s > 4000 || s < -4000)
                ++loud;
        std::fclose(f);
        return loud;
    };
    // Allows up to 15 s for more than 4000 loud samples, about half a second of tone, to reach the
    // file.
    EXPECT_TRUE(WaitFor([&] { return loudSamples() > 4000; }, 15000));
    EXPECT_EQ(QL_CloseStreamSound(h, 0), 1);
    // Closing sound that is already off returns 0.
    EXPECT_EQ(QL_CloseStreamSound(h, 0), 0);
    QL_CloseDecoder(h);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
