// Live streams of decoder types 1 to 4 through the exported functions: framed
// MPEG-4 pictures pushed in awkward pieces are parsed, queued, decoded and shown
// in order on a headless window.
#include "LegacyStreamFixture.h"
#include "StreamTestSupport.h"
#include "VideoTestSupport.h"

#include "QUOLAN_Decoder.h"
#include "stream/CAVDataProc.h"
#include "frame/Library.h"
#include "stream/CChDecoder.h"

#include "ql/headless_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <ostream>
#include <utility>

using namespace qltest;

namespace {

CAVDataProc *Engine(QL_HDECODER h)
{
    std::shared_ptr<CDecoderHanlde> handle = ql::FindDecoder(h);
    return handle ? handle->StreamEngine() : nullptr;
}

const std::vector<Mpeg4Frame> &LargeClip()
{
    static const std::vector<Mpeg4Frame> clip = MakeMpeg4Clip(352, 288, 20, 8);
    return clip;
}

const std::vector<Mpeg4Frame> &SmallClip()
{
    static const std::vector<Mpeg4Frame> clip = MakeMpeg4Clip(176, 144, 10, 5);
    return clip;
}

// Frame numbers and sizes of the pictures drawn.
struct DrawLog {
    std::mutex lock;
    std::vector<int> numbers;
    std::vector<std::pair<int, int>> sizes;
    static void Callback(const QL_DRAW_CONTEXT *dc, void *user)
    {
        auto *self = static_cast<DrawLog *>(user);
        const Bytes luma = DrawnLuma(dc);
        const int number = readBarcode(luma.data(), dc->width, dc->width, dc->height);
        std::lock_guard<std::mutex> guard(self->lock);
        self->numbers.push_back(number);
        self->sizes.emplace_back(dc->width, dc->height);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return numbers.size();
    }
};

struct TypeCase {
    int type;
    int kind;
    char digit; // first character of the video tags
};

std::ostream &operator<<(std::ostream &os, const TypeCase &c)
{
    return os << "type " << c.type << " kind " << c.kind << " digit " << c.digit;
}

const TypeCase kCases[] = {{1, 1, '0'}, {1, 2, '0'}, {2, 5, '1'}, {2, 7, '1'},
                           {3, 3, '0'}, {3, 4, '4'}, {4, 1, '0'}, {4, 9, '0'}};

// Pushes stream in pieces whose sizes cycle through sizes; every push is taken.
void PushInPieces(QL_HDECODER h, const Bytes &stream, const std::vector<size_t> &sizes)
{
    size_t at = 0;
    for (size_t k = 0; at < stream.size(); ++k) {
        const size_t n = std::min(sizes[k % sizes.size()], stream.size() - at);
        ASSERT_EQ(QL_InputDataToDecodeBuffer(h, stream.data() + at, static_cast<uint32_t>(n)), 1) << "at " << at;
        at += n;
    }
}

struct StreamOptions {
    bool audio = true;
    std::vector<size_t> garbage; // lengths put between frames in turn; empty = none
};

Bytes BuildStream(const LegacyFramer &framer, const std::vector<Mpeg4Frame> &clip, const StreamOptions &options)
{
    Bytes out;
    for (size_t i = 0; i < clip.size(); ++i) {
        const Bytes video = framer.Video(clip[i]);
        out.insert(out.end(), video.begin(), video.end());
        if (options.audio && i % 3 == 1) {
            const Bytes audio = framer.Audio(static_cast<uint8_t>(i));
            out.insert(out.end(), audio.begin(), audio.end());
        }
        if (!options.garbage.empty()) {
            const Bytes junk = Garbage(options.garbage[i % options.garbage.size()], static_cast<uint8_t>(i));
            out.insert(out.end(), junk.begin(), junk.end());
        }
    }
    return out;
}

std::vector<int> Numbers(size_t from, size_t count)
{
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<int>(from + i));
    return out;
}

