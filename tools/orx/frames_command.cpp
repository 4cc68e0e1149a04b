// orx frames FILE [--key-only] [--from SECONDS]
#include "args.h"
#include "commands.h"
#include "recording_input.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace orx {

namespace {

// The pictures of every channel in file order; a picture's time is its place in
// its channel times the frame interval, as the file engine plays it.
void ListOlderFrames(const CQLAsfFile &reader, bool keyOnly, long fromSeconds)
{
    ql::LegacyRecording content;
    OpenOlderContent(reader, content);
    // A non-positive frame interval falls back to 40 ms, which is 40,000 µs per picture.
    const int64_t intervalUs = static_cast<int64_t>(reader.GetFrameInterval() > 0 ? reader.GetFrameInterval() : 40) * 1000;
    const int length = content.LengthSeconds(reader.GetFrameInterval());
    // A start equal to the length is accepted and lists no rows.
    if (fromSeconds > length)
        throw std::runtime_error("cannot seek to second " + std::to_string(fromSeconds) + " of a recording of " +
                                 std::to_string(length) + " s");
    // offset orders the rows as in the file, and timeUs is the computed time. frame points into
    // content, which outlives rows.
    struct Row {
        int64_t offset, timeUs;
        const ql::LegacyVideoFrame *frame;
    };
    std::vector<Row> rows;
    for (int slot = 0; slot < ql::LegacyRecording::kChannels; ++slot) {
        const auto &frames = content.VideoFrames(slot);
        for (size_t i = 0; i < frames.size(); ++i) {
            // A picture's time is its index in its channel times the interval: picture 50 at 40 ms
            // gives 2,000,000 µs.
            const int64_t timeUs = static_cast<int64_t>(i) * intervalUs;
            if (timeUs >= fromSeconds * 1000000LL && (!keyOnly || frames[i].key))
                rows.push_back({frames[i].tagOffset, timeUs, &frames[i]});
        }
    }
    // Merges the four channels' lists back into file order by tag offset.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.offset < b.offset; });
    std::printf("tag\ttime_us\tsize\tkey\n");
    for (const Row &r : rows)
        std::printf("%s\t%lld\t%d\t%d\n", TagName(r.frame->tag).c_str(), static_cast<long long>(r.timeUs),
                    r.frame->length, r.frame->key ? 1 : 0);
}

} // namespace

// ASF recordings are read frame by frame from the file. Other kinds are listed from their decoded
// content.
int FramesCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--key-only"}, {"--from"});
    if (args.Positional().size() != 1) throw UsageError("frames needs one FILE");
    const std::string path = args.Positional()[0];
    // --from defaults to 0 and is bounded by 0 and 2^30 seconds.
    const long from = args.Integer("--from", 0, 0, 1L << 30);
    const bool keyOnly = args.Has("--key-only");
    CQLAsfFile reader;
    OpenRecording(reader, path);
    if (reader.GetFileType() != kFileTypeAsf) {
        ListOlderFrames(reader, keyOnly, from);
        return 0;
    }
    // The seek happens before any read, so the loop starts at that second.
    if (!reader.SeekSecond(from))
        throw std::runtime_error("cannot seek to second " + std::to_string(from) + " of a recording of " +
                                 std::to_string(reader.GetLength()) + " s");
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    std::printf("tag\ttime_us\tsize\tkey\n");
    for (;;) {
        int length = 0;
        // r is 0 at the end of the file and 1 for a frame read into the buffer. Any other value
        // skips to the next attempt.
        const int r = keyOnly ? reader.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1)
                              : reader.ReadFrame(buffer.data(), buffer.size(), &length);
        if (r == 0) break;
        if (r != 1) continue; // no key frame within the search window, or a frame larger than the buffer
        MediaFrameHeader h;
        // A frame whose header cannot be parsed is left out silently.
        if (!ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h)) continue;
        std::printf("%s\t%lld\t%zu\t%d\n", TagName(h.tag).c_str(), static_cast<long long>(h.timestampUs),
                    h.payloadSize(), h.tag == kFrameVideoKey ? 1 : 0);
    }
    return 0;
}

} // namespace orx
