// orx demo DIR [--days N] [--channels N] [--minutes N] [--per-day N] [--small] [--no-audio]
#include "args.h"
#include "commands.h"

#include "gen/demo_disk.h"

#include <cstdio>

namespace orx {

int DemoCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--small", "--no-audio"}, {"--days", "--channels", "--minutes", "--per-day"});
    if (args.Positional().size() != 1) throw UsageError("demo needs one DIR");
    recgen::DemoDiskOptions o;
    o.days = static_cast<int>(args.Integer("--days", o.days, 1, 366));
    o.channels = static_cast<int>(args.Integer("--channels", o.channels, 1, 4));
    o.minutes = args.Number("--minutes", o.minutes, 1.0 / 60, 600);
    o.periodsPerDay = static_cast<int>(args.Integer("--per-day", o.periodsPerDay, 1, 1000));
    o.smallPictures = args.Has("--small");
    o.audio = !args.Has("--no-audio");
    const std::string root = args.Positional()[0];
    const auto files = recgen::WriteDemoDisk(root, o);
    std::printf("wrote %zu recordings and index0.conf under %s\n", files.size(), root.c_str());
    return 0;
}

} // namespace orx
