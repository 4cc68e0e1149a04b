// orx demo DIR [--days N] [--channels N] [--minutes N] [--per-day N] [--small] [--no-audio]
//              [--gaps FRAME:MS[,FRAME:MS...]] [--legacy]
#include "args.h"
#include "commands.h"

#include "gen/demo_disk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace orx {

namespace {

// A whole number from 1, digits only.
bool positiveNumber(const std::string &text, long long *value)
{
    // Digits only, so signs, spaces and empty text fail; strtoll sets ERANGE on overflow, and 0
    // fails the test against 1.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0 && *value >= 1;
}

// "FRAME:MS,FRAME:MS,...". Whether the gaps fit the recordings is for the
// generator to say.
std::vector<recgen::RecordingGap> parseGaps(const std::string &text)
{
    const std::string form = "option --gaps needs FRAME:MS[,FRAME:MS...] with whole numbers from 1";
    std::vector<recgen::RecordingGap> gaps;
    std::stringstream items(text);
    std::string item;
    // "10:500,200:1000" gives {10, 500} and {200, 1000}; an empty item between two commas has no
    // colon and fails.
    while (std::getline(items, item, ',')) {
        const size_t colon = item.find(':');
        long long frame = 0, ms = 0;
        if (colon == std::string::npos || !positiveNumber(item.substr(0, colon), &frame) ||
            !positiveNumber(item.substr(colon + 1), &ms) || frame > 0xFFFFFFFFLL)
            throw UsageError(form + ", not \"" + item + "\"");
        gaps.push_back({static_cast<uint32_t>(frame), ms});
    }
    // getline yields no item for empty text and none after a final comma, so both cases are caught
    // here.
    if (gaps.empty() || text.back() == ',') throw UsageError(form);
    return gaps;
}

} // namespace

int DemoCommand(const std::vector<std::string> &words)
{
    // Each option falls back to the default already in DemoDiskOptions, so an absent option keeps
    // it.
    const Args args(words, {"--small", "--no-audio", "--legacy"}, {"--days", "--channels", "--minutes", "--per-day", "--gaps"});
    if (args.Positional().size() != 1) throw UsageError("demo needs one DIR");
    recgen::DemoDiskOptions o;
    o.days = static_cast<int>(args.Integer("--days", o.days, 1, 366));
    o.channels = static_cast<int>(args.Integer("--channels", o.channels, 1, 4));
    // From one second, 1/60 of a minute, up to ten hours.
    o.minutes = args.Number("--minutes", o.minutes, 1.0 / 60, 600);
    o.periodsPerDay = static_cast<int>(args.Integer("--per-day", o.periodsPerDay, 1, 1000));
    o.smallPictures = args.Has("--small");
    o.audio = !args.Has("--no-audio");
    o.legacy = args.Has("--legacy");
    // Without --gaps, o.gaps keeps its default.
    if (args.Has("--gaps")) o.gaps = parseGaps(args.Text("--gaps"));
    const std::string root = args.Positional()[0];
    const auto files = recgen::WriteDemoDisk(root, o);
    size_t older = 0;
    // Legacy files are counted apart, so the first line reports only the other recordings.
    for (const recgen::DemoFile &f : files) older += f.legacy ? 1 : 0;
    std::printf("wrote %zu recordings and index0.conf under %s\n", files.size() - older, root.c_str());
    if (older) std::printf("wrote %zu older recordings (.stm .atm .mad .car .m65) beside them\n", older);
    return 0;
}

} // namespace orx