// One live session: open, start on a headless window, push, stop, close.
class Session {
public:
    // beforeStart runs on the open handle before QL_StartDecode.
    Session(const TypeCase &c, bool yuvCapable, const std::function<void(QL_HDECODER)> &beforeStart = {})
        : window(352, 288, yuvCapable), framer(c.type, c.kind, c.digit)
    {
        handle = QL_OpenDecoder(c.type, c.kind);
        if (!handle)
            return;
        QL_SetDrawCallBack(handle, 0, &DrawLog::Callback, &drawn);
        if (beforeStart)
            beforeStart(handle);
        started = QL_StartDecode(handle, 0, window.handle(), 0, 0) == 1;
    }
    ~Session()
    {
        if (handle)
            QL_CloseDecoder(handle);
    }
    bool ready() const { return handle && started; }
    // Waits for count pictures; false on timeout.
    bool WaitForPictures(size_t count) { return WaitFor([&] { return drawn.Count() >= count; }, 60000); }

    ql::HeadlessWindow window;
    LegacyFramer framer;
    QL_HDECODER handle = nullptr;
    bool started = false;
    DrawLog drawn;
};

// The clips are made once; every test needs them.
bool ClipsReady()
{
    return LargeClip().size() == 20u && LargeClip()[0].key && LargeClip()[8].key && !LargeClip()[1].key &&
           SmallClip().size() == 10u && SmallClip()[0].key;
}

// Sessions of every case decode at the same time (each start waits a second for
// its first picture).
using Sessions = std::vector<std::unique_ptr<Session>>;

} // namespace

TEST(LegacyStream, PiecesOfEverySizeAreShownInOrderThenStopAndCloseAreClean)
{
    ASSERT_TRUE(ClipsReady());
    struct Split {
        const char *name;
        std::vector<size_t> sizes;
        bool yuv;
    } splits[] = {{"odd pieces", {1, 3, 7, 13, 64, 509, 4093, 2, 1000}, true},
                  {"whole stream, RGB display", {1 << 20}, false},
                  {"odd pieces, RGB display", {5, 4096, 11, 777}, false}};
    Sessions sessions;
    std::vector<std::string> names;
    std::vector<Bytes> streams;
    for (const TypeCase &c : kCases)
        for (const Split &split : splits) {
            sessions.push_back(std::make_unique<Session>(c, split.yuv));
            std::ostringstream name;
            name << c << ", " << split.name;
            names.push_back(name.str());
            ASSERT_TRUE(sessions.back()->ready()) << names.back();
            streams.push_back(BuildStream(sessions.back()->framer, LargeClip(), StreamOptions{}));
            PushInPieces(sessions.back()->handle, streams.back(), split.sizes);
        }
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(names[k]);
        Session &s = *sessions[k];
        ASSERT_TRUE(s.WaitForPictures(LargeClip().size())) << s.drawn.Count() << " pictures";
        int width = 0, height = 0;
        EXPECT_EQ(QL_GetVideoSize(s.handle, &width, &height, 0), 1);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        // With sound off, µ-law audio is queued as it comes; the decoded formats
        // (ADPCM, MPEG audio) are decoded only while sound is on.
        AudioFrameBuffer &ring = Engine(s.handle)->Slot(0)->Audio();
        const int before = ring.UsedBytes();
        Bytes audio;
        for (uint8_t seed = 1; seed <= 3; ++seed) {
            const Bytes frame = s.framer.Audio(seed);
            audio.insert(audio.end(), frame.begin(), frame.end());
        }
        PushInPieces(s.handle, audio, {7, 300});
        EXPECT_EQ(ring.UsedBytes() - before, s.framer.MuLawAudio() ? 3 * 508 : 0);
        EXPECT_EQ(QL_StopDecode(s.handle, 0), 1);
        EXPECT_EQ(Engine(s.handle)->Slot(0), nullptr);
        {
            std::lock_guard<std::mutex> guard(s.drawn.lock);
            EXPECT_EQ(s.drawn.numbers, Numbers(0, LargeClip().size()));
        }
        // Pushes after the stop are parsed and dropped; the handle closes cleanly.
        EXPECT_EQ(QL_InputDataToDecodeBuffer(s.handle, streams[k].data(), 4096), 1);
        EXPECT_EQ(QL_CloseDecoder(s.handle), 1);
        s.handle = nullptr;
    }
}

