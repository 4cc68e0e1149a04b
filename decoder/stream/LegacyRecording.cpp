/*
 * Opens an older recording and indexes it. Open reads the file in 1 MB chunks through the
 * live-stream parser; its sink, the Scanner, records each video frame's tag offset, tag, length
 * and key flag per channel, counts audio frames and keeps the first and last type 4 recorder
 * clock. Later queries work only on that index, and Read fetches frame bytes again with pread.
 * Close runs before each Open and on every failure.
 */
#include "stream/LegacyRecording.h"

#include "stream/StreamParser.h"
#include "stream/StreamTags.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ql {

namespace {

const char *TypeName(int type)
{
    switch (type) {
    case 1: return "type 1 (.stm)";
    case 2: return "type 2 (.atm)";
    case 3: return "type 3 (.mad)";
    case 4: return "type 4 (.car/.m65)";
    default: return "an unknown type";
    }
}

} // namespace

// Collects where each frame sits while the parser walks the file. The parser
// hands out pointers into its buffer; `base` is the file offset of the buffer's
// first byte during a pass.
class LegacyRecording::Scanner : public StreamSink {
public:
    explicit Scanner(LegacyRecording &owner) : m_owner(owner) {}

    void Video(int slot, const uint8_t *data, int length, uint32_t tag, uint64_t) override
    {
        // Slots outside 0-3 are ignored, so they never reach m_frames or the channel mask.
        if (slot < 0 || slot >= kChannels)
            return;
        const bool key = IsKeyFrameTag(tag);
        // Types 1-3 hand over the payload after the 16- or 8-byte header; type 4
        // the whole frame from its tag.
        const int64_t header = m_owner.m_nType == 4 ? 0 : key ? 16 : 8;
        // base + (data - buffer) is the payload's file offset; taking the header back off gives
        // the tag's. With base 1000 and a type 1 key frame's payload at buffer + 40, the tag sits
        // at 1024.
        m_owner.m_frames[static_cast<size_t>(slot)].push_back({base + (data - buffer) - header, tag, length, key});
        m_owner.m_nChannelMask |= 1 << slot;
        if (m_owner.m_nType == 4 && key) {
            Type4Clock clock;
            if (ParseType4KeyClock(data, length, clock)) {
                // The first valid clock is kept once; every later one overwrites the last.
                if (!m_owner.m_bHaveClock)
                    m_owner.m_firstClock = clock;
                m_owner.m_lastClock = clock;
                m_owner.m_bHaveClock = true;
            }
        }
    }
    void Audio(int, const uint8_t *, int) override { ++m_owner.m_nAudioFrames; }
    void Region(int, const uint8_t *, int) override {}
    void Alarm(const uint8_t *, int) override {}
    void CameraMask(int) override {}
    void ChannelChange(int) override {}
    // Reporting every slot as running makes the parser hand over all type 4 video frames.
    bool SlotRunning(int) override { return true; }

    const uint8_t *buffer = nullptr;
    int64_t base = 0;

private:
    LegacyRecording &m_owner;
};

LegacyRecording::~LegacyRecording() { Close(); }

// Clears the index too, so Open starts from nothing and a failed Open leaves no half-built index.
void LegacyRecording::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    for (auto &frames : m_frames)
        frames.clear();
    m_nChannelMask = 0;
    m_nAudioFrames = 0;
    m_nDropped = 0;
    m_bHaveClock = false;
}

