// Stream mode 1 (the source buffer drained by the decode thread), the type 2
// camera change and alarm records, and the setters of a stream handle.
#include "StreamTestSupport.h"

#include "QUOLAN_Decoder.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace qltest;

namespace {

// Holds the decode thread inside its frame callback until released, so nothing
// drains the source buffer meanwhile.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool held = false;
    static void Callback(void *user, const void *, const char *, uint32_t, uint32_t)
    {
        auto *self = static_cast<Gate *>(user);
        std::unique_lock<std::mutex> guard(self->lock);
        self->held = true;
        self->changed.notify_all();
        self->changed.wait(guard, [&] { return self->open; });
        self->held = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
    bool Held()
    {
        std::lock_guard<std::mutex> guard(lock);
        return held;
    }
};

struct Notices {
    std::atomic<int> count{0};
    std::atomic<int> lastFree{-1};
    static void Callback(int32_t reserved, int32_t freeBytes, void *user1, void *user2)
    {
        auto *self = static_cast<Notices *>(user1);
        EXPECT_EQ(reserved, 0);
        EXPECT_EQ(user2, reinterpret_cast<void *>(0x42));
        self->lastFree = freeBytes;
        ++self->count;
    }
};

Bytes Frame(uint32_t tag, size_t payload, uint64_t time) { return MediaFrameBytes(tag, Filled(payload, 3), time); }

} // namespace

TEST(StreamMode, SourceBufferTakesPushesAndTheDecodeThreadDrainsIt)
{
    ql::HeadlessWindow window;
    QL_HDECODER h = QL_OpenDecoder(6, 12);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QL_GetSourceBufferRemain(h), 0); // mode 0
    EXPECT_EQ(QL_SetSourceBufCallBack(h, 1, &Notices::Callback, nullptr, nullptr), 0);
    EXPECT_EQ(QL_SetStreamMode(h, 2), 0);
    ASSERT_EQ(QL_SetStreamMode(h, 1), 1);
    EXPECT_EQ(QL_SetStreamBufferLen(h, 51199), 0);    // out of range: unchanged
    EXPECT_EQ(QL_SetStreamBufferLen(h, 200000), 0);   // stored, still 0
    Gate gate;
    QL_SetFrameCallBack(h, &gate, &Gate::Callback);
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 1), 1);
    EXPECT_EQ(QL_GetSourceBufferRemain(h), 200000);

    // The first frame is drained and, when shown, holds the decode thread.
    const Bytes first = Frame(ql::kTagVideoKey, 100, 1000);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, first.data(), static_cast<uint32_t>(first.size())), 1);
    ASSERT_TRUE(WaitFor([&] { return gate.Held(); }));
    ASSERT_EQ(QL_GetSourceBufferRemain(h), 200000);

    int expected = 200000;
    for (int i = 0; i < 10; ++i) {
        const Bytes f = Frame(ql::kTagVideo, 1000 + static_cast<size_t>(i) * 100, 2000 + static_cast<uint64_t>(i));
        ASSERT_EQ(QL_InputDataToDecodeBuffer(h, f.data(), static_cast<uint32_t>(f.size())), 1);
        expected -= static_cast<int>(f.size());
        EXPECT_EQ(QL_GetSourceBufferRemain(h), expected);
    }
    // A push that does not fit is refused whole.
    Bytes big(static_cast<size_t>(expected) + 1, 0xEE);
    EXPECT_EQ(QL_InputDataToDecodeBuffer(h, big.data(), static_cast<uint32_t>(big.size())), 0);
    EXPECT_EQ(QL_GetSourceBufferRemain(h), expected);

    EXPECT_EQ(QL_StopDecode(h, 0), 0); // refused in stream mode 1

    // The notice fires once at its threshold, and again only after a re-arm.
    Notices notices;
    ASSERT_EQ(QL_SetSourceBufCallBack(h, 200000, &Notices::Callback, &notices, reinterpret_cast<void *>(0x42)), 1);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return QL_GetSourceBufferRemain(h) == 200000; }));
    ASSERT_TRUE(WaitFor([&] { return notices.count >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(notices.count, 1);
    ASSERT_EQ(QL_ResetSourceBufFlag(h), 1);
    ASSERT_TRUE(WaitFor([&] { return notices.count >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(notices.count, 2);
    EXPECT_EQ(notices.lastFree, 200000);

    EXPECT_EQ(QL_ResetSourceBuffer(h), 1);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}

TEST(StreamMode, ModeZeroRefusesWhatTheParseBufferCannotTake)
{
    QL_HDECODER h = QL_OpenDecoder(6, 0);
    ASSERT_NE(h, nullptr);
    // A header announcing a frame of 600000 bytes, then its payload in parts.
    const Bytes header = MediaHeader(ql::kTagVideoKey, 600000, 1);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, header.data(), 16), 1);
    Bytes part(500000, 0x11);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, part.data(), static_cast<uint32_t>(part.size())), 1);
    Bytes tooMuch(600000, 0x11);
    EXPECT_EQ(QL_InputDataToDecodeBuffer(h, tooMuch.data(), static_cast<uint32_t>(tooMuch.size())), 0);
    Bytes rest(100000, 0x11);
    EXPECT_EQ(QL_InputDataToDecodeBuffer(h, rest.data(), static_cast<uint32_t>(rest.size())), 1);
    EXPECT_EQ(QL_ResetSourceBuffer(h), 0);
    EXPECT_EQ(QL_ResetSourceBufFlag(h), 0);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}

namespace {

struct Analysis {
    std::atomic<int> count{0};
    std::atomic<int> a{0}, b{0};
    static void Callback(void *user, int32_t valueA, int32_t valueB)
    {
        auto *self = static_cast<Analysis *>(user);
        self->a = valueA;
        self->b = valueB;
        ++self->count;
    }
};

struct Alarms {
    std::vector<AlarmRecord> records;
    static void Callback(void *user, const AlarmRecord *record)
    {
        static_cast<Alarms *>(user)->records.push_back(*record);
    }
};

} // namespace

TEST(StreamType2, CameraChangeStopsDecodingAndFiresTheAnalysisCallbackOnce)
{
    Analysis analysis;
    ASSERT_EQ(QL_SetAVAnalyCallBack(&analysis, &Analysis::Callback), 1);
    ql::HeadlessWindow window;
    QL_HDECODER h = QL_OpenDecoder(2, 5);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(QL_SetDecoderDeviceInfo(h, "bus-17", 11, 22), 1);
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 0), 1);

    Bytes stream = LegacyFrame("10dc", 16, Filled(32, 1));
    const Bytes more = LegacyFrame("11dc", 8, Filled(8, 2));
    stream.insert(stream.end(), more.begin(), more.end());
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, stream.data(), static_cast<uint32_t>(stream.size())), 1);
    EXPECT_EQ(QL_VOD_GetBufferFrameNum(h), 2);
    EXPECT_EQ(analysis.count, 0);

    const Bytes changed = LegacyFrame("31dc", 8, Filled(8, 3));
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, changed.data(), static_cast<uint32_t>(changed.size())), 1);
    EXPECT_EQ(analysis.count, 1);
    EXPECT_EQ(analysis.a, 11);
    EXPECT_EQ(analysis.b, 22);
    EXPECT_EQ(QL_VOD_GetBufferFrameNum(h), 0); // decoding stopped

    // Restarted, another change: the callback stays at one per stream decoder.
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 0), 1);
    const Bytes back = LegacyFrame("11dc", 8, Filled(8, 4));
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, back.data(), static_cast<uint32_t>(back.size())), 1);
    EXPECT_EQ(analysis.count, 1);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
    QL_SetAVAnalyCallBack(nullptr, nullptr);
}