TEST(LegacyStream, StreamModeOneFeedsEveryTypeFromTheSourceBuffer)
{
    // In stream mode 1 the pushes go to the source buffer and the decode
    // thread drains it: every type, type 2 included, shows every picture.
    ASSERT_TRUE(ClipsReady());
    Sessions sessions;
    for (const TypeCase &c : kCases) {
        sessions.push_back(std::make_unique<Session>(c, true, [](QL_HDECODER h) {
            ASSERT_EQ(QL_SetStreamMode(h, 1), 1);
        }));
        ASSERT_TRUE(sessions.back()->ready()) << c;
        EXPECT_GT(QL_GetSourceBufferRemain(sessions.back()->handle), 0) << c;
        const Bytes stream = BuildStream(sessions.back()->framer, LargeClip(), StreamOptions{});
        PushInPieces(sessions.back()->handle, stream, {4096});
    }
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(kCases[k]);
        Session &s = *sessions[k];
        ASSERT_TRUE(s.WaitForPictures(LargeClip().size())) << s.drawn.Count() << " pictures";
        std::lock_guard<std::mutex> guard(s.drawn.lock);
        EXPECT_EQ(s.drawn.numbers, Numbers(0, LargeClip().size()));
    }
}

TEST(LegacyStream, GarbageBetweenFramesIsSkipped)
{
    ASSERT_TRUE(ClipsReady());
    // Whole 8-byte units and any other length (which shifts the frames after it
    // off the 8-byte grid of those before).
    StreamOptions options;
    options.garbage = {8, 5, 24, 13, 1, 0, 64, 3, 30};
    Sessions sessions;
    for (const TypeCase &c : kCases) {
        sessions.push_back(std::make_unique<Session>(c, true));
        ASSERT_TRUE(sessions.back()->ready()) << c;
        Bytes stream = Garbage(21, 0xAB); // before the first frame too
        const Bytes frames = BuildStream(sessions.back()->framer, LargeClip(), options);
        stream.insert(stream.end(), frames.begin(), frames.end());
        PushInPieces(sessions.back()->handle, stream, {333, 1, 4000, 6});
    }
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(::testing::PrintToString(kCases[k]));
        Session &s = *sessions[k];
        ASSERT_TRUE(s.WaitForPictures(LargeClip().size())) << s.drawn.Count() << " pictures";
        std::lock_guard<std::mutex> guard(s.drawn.lock);
        EXPECT_EQ(s.drawn.numbers, Numbers(0, LargeClip().size()));
    }
}

TEST(LegacyStream, PictureSizeChangeAtAKeyFrameReopensTheDecoder)
{
    ASSERT_TRUE(ClipsReady());
    Sessions sessions;
    for (const TypeCase &c : kCases) {
        sessions.push_back(std::make_unique<Session>(c, true));
        Session &s = *sessions.back();
        ASSERT_TRUE(s.ready()) << c;
        Bytes stream = BuildStream(s.framer, LargeClip(), StreamOptions{});
        const Bytes small = BuildStream(s.framer, SmallClip(), StreamOptions{});
        stream.insert(stream.end(), small.begin(), small.end());
        PushInPieces(s.handle, stream, {1500, 17});
    }
    const size_t total = LargeClip().size() + SmallClip().size();
    std::vector<int> expected = Numbers(0, LargeClip().size());
    const std::vector<int> second = Numbers(0, SmallClip().size());
    expected.insert(expected.end(), second.begin(), second.end());
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(::testing::PrintToString(kCases[k]));
        Session &s = *sessions[k];
        ASSERT_TRUE(s.WaitForPictures(total)) << s.drawn.Count() << " pictures";
        int width = 0, height = 0;
        EXPECT_EQ(QL_GetVideoSize(s.handle, &width, &height, 0), 1);
        EXPECT_EQ(width, 176);
        EXPECT_EQ(height, 144);
        std::lock_guard<std::mutex> guard(s.drawn.lock);
        EXPECT_EQ(s.drawn.numbers, expected);
        for (size_t i = 0; i < s.drawn.sizes.size() && i < total; ++i)
            EXPECT_EQ(s.drawn.sizes[i], i < LargeClip().size() ? std::make_pair(352, 288) : std::make_pair(176, 144))
                << "picture " << i;
    }
}

