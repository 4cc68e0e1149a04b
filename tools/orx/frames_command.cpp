// orx frames FILE [--key-only] [--from SECONDS]
#include "args.h"
#include "commands.h"
#include "recording_input.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace orx {

int FramesCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--key-only"}, {"--from"});
    if (args.Positional().size() != 1) throw UsageError("frames needs one FILE");
    const std::string path = args.Positional()[0];
    const long from = args.Integer("--from", 0, 0, 1L << 30);
    const bool keyOnly = args.Has("--key-only");
    CQLAsfFile reader;
    OpenRecording(reader, path);
    if (reader.GetFileType() != kFileTypeAsf) throw std::runtime_error("cannot list the frames of an older recording type");
    if (!reader.SeekSecond(from))
        throw std::runtime_error("cannot seek to second " + std::to_string(from) + " of a recording of " +
                                 std::to_string(reader.GetLength()) + " s");
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    std::printf("tag\ttime_us\tsize\tkey\n");
    for (;;) {
        int length = 0;
        const int r = keyOnly ? reader.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1)
                              : reader.ReadFrame(buffer.data(), buffer.size(), &length);
        if (r == 0) break;
        if (r != 1) continue; // no key frame within the search window, or a frame larger than the buffer
        MediaFrameHeader h;
        if (!ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h)) continue;
        std::printf("%s\t%lld\t%zu\t%d\n", TagName(h.tag).c_str(), static_cast<long long>(h.timestampUs),
                    h.payloadSize(), h.tag == kFrameVideoKey ? 1 : 0);
    }
    return 0;
}

} // namespace orx
