// Damaged recordings through the whole single-file engine: its feeder thread, the
// channel decoder with H.264 and the stepper of steps back. A generated recording
// (352x288, 25 frames a second, sound and side data) is cut short at a table of
// points and has bytes flipped in seeded rounds. Every copy is either refused
// with nothing left open, or plays, changes speed, seeks, steps, pauses, stops and
// closes with the documented results, the end reported at most once per position
// and only frames of the recording (or unreadable, damaged pictures) shown.
// No call may hang: a watchdog names the copy that did and ends the program.
#include "../../TempDir.h"
#include "MarkWindow.h"

#include "gen/recording_writer.h"
#include "playback/CAVFileProce.h"
#include "recording/MediaFrame.h"
#include "recording/PlayTime.h"
#include "recording/CQLAsfFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kInfoMsg = 0x0500;
constexpr int kFps = 25;
constexpr int kSeconds = 4;
constexpr int64_t kPictures = int64_t(kFps) * kSeconds;
constexpr int kCopyLimitSeconds = 30;

// Ends the program with the copy's name when one copy is not done in time: a hung
// engine call cannot be interrupted, and a program that never ends names nothing.
class Watchdog {
public:
    Watchdog(std::string name, int limitSeconds)
        : m_name(std::move(name)), m_thread([this, limitSeconds] {
              std::unique_lock<std::mutex> g(m_lock);
              if (!m_done.wait_for(g, std::chrono::seconds(limitSeconds), [this] { return m_finished; })) {
                  std::fprintf(stderr, "damaged copy '%s' hung for %d s\n", m_name.c_str(), limitSeconds);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::string m_name;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

uint64_t Get64(const std::vector<uint8_t> &b, size_t at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

// Where the objects and packets of the recording lie.
struct Layout {
    size_t headerEnd = 0;  // the data object starts here
    size_t packetsAt = 0;  // the first data packet
    size_t packetSize = 0;
    size_t dataEnd = 0;    // the simple index starts here
};

Layout ReadLayout(const std::vector<uint8_t> &bytes)
{
    Layout l;
    l.headerEnd = static_cast<size_t>(Get64(bytes, 16));
    const size_t dataSize = static_cast<size_t>(Get64(bytes, l.headerEnd + 16));
    const uint64_t packets = Get64(bytes, l.headerEnd + 40);
    l.packetsAt = l.headerEnd + 50;
    l.packetSize = packets ? (dataSize - 50) / packets : 0;
    l.dataEnd = l.headerEnd + dataSize;
    return l;
}

enum class Opens { No, Yes, Either };

struct DamagedCopy {
    std::string name;
    std::vector<uint8_t> bytes;
    bool wholePictures; // cut short or index damaged: every frame read is whole
    Opens opens;
};

std::vector<DamagedCopy> MakeCopies(const std::vector<uint8_t> &whole, const Layout &l)
{
    std::vector<DamagedCopy> copies;
    const struct {
        const char *name;
        size_t at;
    } cuts[] = {
        {"cut: empty", 0},
        {"cut: inside the header object's own header", 20},
        {"cut: inside the header", l.headerEnd / 2},
        {"cut: the header alone", l.headerEnd},
        {"cut: inside the data object's header", l.headerEnd + 30},
        {"cut: inside the first packet", l.packetsAt + l.packetSize / 2},
        {"cut: after the first packet", l.packetsAt + l.packetSize},
        {"cut: a third of the data", l.packetsAt + (l.dataEnd - l.packetsAt) / 3},
        {"cut: mid-file", whole.size() / 2},
        {"cut: inside the last packet", l.dataEnd - l.packetSize / 2},
        {"cut: the simple index cut off", l.dataEnd},
        {"cut: one byte short of the end", whole.size() - 1},
    };
    // Cut before the first packet: nothing to play, refused. Cut after it: the
    // frames before the cut play.
    for (const auto &c : cuts) {
        const Opens opens = c.at < l.packetsAt                  ? Opens::No
                            : c.at >= l.packetsAt + l.packetSize ? Opens::Yes
                                                                 : Opens::Either;
        copies.push_back({c.name, std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.at)), true, opens});
    }

    std::mt19937 rng(20240305);
    for (int round = 0; round < 20; ++round) {
        DamagedCopy copy{"flips: round " + std::to_string(round), whole, false, Opens::Either};
        const size_t span = l.dataEnd - l.packetsAt;
        for (int k = 0; k < 50; ++k)
            copy.bytes[l.packetsAt + rng() % span] ^= static_cast<uint8_t>(1 + rng() % 255);
        // Every fourth round also damages the header.
        if (round % 4 == 3)
            for (int k = 0; k < 3; ++k)
                copy.bytes[rng() % l.headerEnd] ^= static_cast<uint8_t>(1 + rng() % 255);
        copies.push_back(std::move(copy));
    }
    // The simple index damaged: seeks and key-frame steps must not trust it.
    for (int round = 0; round < 2; ++round) {
        DamagedCopy copy{"flips: index, round " + std::to_string(round), whole, true, Opens::Yes};
        for (int k = 0; k < 20; ++k)
            copy.bytes[l.dataEnd + rng() % (whole.size() - l.dataEnd)] ^= static_cast<uint8_t>(1 + rng() % 255);
        copies.push_back(std::move(copy));
    }
    return copies;
}

struct EndCounter {
    std::atomic<int> calls{0};
    static void Fn(intptr_t user, intptr_t, intptr_t) { ++reinterpret_cast<EndCounter *>(user)->calls; }
};

std::string Listed(const std::vector<int64_t> &values, size_t from)
{
    std::string text;
    for (size_t i = from; i < values.size(); ++i)
        text += std::to_string(values[i]) + ' ';
    return text;
}

// On a recording whose pictures are whole (undamaged, or cut short: a frame cut
// off is not read), every picture the window showed from `from` on is one of the
// recording's or unreadable (-1: the window cleared), and in play order when
// `forward`. The marks of a stream with flipped bytes say nothing: a picture
// decoded against a damaged reference may carry any mark, even a well-formed one.
void ExpectMarks(const std::vector<int64_t> &numbers, size_t from, bool wholePictures, bool forward,
                 const char *phase)
{
    if (!wholePictures)
        return;
    int64_t last = -1;
    for (size_t i = from; i < numbers.size(); ++i) {
        const int64_t n = numbers[i];
        EXPECT_TRUE(n == -1 || (n >= 0 && n < kPictures))
            << phase << ": picture " << i << " shows " << n << ": " << Listed(numbers, from);
        if (n < 0)
            continue;
        if (forward) {
            EXPECT_GE(n, last) << phase << ": picture " << i << " went back: " << Listed(numbers, from);
        }
        last = n;
    }
}

// The time stamps (from the start of the file) of the video frames the channel
// decoder took, in the order it took them (the frame callback runs on the feeder
// thread before each decode).
class FrameTimes {
public:
    static void Fn(void *user, const void *info, const char *, uint32_t, uint32_t tagBase)
    {
        if (!info || (tagBase != (QL_TAG_VIDEO_KEY & 0xFFFFFF00u) && tagBase != (QL_TAG_VIDEO & 0xFFFFFF00u)))
            return;
        const auto *t = static_cast<const PlayTime *>(info);
        auto *self = static_cast<FrameTimes *>(user);
        std::lock_guard<std::mutex> g(self->m_lock);
        // As the reader stamped it: a damaged stamp may be past what int64 seconds
        // times 10^6 holds, so the time is put back together modulo 2^64.
        const uint64_t us = static_cast<uint64_t>(PlayTimeToSeconds(*t)) * 1000000u +
                            static_cast<uint64_t>(PlayTimeMicroseconds(*t));
        self->m_times.push_back(static_cast<int64_t>(us));
    }
    std::vector<int64_t> times() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_times;
    }
    size_t count() const { return times().size(); }

private:
    mutable std::mutex m_lock;
    std::vector<int64_t> m_times;
};

// Files this process holds open.
size_t OpenFiles()
{
    size_t n = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it)
        ++n;
    return n;
}

// The time stamps of the recording's video frames in the order the file holds
// them, as the engine's reader reads them.
std::vector<int64_t> VideoInFileOrder(const std::string &path)
{
    std::vector<int64_t> order;
    CQLAsfFile reader;
    int count = 1;
    if (!reader.Open(path.c_str(), &count, nullptr))
        return order;
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    int length = 0, result;
    while ((result = reader.ReadFrame(buffer.data(), buffer.size(), &length)) != 0) {
        MediaFrameHeader header;
        if (result == 1 && ReadMediaFrameHeader(buffer.data(), size_t(length), &header) &&
            (header.tag == kFrameVideoKey || header.tag == kFrameVideo))
            order.push_back(header.timestampUs);
    }
    return order;
}

// Played forward: the frames go to the decoder in the order the file holds them,
// none twice. (A damaged file's stamps need not rise, so the order is the file's.)
void ExpectForward(const FrameTimes &frames, size_t from, const std::vector<int64_t> &fileOrder, const char *phase)
{
    const std::vector<int64_t> t = frames.times();
    size_t next = 0; // where in the file the search for the next frame starts
    for (size_t i = from; i < t.size(); ++i) {
        size_t k = next;
        while (k < fileOrder.size() && fileOrder[k] != t[i])
            ++k;
        if (k == fileOrder.size()) {
            ADD_FAILURE() << phase << ": frame " << i << " (" << t[i] << " us) is not after the one before in the file: "
                          << Listed(t, from);
            return;
        }
        next = k + 1;
    }
}

class FileDamageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        fs::create_directories(s_dir->path() / "2024-03-05");
        s_path = (s_dir->path() / "2024-03-05" / "F12000000c1n.asf").string();
        recgen::RecordingPlan plan;
        plan.path = s_path;
        plan.width = 352;
        plan.height = 288;
        plan.fps = kFps;
        plan.startUnixSeconds = 1709640000;
        plan.durationSeconds = kSeconds;
        plan.audio = true;
        plan.sideData = true;
        recgen::WriteRecording(plan);
        std::ifstream in(s_path, std::ios::binary);
        s_whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Writes the copy under a recording's name in a day folder, as a recorder would.
    static std::string Write(const std::vector<uint8_t> &bytes)
    {
        const fs::path path = s_dir->path() / "2024-03-05" / "F12000000c2n.asf";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    struct Outcome {
        bool opened = false;
        int length = 0;
        size_t pictures = 0, damaged = 0, foreign = 0; // foreign: a mark of no picture of the recording
        int ends = 0, seeks = 0, stepsBack = 0;
    };
    static Outcome Exercise(const std::string &path, bool wholePictures);

    static std::unique_ptr<TempDir> s_dir;
    static std::string s_path;
    static std::vector<uint8_t> s_whole;
};

std::unique_ptr<TempDir> FileDamageTest::s_dir;
std::string FileDamageTest::s_path;
std::vector<uint8_t> FileDamageTest::s_whole;

FileDamageTest::Outcome FileDamageTest::Exercise(const std::string &path, bool wholePictures)
{
    Outcome outcome;
    MarkWindow window;
    CAVFileProce engine;
    int count = 1;
    const size_t filesBefore = OpenFiles();
    const int32_t opened = engine.OpenEx(path.c_str(), &count);
    EXPECT_TRUE(opened == 0 || opened == 1) << opened;
    if (opened != 1) {
        // Refused: nothing open, nothing to play, and the engine takes a good file.
        EXPECT_EQ(OpenFiles(), filesBefore) << "a refused file is not held open";
        EXPECT_FALSE(engine.IsOpened());
        EXPECT_EQ(engine.GetFileHeadInfo(0), 0);
        EXPECT_EQ(engine.StartPlay(window.handle()), 0);
        EXPECT_EQ(engine.StopPlay(), 0);
        EXPECT_EQ(engine.Close(), 0);
        count = 1;
        EXPECT_EQ(engine.OpenEx(s_path.c_str(), &count), 1) << "usable after a refused file";
        return outcome;
    }
    outcome.opened = true;
    EXPECT_TRUE(engine.IsOpened());
    const std::vector<int64_t> fileOrder = VideoInFileOrder(path);
    EXPECT_EQ(engine.GetFileHeadInfo(0), 6);
    EndCounter ends;
    FrameTimes frames;
    engine.SetFrameCallBack(&frames, &FrameTimes::Fn);
    engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
    engine.RegistPlayInfoCallBack(reinterpret_cast<intptr_t>(&ends), &EndCounter::Fn);
    EXPECT_EQ(engine.SetDecoderParameter(DecoderParameterBlock{0, 2}), 1);
    PlayTime start{}, end{};
    EXPECT_EQ(engine.GetFileTimeRange(&start, &end, nullptr), 1);
    const int length = engine.GetFileHeadInfo(4);
    EXPECT_GE(length, 0);

    // The end is reported at most once for each position play starts from.
    int endsBefore = 0;
    auto checkEnds = [&](const char *phase) {
        const int now = ends.calls;
        EXPECT_LE(now - endsBefore, 1) << phase;
        endsBefore = now;
    };

    // Normal play: frames in order.
    EXPECT_EQ(engine.StartPlay(window.handle()), 1);
    EXPECT_EQ(engine.StartPlay(window.handle()), 0) << "already playing";
    window.waitForPictures(12, 1500);
    ExpectMarks(window.numbers(), 0, wholePictures, true, "speed 0");
    ExpectForward(frames, 0, fileOrder, "speed 0");

    // Fast forward on key frames only, then backward.
    EXPECT_EQ(engine.SetSpeed(4), 1);
    EXPECT_EQ(engine.SetSpeed(4), 0) << "the same speed again";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(engine.SetSpeed(-2), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(engine.SetSpeed(0), 1);
    checkEnds("speeds");

    // Seeks inside the span may fail on a damaged file; outside it they must.
    const int64_t startS = PlayTimeToSeconds(start);
    const int64_t endS = PlayTimeToSeconds(end);
    for (const int64_t at : {startS + 2, startS, startS - 3600, endS + 3600, endS + 1}) {
        const int32_t r = engine.SetFilePlayTimePos(PlayTimeFromSeconds(at));
        EXPECT_TRUE(r == 0 || r == 1) << r;
        if (at < startS || at > endS) {
            EXPECT_EQ(r, 0) << "seek outside the span, " << at - startS << " s from its start";
        }
        if (r == 1) {
            ++outcome.seeks;
            EXPECT_EQ(PlayTimeToSeconds(engine.ExpectedPlayTime()), at);
            endsBefore = ends.calls;
            const size_t from = window.count();
            const size_t framesFrom = frames.count();
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            ExpectMarks(window.numbers(), from, wholePictures, true, "after a seek");
            ExpectForward(frames, framesFrom, fileOrder, "after a seek");
            checkEnds("after a seek");
        }
    }
    for (const int32_t second : {1, length + 1, -1}) {
        const int32_t r = engine.SetFolderTime(second);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        if (second < 0 || second > length) {
            EXPECT_EQ(r, 0) << "second " << second << " of " << length;
        }
        if (r == 1)
            endsBefore = ends.calls;
    }

    // Ten steps forward and ten back, each either shown or refused.
    EXPECT_EQ(engine.Pause(1), 1);
    window.waitQuiet(60, 1000);
    for (int i = 0; i < 10; ++i) {
        const int32_t r = engine.PlayOneByOne();
        EXPECT_TRUE(r == 0 || r == 1) << r;
    }
    ExpectMarks(window.numbers(), 0, wholePictures, false, "steps forward");
    for (int i = 0; i < 10; ++i) {
        const size_t before = window.count();
        const int32_t r = engine.PlayOneByOneBack();
        EXPECT_TRUE(r == 0 || r == 1) << r;
        if (r == 1) {
            ++outcome.stepsBack;
            EXPECT_EQ(window.count(), before + 1) << "a step back that succeeds shows a picture";
        }
    }
    ExpectMarks(window.numbers(), 0, wholePictures, false, "steps back");
    checkEnds("steps");

    // Resume: play goes on forward from the picture shown.
    const size_t resumedAt = window.count();
    const size_t framesAt = frames.count();
    EXPECT_EQ(engine.Pause(0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ExpectMarks(window.numbers(), resumedAt, wholePictures, true, "resumed");
    ExpectForward(frames, framesAt, fileOrder, "resumed");
    checkEnds("resumed");

    EXPECT_EQ(engine.StopPlay(), 1);
    EXPECT_EQ(engine.StopPlay(), 0) << "not playing any more";
    EXPECT_EQ(engine.Close(), 0) << "closed after the stop";
    EXPECT_FALSE(engine.IsOpened());
    EXPECT_EQ(OpenFiles(), filesBefore) << "the file is closed";
    outcome.length = length;
    for (int64_t n : window.numbers()) {
        ++outcome.pictures;
        outcome.damaged += n < 0 ? 1 : 0;
        outcome.foreign += n >= kPictures ? 1 : 0;
    }
    outcome.ends = ends.calls;
    return outcome;
}

} // namespace

TEST_F(FileDamageTest, TheWholeRecordingPlaysThroughEveryCall)
{
    // The same calls on the undamaged recording: the baseline the damage is
    // measured against.
    const Outcome o = Exercise(Write(s_whole), true);
    EXPECT_TRUE(o.opened);
    EXPECT_GT(o.pictures, 20u);
}

TEST_F(FileDamageTest, DamagedCopiesAreRefusedOrPlayWithoutFault)
{
    const Layout layout = ReadLayout(s_whole);
    ASSERT_GT(layout.packetSize, 0u);
    ASSERT_LT(layout.dataEnd, s_whole.size()) << "the recording has an index after its data";
    int flipped = 0, flippedOpened = 0;
    for (const DamagedCopy &copy : MakeCopies(s_whole, layout)) {
        SCOPED_TRACE(copy.name);
        Watchdog watchdog(copy.name, kCopyLimitSeconds);
        const Outcome o = Exercise(Write(copy.bytes), copy.wholePictures);
        if (copy.opens != Opens::Either) {
            EXPECT_EQ(o.opened, copy.opens == Opens::Yes);
        }
        if (!copy.wholePictures) {
            ++flipped;
            flippedOpened += o.opened ? 1 : 0;
        }
        std::printf("%-44s %s length %d s, %zu pictures (%zu unreadable, %zu foreign), %d ends, %d seeks, %d steps back\n",
                    copy.name.c_str(), o.opened ? "opened" : "refused", o.length, o.pictures, o.damaged, o.foreign, o.ends,
                    o.seeks, o.stepsBack);
    }
    // Most flips hit the data, which plays on past them.
    EXPECT_GE(flippedOpened, flipped * 3 / 4);
}

namespace {

// Pauses the engine from the frame callback when the frame stamped `pauseAtUs`
// goes to the decoder: play then stops with that frame shown and the next one
// queued behind it, at the same frame on every run.
struct PauseAtFrame {
    CAVFileProce *engine = nullptr;
    int64_t pauseAtUs = 0; // from the start of the file, as the frame times count
    FrameTimes times;
    static void Fn(void *user, const void *info, const char *name, uint32_t word, uint32_t tagBase)
    {
        auto *self = static_cast<PauseAtFrame *>(user);
        const size_t before = self->times.count();
        FrameTimes::Fn(&self->times, info, name, word, tagBase);
        const std::vector<int64_t> t = self->times.times();
        if (t.size() > before && t.back() == self->pauseAtUs)
            self->engine->Pause(1);
    }
};

} // namespace

TEST_F(FileDamageTest, ARefusedStepBackLeavesPlayWhereItWas)
{
    // At the first picture there is nothing to step back to. The refused step
    // must not move the reader: play goes on with the next frame, each frame
    // decoded once.
    MarkWindow window;
    CAVFileProce engine;
    int count = 1;
    ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
    PauseAtFrame pause;
    pause.engine = &engine;
    pause.pauseAtUs = 1000; // the first picture
    engine.SetFrameCallBack(&pause, &PauseAtFrame::Fn);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForPictures(1, 5000));
    window.waitQuiet(100, 2000);
    ASSERT_EQ(window.numbers(), std::vector<int64_t>{0});

    EXPECT_EQ(engine.PlayOneByOneBack(), 0) << "nothing before the first picture";
    EXPECT_EQ(engine.Pause(0), 1);
    ASSERT_TRUE(window.waitForPictures(6, 5000));
    const std::vector<int64_t> shown = window.numbers();
    engine.StopPlay();
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(shown[i], int64_t(i)) << Listed(shown, 0);
    const std::vector<int64_t> t = pause.times.times();
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_GT(t[i], t[i - 1]) << "frame " << i << " decoded again: " << Listed(t, 0);
}

TEST_F(FileDamageTest, BackwardPlayResumesFromAPictureShownBySteppingBack)
{
    // Stepped back inside the third second, then backward play: it goes on
    // from there through the key frames before it, not from the start.
    MarkWindow window;
    CAVFileProce engine;
    int count = 1;
    ASSERT_EQ(engine.OpenEx(s_path.c_str(), &count), 1);
    engine.RegistPlayInfoMsg(window.handle(), kInfoMsg);
    PauseAtFrame pause;
    pause.engine = &engine;
    pause.pauseAtUs = 1000 + 60 * 40000; // picture 60
    engine.SetFrameCallBack(&pause, &PauseAtFrame::Fn);
    ASSERT_EQ(engine.StartPlay(window.handle()), 1);
    ASSERT_TRUE(window.waitForPictures(60, 10000));
    window.waitQuiet(100, 2000);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(engine.PlayOneByOneBack(), 1);
    ASSERT_EQ(window.numbers().back(), 57);
    window.clear();
    ASSERT_EQ(engine.SetSpeed(-1), 1);
    ASSERT_EQ(engine.Pause(0), 1);
    ASSERT_TRUE(window.waitForMessage(kInfoMsg, 10000)) << "the start of the file ends backward play";
    EXPECT_EQ(window.numbers(), (std::vector<int64_t>{50, 25, 0}));
}