namespace {

// Type 4 frame information: the 64-byte blocks handed to the callback.
struct FrameInfoLog {
    std::mutex lock;
    std::vector<Bytes> blocks;
    std::vector<std::string> names;
    std::vector<std::pair<uint32_t, uint32_t>> words; // channel word, tag base
    static void Callback(void *user, const void *info, const char *name, uint32_t channel, uint32_t tagBase)
    {
        auto *self = static_cast<FrameInfoLog *>(user);
        const auto *bytes = static_cast<const uint8_t *>(info);
        std::lock_guard<std::mutex> guard(self->lock);
        self->blocks.emplace_back(bytes, bytes + 64);
        self->names.emplace_back(name ? name : "");
        self->words.emplace_back(channel, tagBase);
    }
};

} // namespace

TEST(LegacyStream, Type4KeyFrameClockGoesToTheFrameCallbackAndTheScreen)
{
    ASSERT_TRUE(ClipsReady());
    struct Case {
        const char *name;
        int month;
        bool valid;
    } cases[] = {{"valid clock", 6, true}, {"month 13", 13, false}};
    Sessions sessions;
    std::vector<std::unique_ptr<FrameInfoLog>> logs;
    for (const Case &c : cases) {
        logs.push_back(std::make_unique<FrameInfoLog>());
        FrameInfoLog *log = logs.back().get();
        // The device name is copied into the channel decoder at the start.
        sessions.push_back(std::make_unique<Session>(TypeCase{4, 1, '0'}, true, [log](QL_HDECODER h) {
            QL_SetDecoderDeviceInfo(h, "bus-17", 1, 2);
            QL_SetFrameCallBack(h, log, &FrameInfoLog::Callback);
        }));
        Session &s = *sessions.back();
        ASSERT_TRUE(s.ready());
        s.framer.clock.month = c.month;
        PushInPieces(s.handle, BuildStream(s.framer, LargeClip(), StreamOptions{}), {999});
    }
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        Session &s = *sessions[k];
        ASSERT_TRUE(s.WaitForPictures(LargeClip().size())) << s.drawn.Count() << " pictures";
        {
            std::lock_guard<std::mutex> guard(s.drawn.lock);
            EXPECT_EQ(s.drawn.numbers, Numbers(0, LargeClip().size())); // the clock does not stop the pictures
        }
        const std::string shown = Engine(s.handle)->Slot(0)->Video().display().line().text();
        FrameInfoLog &log = *logs[k];
        std::lock_guard<std::mutex> guard(log.lock);
        if (!cases[k].valid) {
            EXPECT_TRUE(log.blocks.empty());
            EXPECT_EQ(shown.find("2024"), std::string::npos) << shown;
            continue;
        }
        ASSERT_EQ(log.blocks.size(), 3u); // key frames 0, 8 and 16
        for (size_t i = 0; i < log.blocks.size(); ++i) {
            const Bytes &b = log.blocks[i];
            // Month, year since 2000, second, minute, hour, day, in binary.
            EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{6, 24, 30, 15, 9, 17})) << "key frame " << i;
            EXPECT_EQ(log.names[i], "bus-17");
            EXPECT_EQ(log.words[i].first, 0u);
            EXPECT_EQ(log.words[i].second, ql::TagBase(ql::kTagVideoKey));
        }
        // The last frame is not a key frame: its time on the key frame's date.
        EXPECT_EQ(shown, "2024-06-17 09:15:31");
    }
}