bool LegacyRecording::Open(const char *path, int type, int kind, std::string *why)
{
    Close();
    auto fail = [&](const std::string &reason) {
        if (why)
            *why = reason;
        Close();
        return false;
    };
    if (type < 1 || type > 4)
        return fail("not an older recording type");
    m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return fail(std::string("cannot open the file: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail("not a regular file");
    m_nSize = st.st_size;
    m_nType = type;
    m_nKind = kind;

    StreamParserState state;
    state.type = type;
    state.kind = kind;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kScanChunk]);
    Scanner scanner(*this);
    scanner.buffer = buffer.get();
    int used = 0;
    int64_t offset = 0;
    for (;;) {
        const int64_t got = Read(offset, buffer.get() + used, static_cast<size_t>(kScanChunk - used));
        if (got < 0)
            return fail(std::string("cannot read the file: ") + std::strerror(errno));
        if (got == 0)
            break;
        // The bytes ParseStream kept sit at the buffer's front and the new bytes follow them, so
        // buffer[0] lies used bytes before offset: 100 kept bytes with offset 1048576 give base
        // 1048476.
        scanner.base = offset - used;
        offset += got;
        // Returns how many bytes it kept at the front for the next pass, such as a frame cut at
        // the chunk's end.
        used = ParseStream(state, buffer.get(), used + static_cast<int>(got), kScanChunk, scanner);
    }
    m_nDropped = state.droppedFrames;
    if (m_nChannelMask == 0)
        return fail(std::string("holds no video frame in the framing of ") + TypeName(type));
    return true;
}

const std::vector<LegacyVideoFrame> &LegacyRecording::VideoFrames(int slot) const
{
    // The slot is masked to 0-3, so slot 5 reads slot 1's frames.
    return m_frames[static_cast<size_t>(slot & (kChannels - 1))];
}

bool LegacyRecording::FirstClock(Type4Clock *clock) const
{
    if (m_bHaveClock && clock)
        *clock = m_firstClock;
    return m_bHaveClock;
}

bool LegacyRecording::LastClock(Type4Clock *clock) const
{
    if (m_bHaveClock && clock)
        *clock = m_lastClock;
    return m_bHaveClock;
}

int LegacyRecording::LengthSeconds(int intervalMs) const
{
    size_t longest = 0;
    for (const auto &frames : m_frames)
        longest = std::max(longest, frames.size());
    // An interval of zero or less counts as 40 ms; milliseconds round up to whole seconds, so 1001
    // frames at 40 ms (40040 ms) give 41.
    const int64_t ms = static_cast<int64_t>(longest) * (intervalMs > 0 ? intervalMs : 40);
    return static_cast<int>(std::min<int64_t>((ms + 999) / 1000, INT32_MAX));
}

bool LegacyRecording::ClockTimes(int lengthSeconds, PlayTime *start, PlayTime *end) const
{
    if (!m_bHaveClock || !start || !end)
        return false;
    auto record = [](const Type4Clock &c) {
        // The full year becomes years since 2000; the last two fields are zero.
        return PlayTime{c.year - 2000, c.month, c.day, c.hour, c.minute, c.second, 0, 0};
    };
    *start = record(m_firstClock);
    *end = record(m_lastClock);
    // When the clocks span less than the played length, the end moves to start + length: clocks 10
    // s apart with a 60 s length end 60 s after the start.
    if (PlayTimeToSeconds(*end) - PlayTimeToSeconds(*start) < lengthSeconds)
        *end = PlayTimeFromSeconds(PlayTimeToSeconds(*start) + lengthSeconds);
    return true;
}

int64_t LegacyRecording::KeyFrameAtOrBefore(int slot, int64_t frame) const
{
    const std::vector<LegacyVideoFrame> &frames = VideoFrames(slot);
    if (frame < 0)
        return -1;
    // The search starts at frame clamped to the last index; an empty list skips the loop and gives
    // -1.
    for (int64_t i = std::min<int64_t>(frame, static_cast<int64_t>(frames.size()) - 1); i >= 0; --i)
        if (frames[static_cast<size_t>(i)].key)
            return i;
    return -1;
}

int64_t LegacyRecording::FramesBefore(int slot, int64_t offset) const
{
    const std::vector<LegacyVideoFrame> &frames = VideoFrames(slot);
    // The binary search relies on frames being stored in file order, so their tag offsets ascend.
    const auto it = std::lower_bound(frames.begin(), frames.end(), offset,
                                     [](const LegacyVideoFrame &f, int64_t at) { return f.tagOffset < at; });
    return it - frames.begin();
}

int64_t LegacyRecording::Read(int64_t offset, uint8_t *buffer, size_t capacity) const
{
    if (m_fd < 0 || offset < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer, capacity, offset);
        // pread takes its own offset and leaves the descriptor's position unchanged; a read
        // interrupted by a signal is retried.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace ql
