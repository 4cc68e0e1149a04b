// Fuzz target for "index0.conf" as the library reads it: the whole file through
// the parser, every record's path resolved inside a recording folder and turned
// into times, and the background job's search for clocked key frames.
#include "playback/IndexFile.h"
#include "playback/IndexJobFormat.h"
#include "playback/IndexPaths.h"
#include "recording/RecordingName.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ql::index::RecordResolver resolver("/nonexistent-orx-fuzz/disk");
    ql::index::ParsedIndex parsed;
    if (ql::index::ParseIndexFile(data, size, &parsed)) {
        if (parsed.records.size() + parsed.skipped != (size - kIndexHeaderSize) / kIndexRecordSize)
            std::abort();
        for (const IndexRecord &r : parsed.records) {
            if (!IsLiveIndexRecord(r) || r.path.size() >= kIndexPathField + 1 || r.name.size() > kIndexNameField)
                std::abort();
            const std::string local = resolver.Resolve(r.path);
            if (!local.empty() && local.rfind("/nonexistent-orx-fuzz/disk/", 0) != 0)
                std::abort();
            int64_t start = 0;
            ql::index::RecordingStartFromPath(ql::index::StripRecorderPrefix(r.path), &start);
            ql::index::RecordingChannel(r.name);
            RecordingKind(PathFileName(r.path));
        }
    }
    std::vector<ql::index::ClockHit> hits;
    ql::index::FindClockedKeyFrames(data, size, size / 2, 0, &hits);
    for (const ql::index::ClockHit &h : hits)
        if (h.offset >= size / 2)
            std::abort();
    return 0;
}