TEST(LegacyStream, WholeFramesPastTheParsersAreShownInOrder)
{
    ASSERT_TRUE(ClipsReady());
    Sessions sessions;
    for (const TypeCase &c : kCases) {
        sessions.push_back(std::make_unique<Session>(c, true));
        Session &s = *sessions.back();
        ASSERT_TRUE(s.ready()) << c;
        for (const Mpeg4Frame &frame : LargeClip()) {
            // The frame as it comes off the wire, tag and header included.
            const Bytes framed = s.framer.Video(frame);
            ASSERT_EQ(QL_InputFrameToDecodeBuffer(s.handle, ql::ReadU32(framed.data()), framed.data(),
                                                  static_cast<uint32_t>(framed.size())),
                      1);
            // Tags of no known class are ignored.
            const Bytes other = Filled(24, 7);
            EXPECT_EQ(QL_InputFrameToDecodeBuffer(s.handle, Tag("00xx"), other.data(), 24), 1);
        }
    }
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(::testing::PrintToString(kCases[k]));
        Session &s = *sessions[k];
        ASSERT_TRUE(s.WaitForPictures(LargeClip().size())) << s.drawn.Count() << " pictures";
        int width = 0, height = 0;
        EXPECT_EQ(QL_GetVideoSize(s.handle, &width, &height, 0), 1);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        std::lock_guard<std::mutex> guard(s.drawn.lock);
        EXPECT_EQ(s.drawn.numbers, Numbers(0, LargeClip().size()));
    }
}