TEST(StreamType2, AlarmRecordCarriesTheDeviceNameAtOffset52)
{
    Alarms alarms;
    EXPECT_EQ(QL_SetAlarmTranportInfo(&Alarms::Callback, &alarms), 0);
    QL_HDECODER h = QL_OpenDecoder(2, 7);
    ASSERT_EQ(QL_SetDecoderDeviceInfo(h, "DEVICE-NAME-LONGER-THAN-15", 1, 2), 1);
    const Bytes record = Filled(52, 7);
    Bytes frame = LegacyFrame("08dc", 8, record);
    frame.resize(64, 0); // next tag search starts aligned
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, frame.data(), static_cast<uint32_t>(frame.size())), 1);
    ASSERT_EQ(alarms.records.size(), 1u);
    const AlarmRecord &r = alarms.records[0];
    EXPECT_EQ(Bytes(r.data, r.data + 52), record);
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(&r);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(raw + 52)), "DEVICE-NAME-LON");
    EXPECT_EQ(QL_CloseDecoder(h), 1);
    QL_SetAlarmTranportInfo(nullptr, nullptr);
}

TEST(StreamHandle, SettersAndPictureCallsWithoutAndWithADecoder)
{
    QL_HDECODER h = QL_OpenDecoder(6, 1);
    ASSERT_NE(h, nullptr);
    int32_t w = -1, hgt = -1, count = -1;
    EXPECT_EQ(QL_GetVideoSize(h, &w, &hgt, 0), 0); // no channel decoder yet
    EXPECT_EQ(QL_SetOSDString(h, "text"), 0);
    EXPECT_EQ(QL_SetVodPlayRate(h, 2), 1);
    EXPECT_EQ(QL_SetDrawWindowMode(h, 0), 1);
    EXPECT_EQ(QL_StopDecode(h, 0), 1);
    EXPECT_EQ(QL_CloseStreamSound(h, 0), 0);

    ql::HeadlessWindow window;
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 0), 1);
    EXPECT_EQ(QL_GetVideoSize(h, &w, &hgt, 4), 1); // channel 4 is slot 0
    EXPECT_EQ(w, 0);
    EXPECT_EQ(hgt, 0);
    EXPECT_EQ(QL_SetH246DecoderType(h, 0, 1), 0); // no H.264 picture decoded yet
    EXPECT_EQ(QL_GetExceptionCount(h, 0, &count), 0);
    EXPECT_EQ(QL_SetOSDString(h, "text"), 1);
    EXPECT_EQ(QL_SetOsd(h, 0, "ABC", 1, 10, 1), 1);
    EXPECT_EQ(QL_SetOsd(h, 0, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(QL_SetOsd(h, 0, "ABC", 4, 10, 1), 0); // position above 3
    uint8_t buffer[16];
    int32_t size = sizeof buffer;
    EXPECT_EQ(QL_CaptureVideoImage(h, 0, buffer, &size, &w, &hgt, 0), 0); // no picture
    EXPECT_EQ(QL_DrawBMPInfo(h, 1, nullptr, 0), 0);                        // empty slot
    // Restarting replaces the channel decoder; stopping twice is harmless.
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 0), 1);
    EXPECT_EQ(QL_StopDecode(h, 0), 1);
    EXPECT_EQ(QL_StopDecode(h, 0), 1);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
    EXPECT_EQ(QL_CloseDecoder(h), 0);
}

