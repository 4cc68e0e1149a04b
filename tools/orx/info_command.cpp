// orx info FILE [--json]
#include "args.h"
#include "commands.h"
#include "recording_input.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace orx {

// Collects the header fields and per-tag frame counts of one recording, then prints them as
// aligned text or as one JSON object.
int InfoCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--json"}, {});
    if (args.Positional().size() != 1) throw UsageError("info needs one FILE");
    const std::string path = args.Positional()[0];
    CQLAsfFile reader;
    OpenRecording(reader, path);

    // Counts per tag name. The map prints tags sorted by name, and a tag never seen gets no entry.
    std::map<std::string, uint64_t> frames;
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    // Only ASF files are counted by reading; Rewind makes the count start at the first frame.
    if (reader.GetFileType() == kFileTypeAsf) {
        reader.Rewind();
        int length = 0;
        for (int r; (r = reader.ReadFrame(buffer.data(), buffer.size(), &length)) != 0;) {
            if (r != 1) continue; // a frame larger than the buffer is skipped
            MediaFrameHeader h;
            if (ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h)) ++frames[TagName(h.tag)];
        }
    }
    PlayTime start{}, end{};
    reader.GetTimeRange(&start, &end, nullptr);
    // For older recordings, the length and times read here are replaced below when the length is
    // unknown.
    int length = reader.GetLength();
    bool lengthUnknown = reader.IsLengthUnknown();
    int channelMask = 0;
    if (reader.GetFileType() != kFileTypeAsf) {
        // An older recording: its frames come from its content, and a name
        // without times takes them from the recorder's clock in the frames.
        ql::LegacyRecording content;
        OpenOlderContent(reader, content);
        for (int slot = 0; slot < ql::LegacyRecording::kChannels; ++slot)
            for (const ql::LegacyVideoFrame &f : content.VideoFrames(slot)) ++frames[TagName(f.tag)];
        // Audio is added only when the content has audio frames, so a silent recording shows no
        // "audio" entry.
        if (content.AudioFrames()) frames["audio"] = content.AudioFrames();
        // One bit per slot; it stays 0 for ASF files, which hides the "channels" line.
        channelMask = content.ChannelMask();
        if (lengthUnknown) {
            length = content.LengthSeconds(reader.GetFrameInterval());
            lengthUnknown = false;
            // Start and end come from the recorder's clock in the frames, over the computed
            // length.
            content.ClockTimes(length, &start, &end);
        }
    }
    const ASF_FILE_INFO &info = reader.GetFileInfo();
    if (args.Has("--json")) {
        std::printf("{\"type\":%d,\"subtype\":%d,\"channel\":%d,\"start\":\"%s\",\"end\":\"%s\",\"length\":%d,"
                    "\"frame_interval_ms\":%d,\"streams\":{\"video\":%d,\"audio\":%d,\"side_data\":%d},\"frames\":{",
                    reader.GetFileType(), reader.GetSubType(), reader.GetChannel(), FormatPlayTime(start).c_str(),
                    FormatPlayTime(end).c_str(), length, reader.GetFrameInterval(), info.video_stream,
                    info.audio_stream, info.binary_stream);
        // Separator put before each tag after the first, so the object has no trailing comma.
        const char *sep = "";
        for (const auto &[tag, count] : frames) {
            std::printf("%s\"%s\":%llu", sep, tag.c_str(), static_cast<unsigned long long>(count));
            sep = ",";
        }
        std::printf("}}\n");
        return 0;
    }
    std::printf("file               %s\n", path.c_str());
    std::printf("type               %d\n", reader.GetFileType());
    std::printf("sub-type           %d\n", reader.GetSubType());
    std::printf("channel            %d\n", reader.GetChannel());
    std::printf("start              %s\n", FormatPlayTime(start).c_str());
    std::printf("end                %s\n", FormatPlayTime(end).c_str());
    // Only an ASF file can print "(unknown)", because the older-recording branch clears the flag
    // after computing a length.
    std::printf("length             %d s%s\n", length, lengthUnknown ? " (unknown)" : "");
    std::printf("frame interval     %d ms\n", reader.GetFrameInterval());
    std::printf("streams            video %d, audio %d, side data %d\n", info.video_stream, info.audio_stream,
                info.binary_stream);
    if (channelMask) {
        std::printf("channels          ");
        for (int slot = 0; slot < ql::LegacyRecording::kChannels; ++slot)
            if (channelMask >> slot & 1) std::printf(" %d", slot + 1);
        std::printf("\n");
    }
    for (const auto &[tag, count] : frames)
        std::printf("frames %-11s %llu\n", tag.c_str(), static_cast<unsigned long long>(count));
    return 0;
}

} // namespace orx
