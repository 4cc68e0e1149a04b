// orx gpx PATH -o OUT.gpx, orx csv PATH -o OUT.csv
#include "args.h"
#include "commands.h"
#include "track_export.h"

#include <cstdio>
#include <filesystem>

namespace orx {
namespace {

// Serves both gpx and csv. The flag picks the writer and the wording of the usage error, and every
// point's time is shifted by the offset before either writer sees it.
int ExportTrack(const std::vector<std::string> &words, bool gpx)
{
    std::vector<std::string> normalised;
    // Rewriting -o as --output first lets Args know one name for both spellings.
    for (const std::string &w : words) normalised.push_back(w == "-o" ? "--output" : w);
    const Args args(normalised, {}, {"--output", "--utc-offset"});
    if (args.Positional().size() != 1 || !args.Has("--output"))
        throw UsageError(std::string(gpx ? "gpx" : "csv") + " needs one PATH and -o OUT");
    const std::string path = args.Positional()[0];
    const std::string out = args.Text("--output");
    if (out.empty()) throw UsageError("-o needs a file name");
    int64_t offsetUs = 0;
    if (args.Has("--utc-offset") && !ParseUtcOffset(args.Text("--utc-offset"), &offsetUs))
        throw UsageError("option --utc-offset needs +hh:mm or -hh:mm, at most 14 hours");
    // With --utc-offset +02:00 the offset is 7,200,000,000 µs, so a point the recorder stamped
    // 14:00 is written as 12:00.
    std::vector<TrackPoint> points = ReadTrack(path);
    // The recorder's clock runs `offset` ahead of UTC.
    for (TrackPoint &p : points) p.timeUs -= offsetUs;
    // A path ending in a separator has an empty file name, so the whole path then names the GPX
    // track.
    const std::string name = std::filesystem::path(path).filename().string();
    WriteFileAtomically(out, gpx ? TrackGpx(points, name.empty() ? path : name) : TrackCsv(points));
    std::printf("%zu points written to %s\n", points.size(), out.c_str());
    return 0;
}

} // namespace

int GpxCommand(const std::vector<std::string> &args) { return ExportTrack(args, true); }
int CsvCommand(const std::vector<std::string> &args) { return ExportTrack(args, false); }

} // namespace orx