namespace {

struct Taken {
    std::mutex lock;
    std::vector<uint64_t> seconds; // whole seconds of the stamps of the frames taken
    static void Callback(void *user, const void *info, const char *, uint32_t channelWord, uint32_t)
    {
        auto *self = static_cast<Taken *>(user);
        const PlayTime *t = static_cast<const PlayTime *>(info);
        EXPECT_EQ(channelWord, 1u << 24);
        std::lock_guard<std::mutex> guard(self->lock);
        self->seconds.push_back(static_cast<uint64_t>(t->minute) * 60 + static_cast<uint64_t>(t->second));
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seconds.size();
    }
};

struct Side {
    std::mutex lock;
    std::vector<Bytes> records;
    static void Callback(void *user, const uint8_t *data, uint32_t length, int32_t)
    {
        auto *self = static_cast<Side *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->records.emplace_back(data, data + length);
    }
};

} // namespace

// More than 470 queued frames: the decode thread skips to the next key frame.
TEST(StreamDecode, LongQueueSkipsToTheNextKeyFrame)
{
    ql::HeadlessWindow window;
    QL_HDECODER h = QL_OpenDecoder(6, 12);
    Taken taken;
    QL_SetFrameCallBack(h, &taken, &Taken::Callback);
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 0), 1);
    // Frame i is stamped i seconds in; only frame 300 is a key frame.
    for (uint64_t i = 0; i < 480; ++i) {
        const Bytes f = Frame(i == 300 ? ql::kTagVideoKey : ql::kTagVideo, 60, i * 1000000);
        ASSERT_EQ(QL_InputDataToDecodeBuffer(h, f.data(), static_cast<uint32_t>(f.size())), 1);
    }
    ASSERT_TRUE(WaitFor([&] { return taken.Count() >= 1; }));
    {
        std::lock_guard<std::mutex> guard(taken.lock);
        EXPECT_EQ(taken.seconds[0], 300u);
    }
    EXPECT_LE(QL_VOD_GetBufferFrameNum(h), 179);
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}

// In stream mode 1 the drain takes only what the parse buffer can hold, so a
// frame larger than one drain chunk arrives whole; a frame that can never fit
// the parse buffer is dropped and the stream goes on after it.
TEST(StreamDecode, LargeFramesThroughTheSourceBufferAndOverlongFramesDropped)
{
    ql::HeadlessWindow window;
    QL_HDECODER h = QL_OpenDecoder(6, 12);
    Side side;
    QL_SetBFrameCallBack(h, &side, &Side::Callback);
    ASSERT_EQ(QL_SetStreamMode(h, 1), 1);
    QL_SetStreamBufferLen(h, 4000000);
    ASSERT_EQ(QL_StartDecode(h, 0, window.handle(), 0, 1), 1);

    const Bytes big = Filled(1040000, 5); // its last drain chunk is cut to the room left
    const Bytes header = MediaHeader(ql::kTagSideData, big.size(), 1000);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, header.data(), 16), 1);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, big.data(), static_cast<uint32_t>(big.size())), 1);
    // A header announcing 2 MB (more than the parse buffer), some of its bytes,
    // then a normal frame.
    const Bytes overlong = MediaHeader(ql::kTagSideData, 2000000, 2000);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, overlong.data(), 16), 1);
    const Bytes junk(5000, 0xEE);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, junk.data(), static_cast<uint32_t>(junk.size())), 1);
    const Bytes small = MediaFrameBytes(ql::kTagSideData, Filled(100, 6), 3000);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, small.data(), static_cast<uint32_t>(small.size())), 1);
    const Bytes release = Frame(ql::kTagVideo, 60, 4000);
    ASSERT_EQ(QL_InputDataToDecodeBuffer(h, release.data(), static_cast<uint32_t>(release.size())), 1);

    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> guard(side.lock);
        return side.records.size() >= 2;
    }));
    {
        std::lock_guard<std::mutex> guard(side.lock);
        ASSERT_EQ(side.records.size(), 2u);
        EXPECT_EQ(side.records[0], big);
        EXPECT_EQ(side.records[1], Filled(100, 6));
    }
    EXPECT_EQ(QL_CloseDecoder(h), 1);
}
