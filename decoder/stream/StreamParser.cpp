#include "stream/StreamParser.h"

#include "stream/StreamTags.h"

#include "ql/platform.h"

#include <cstring>

namespace ql {

namespace {

constexpr int kMediaHeader = 16;
// A MediaFrame is parsed only once this many bytes are buffered from its tag.
constexpr int kMediaMinimum = 50;
// Audio of types 1 and 4 (kind other than 9): a 4-byte tag, then 508 bytes of µ-law.
constexpr int kMuLawPayload = 508;
constexpr int kAlarmRecord = 52;

bool MatchesLoose(const uint8_t *p)
{
    switch (ClassOf(ReadU32(p))) {
    case TagClass::VideoKey:
    case TagClass::Video:
    case TagClass::Region:
    case TagClass::Audio: return true;
    case TagClass::Alarm: return p[0] >= 0x30 && p[0] <= 0x3F;
    case TagClass::None: return false;
    }
    return false;
}

bool MatchesExact(const uint8_t *p)
{
    uint32_t tag = ReadU32(p);
    return tag == kTagVideoKey || tag == kTagVideo || tag == kTagAudio || tag == kTagSideData;
}

// One frame as laid out in the buffer.
struct FrameLayout {
    int header = 0;  // bytes before the payload
    int payload = 0; // payload bytes
    int need = 0;    // bytes that must be buffered before the layout can be read
};

// Layout of the frame at p with avail bytes buffered; false when more bytes are
// needed to know it (layout.need tells how many).
bool Layout(const StreamParserState &st, uint8_t *p, int avail, FrameLayout &out)
{
    const uint32_t tag = ReadU32(p);
    const TagClass cls = ClassOf(tag);
    const bool muLawAudio = cls == TagClass::Audio && (st.type == 1 || (st.type == 4 && st.kind != 9));
    if (muLawAudio) {
        out.header = 4;
        out.payload = kMuLawPayload;
        out.need = 4;
        return true;
    }
    out.need = st.type >= 5 ? kMediaHeader : 8;
    if (st.type == 4 && cls == TagClass::VideoKey)
        out.need = 40;
    else if (st.type == 4 && cls == TagClass::Video)
        out.need = 16;
    if (avail < out.need)
        return false;

    uint32_t length = ReadU32(p + 4) & 0xFFFFFFu;
    if (st.type == 2 || st.type == 3)
        p[7] = 0; // the length field's top byte is cleared in place
    switch (st.type) {
    case 1:
    case 2:
    case 3:
        out.header = cls == TagClass::VideoKey ? 16 : 8;
        break;
    case 4:
        if (cls == TagClass::VideoKey)
            out.header = 48 + (p[39] >> 4) * 8;
        else if (cls == TagClass::Video)
            out.header = 16 + (p[15] >> 4) * 8;
        else
            out.header = 8;
        break;
    default:
        out.header = kMediaHeader;
        if (length < 8) {
            out.payload = -1; // below its own header: invalid
            return true;
        }
        length -= 8;
        break;
    }
    out.payload = static_cast<int>(length);
    return true;
}

} // namespace

int FindTag(int type, const uint8_t *buffer, int used, int from)
{
    for (int pos = from < 0 ? 0 : from; pos + 4 <= used; ++pos) {
        const uint8_t *p = buffer + pos;
        if (type <= 4 ? MatchesLoose(p) : MatchesExact(p))
            return pos;
    }
    return -1;
}

namespace {

// Keeps buffer[from, used) at the front and returns its length.
int Keep(uint8_t *buffer, int used, int from)
{
    int rest = used - from;
    if (rest > 0 && from > 0)
        std::memmove(buffer, buffer + from, static_cast<size_t>(rest));
    return rest > 0 ? rest : 0;
}

int SlotOf(const StreamParserState &st, uint32_t tag)
{
    switch (st.type) {
    case 1:
    case 5:
    case 6: return st.currentChannel;
    case 2: return 0;
    default: return ChannelDigit(tag) & 3;
    }
}

enum class Step { Continue, DiscardRest };

// Where the search resumes after advance bytes from the tag at tagPos. The
// frames of types 1-4 are padded to 8 bytes counted from their tag, so the
// search skips the padding; counting from the tag (not from the buffer) keeps
// this right whatever pushes split the stream and after garbage of any length.
int ResumeAt(int type, int tagPos, int64_t advance)
{
    if (type <= 4)
        advance = (advance + 7) & ~int64_t{7};
    return static_cast<int>(tagPos + advance);
}

// Hands one complete frame to the sink.
Step Consume(StreamParserState &st, const uint8_t *frame, const FrameLayout &lay, StreamSink &sink)
{
    const uint32_t tag = ReadU32(frame);
    const TagClass cls = ClassOf(tag);
    const uint8_t *payload = frame + lay.header;
    const int slot = SlotOf(st, tag);
    const bool video = cls == TagClass::VideoKey || cls == TagClass::Video;

    if (cls == TagClass::VideoKey && st.type >= 2 && st.type <= 4)
        st.keyFrameSeen[ChannelDigit(tag) & 3] = true;

    switch (st.type) {
    case 1:
    case 3:
        if (video)
            sink.Video(slot, payload, lay.payload, tag, 0);
        else if (cls == TagClass::Audio)
            sink.Audio(slot, payload, lay.payload);
        else if (cls == TagClass::Region)
            sink.Region(slot, payload, lay.payload);
        break;
    case 2:
        if (video) {
            int digit = ChannelDigit(tag);
            if (st.lastDigit == 0) {
                st.lastDigit = digit;
                if (digit != 0)
                    sink.CameraMask(digit);
            } else if (digit != st.lastDigit) {
                st.lastDigit = digit;
                sink.ChannelChange(digit);
                return Step::DiscardRest;
            }
            sink.Video(slot, payload, lay.payload, tag, 0);
        } else if (cls == TagClass::Audio) {
            sink.Audio(slot, payload, lay.payload);
        } else if (cls == TagClass::Alarm) {
            sink.Alarm(payload, lay.payload < kAlarmRecord ? lay.payload : kAlarmRecord);
        }
        break;
    case 4:
        if (video) {
            if (sink.SlotRunning(slot))
                sink.Video(slot, frame, lay.header + lay.payload, tag, 0);
        } else if (cls == TagClass::Audio) {
            sink.Audio(slot, payload, lay.payload);
        }
        break;
    default: {
        if (cls == TagClass::Audio) {
            sink.Audio(slot, payload, lay.payload);
        } else {
            uint64_t time = static_cast<uint64_t>(ReadU32(frame + 12)) << 32 | ReadU32(frame + 8);
            sink.Video(slot, payload, lay.payload, tag, time);
        }
        break;
    }
    }
    return Step::Continue;
}

} // namespace

int ParseStream(StreamParserState &st, uint8_t *buffer, int used, int capacity, StreamSink &sink)
{
    int pos = 0;
    while (pos < used) {
        const int tagPos = FindTag(st.type, buffer, used, pos);
        if (tagPos < 0) {
            // Keep what could be the start of a tag split across pushes.
            return Keep(buffer, used, used - 3 > pos ? used - 3 : pos);
        }
        uint8_t *frame = buffer + tagPos;
        const int avail = used - tagPos;
        FrameLayout lay;
        if (!Layout(st, frame, avail, lay))
            return Keep(buffer, used, tagPos);
        const int64_t total = static_cast<int64_t>(lay.header) + lay.payload;
        if (lay.payload < 0 || total > capacity) {
            ++st.droppedFrames;
            ql_trace("stream: frame of %lld bytes dropped (type %d)", static_cast<long long>(total), st.type);
            pos = ResumeAt(st.type, tagPos, 4);
            continue;
        }
        const int64_t needed = st.type >= 5 && total < kMediaMinimum ? kMediaMinimum : total;
        if (avail < needed) {
            if (needed > capacity) { // the 50-byte rule can never be met in a tiny buffer
                ++st.droppedFrames;
                pos = ResumeAt(st.type, tagPos, 4);
                continue;
            }
            return Keep(buffer, used, tagPos);
        }
        if (Consume(st, frame, lay, sink) == Step::DiscardRest)
            return 0;
        pos = ResumeAt(st.type, tagPos, total);
    }
    return 0;
}

} // namespace ql