namespace {

// The picture area a region record of the test covers: (60, 60) to (120, 120).
constexpr int kRegionLeft = 60, kRegionTop = 60, kRegionRight = 120, kRegionBottom = 120;

// Per picture drawn: its number and whether the region area (and only it) is filled.
struct RegionLog {
    std::mutex lock;
    std::vector<int> numbers;
    std::vector<bool> filled;     // every pixel of the area has the fill's luma
    std::vector<bool> spilled;    // the row above or the column right of it is filled all along
    static void Callback(const QL_DRAW_CONTEXT *dc, void *user)
    {
        auto *self = static_cast<RegionLog *>(user);
        const Bytes luma = DrawnLuma(dc);
        // The YUV path fills with the word 0xF080 (luma 0xF0); the RGB path with 0xFF bytes.
        const uint8_t fill = dc->format == QL_DRAW_FMT_UYVY ? 0xF0 : 0xF8;
        auto at = [&](int x, int y) { return luma[static_cast<size_t>(y) * dc->width + x]; };
        bool filled = true;
        for (int y = kRegionTop; y < kRegionBottom; ++y)
            for (int x = kRegionLeft; x < kRegionRight; ++x)
                filled = filled && at(x, y) == fill;
        bool above = true, right = true;
        for (int x = kRegionLeft; x < kRegionRight; ++x)
            above = above && at(x, kRegionTop - 1) == fill;
        for (int y = kRegionTop; y < kRegionBottom; ++y)
            right = right && at(kRegionRight, y) == fill;
        const int number = readBarcode(luma.data(), dc->width, dc->width, dc->height);
        std::lock_guard<std::mutex> guard(self->lock);
        self->numbers.push_back(number);
        self->filled.push_back(filled);
        self->spilled.push_back(above || right);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return numbers.size();
    }
};

// A region record framed as the stream carries it: channel mask, then the edges
// in the units of the type (type 1: 6 pixels, x 4-5 and y 8/10; type 3 on a
// picture up to 400 wide: 12 pixels, x 4/7 and y 8/11).
Bytes RegionFrame(int type, uint16_t mask)
{
    Bytes record(12, 0);
    record[0] = static_cast<uint8_t>(mask);
    record[1] = static_cast<uint8_t>(mask >> 8);
    if (type == 1) {
        record[4] = kRegionRight / 6; // given right to left: the edges are put in order
        record[5] = kRegionLeft / 6;
        record[8] = kRegionTop / 6;
        record[10] = kRegionBottom / 6;
    } else {
        record[4] = kRegionLeft / 12;
        record[7] = kRegionRight / 12;
        record[8] = kRegionBottom / 12;
        record[11] = kRegionTop / 12;
    }
    Bytes out;
    AppendU32(out, Tag("09dc"));
    AppendU32(out, static_cast<uint32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
    PadTo8(out);
    return out;
}

} // namespace

TEST(LegacyStream, RegionRecordsInTheStreamDrawTheRectangleUntilARecordWithoutTheChannel)
{
    ASSERT_TRUE(ClipsReady());
    struct Case {
        TypeCase type;
        bool yuv;
    } cases[] = {{{1, 1, '0'}, true}, {{1, 2, '0'}, false}, {{3, 3, '0'}, true}, {{3, 4, '0'}, false}};
    const std::vector<Mpeg4Frame> &clip = LargeClip();
    std::vector<std::unique_ptr<RegionLog>> logs;
    Sessions sessions;
    for (const Case &c : cases) {
        logs.push_back(std::make_unique<RegionLog>());
        RegionLog *log = logs.back().get();
        sessions.push_back(std::make_unique<Session>(c.type, c.yuv, [log](QL_HDECODER h) {
            QL_SetDrawCallBack(h, 0, &RegionLog::Callback, log);
        }));
        ASSERT_TRUE(sessions.back()->ready()) << c.type;
    }
    // Pictures 0-5 plain, 6-13 after a record for channel 0 (mask 0x0001, and
    // a mask with other channels too), 14-19 after a record for channel 1 only.
    const size_t bounds[] = {0, 6, 14, clip.size()};
    const uint16_t masks[] = {0, 0x8001, 0x0002};
    for (int part = 0; part < 3; ++part) {
        for (size_t k = 0; k < sessions.size(); ++k) {
            Session &s = *sessions[k];
            Bytes stream;
            if (part > 0)
                stream = RegionFrame(cases[k].type.type, masks[part]);
            for (size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
                const Bytes video = s.framer.Video(clip[i]);
                stream.insert(stream.end(), video.begin(), video.end());
            }
            PushInPieces(s.handle, stream, {5, 700});
        }
        for (size_t k = 0; k < sessions.size(); ++k)
            ASSERT_TRUE(WaitFor([&] { return logs[k]->Count() >= bounds[part + 1]; }, 60000))
                << cases[k].type << ": " << logs[k]->Count() << " pictures";
    }
    for (size_t k = 0; k < sessions.size(); ++k) {
        SCOPED_TRACE(::testing::PrintToString(cases[k].type) + (cases[k].yuv ? ", YUV" : ", RGB"));
        RegionLog &log = *logs[k];
        std::lock_guard<std::mutex> guard(log.lock);
        EXPECT_EQ(log.numbers, Numbers(0, clip.size()));
        for (size_t i = 0; i < log.filled.size(); ++i) {
            const bool inRegion = i >= bounds[1] && i < bounds[2];
            EXPECT_EQ(log.filled[i], inRegion) << "picture " << i;
            EXPECT_FALSE(log.spilled[i]) << "picture " << i;
        }
    }
}

namespace {

// Grey levels of the four quadrants of the type 2 composite picture (top left,
// top right, bottom left, bottom right); the quadrant a shown pixel comes from
// is the nearest level.
constexpr int kQuadrantLuma[4] = {40, 90, 140, 190};

int QuadrantOf(const ql::RgbPicture &p, int x, int y)
{
    const int red = p.pixel(x, y)[0];
    int best = 0;
    for (int q = 1; q < 4; ++q)
        if (std::abs(red - (kQuadrantLuma[q] - 16) * 255 / 219) < std::abs(red - (kQuadrantLuma[best] - 16) * 255 / 219))
            best = q;
    return best;
}

const std::vector<Mpeg4Frame> &CompositeClip()
{
    static const std::vector<Mpeg4Frame> clip = [] {
        int yuv[4][3];
        for (int q = 0; q < 4; ++q)
            yuv[q][0] = kQuadrantLuma[q], yuv[q][1] = yuv[q][2] = 128;
        return MakeMpeg4Pictures(352, 288, std::vector<Bytes>(6, quadrantPicture(352, 288, yuv)), 3);
    }();
    return clip;
}

// The area of the 352 x 288 picture a window shows; empty when it shows nothing.
struct Part {
    int x, y, width, height;
};

} // namespace

TEST(LegacyStream, Type2CameraMaskSplitsThePictureAcrossTheWindows)
{
    ASSERT_EQ(CompositeClip().size(), 6u);
    ASSERT_TRUE(CompositeClip()[0].key);
    const Part whole{0, 0, 352, 288}, none{0, 0, 0, 0};
    struct Case {
        const char *name;
        int kind;
        char digit; // camera mask + '0'
        Part onlyWindow;  // window 0 while it is the only one attached
        Part parts[4];    // with four windows attached
    } cases[] = {
        {"two cameras, kind 7: left and right", 7, '3', {0, 0, 176, 288}, {{0, 0, 176, 288}, {176, 0, 176, 288}, none, none}},
        {"two cameras, kind 5: top and bottom", 5, '5', {0, 0, 352, 144}, {{0, 0, 352, 144}, {0, 144, 352, 144}, none, none}},
        {"four cameras: quadrants", 7, '?', {0, 0, 176, 144},
         {{0, 0, 176, 144}, {176, 0, 176, 144}, {0, 144, 176, 144}, {176, 144, 176, 144}}},
        {"three cameras count as four", 6, '7', {0, 0, 176, 144},
         {{0, 0, 176, 144}, {176, 0, 176, 144}, {0, 144, 176, 144}, {176, 144, 176, 144}}},
        {"one camera: each window the whole picture", 7, '4', whole, {whole, whole, whole, whole}},
        {"bit 4: each window the whole picture", 7, 'A', whole, {whole, whole, whole, whole}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ql::HeadlessWindow extra[3]; // outlive the session
        Session s(TypeCase{2, c.kind, c.digit}, true);
        ASSERT_TRUE(s.ready());
        const ql::HeadlessWindow *windows[4] = {&s.window, &extra[0], &extra[1], &extra[2]};
        auto check = [&](int index, const Part &part, size_t presents) {
            SCOPED_TRACE("window " + std::to_string(index));
            const ql::HeadlessWindow &w = *windows[index];
            if (part.width == 0) {
                EXPECT_EQ(w.present_count(), 0u);
                return;
            }
            ASSERT_TRUE(w.wait_for_presents(presents, 20000)) << w.present_count();
            const ql::RgbPicture p = w.last_picture().picture;
            ASSERT_EQ(p.width, part.width);
            ASSERT_EQ(p.height, part.height);
            // The middle of each quarter of that area shows the quadrant of the
            // picture it lies in.
            for (int qy = 0; qy < 2; ++qy)
                for (int qx = 0; qx < 2; ++qx) {
                    const int x = part.width / 4 + qx * part.width / 2, y = part.height / 4 + qy * part.height / 2;
                    const int expected = (part.y + y >= 144) * 2 + (part.x + x >= 176);
                    EXPECT_EQ(QuadrantOf(p, x, y), expected) << "at " << x << "," << y;
                }
        };
        // The first key frame sets the camera mask; the exported start attaches
        // one window, which shows the first part.
        const Bytes first = s.framer.Video(CompositeClip()[0]);
        PushInPieces(s.handle, first, {first.size()});
        check(0, c.onlyWindow, 1);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(windows[i]->present_count(), 0u);
        // The other windows attached as the camera mask attaches window 0.
        const QL_HWND handles[4] = {s.window.handle(), extra[0].handle(), extra[1].handle(), extra[2].handle()};
        Engine(s.handle)->Slot(0)->Video().setSplitWindows(handles, c.digit - '0', c.kind);
        Bytes rest;
        for (size_t i = 1; i < CompositeClip().size(); ++i) {
            const Bytes video = s.framer.Video(CompositeClip()[i]);
            rest.insert(rest.end(), video.begin(), video.end());
        }
        const size_t before = s.window.present_count();
        PushInPieces(s.handle, rest, {1000});
        for (int i = 0; i < 4; ++i)
            check(i, c.parts[i], i == 0 ? before + 5 : 5);
    }
}
