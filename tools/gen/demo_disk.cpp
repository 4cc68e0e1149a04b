/*
 * Builds a demo recorder disk under a root folder, with one dated folder per day and several
 * recording periods per day starting at 08:00. Each period gets one ASF recording per channel and,
 * optionally, a set of legacy-format files. WriteDemoDisk checks the options, writes every file,
 * and reports each one to the progress callback. It calls writeIndex last, which reopens each ASF
 * recording to read its length.
 */
#include "gen/demo_disk.h"

#include "gen/legacy_recording.h"
#include "playback/IndexRecord.h"
#include "recording/CQLAsfFile.h"
#include "recording/PlayTime.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace recgen {
namespace {

namespace fs = std::filesystem;

int kindOfPeriod(int period)
{
    // Periods cycle through kinds 1, 2 and 7, so period 3 is kind 1 again.
    static const int kKinds[] = {1, 2, 7};
    return kKinds[period % 3];
}

std::string dateFolder(const PlayTime &day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// Records go to a .part file that is renamed over index0.conf only after all records are packed
// and flushed, so an exception before the rename leaves the existing index0.conf untouched.
void writeIndex(const fs::path &root, const std::vector<DemoFile> &files)
{
    const fs::path target = root / "index0.conf";
    const fs::path temporary = root / "index0.conf.part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        uint8_t header[kIndexHeaderSize];
        PackIndexHeader(header);
        out.write(reinterpret_cast<const char *>(header), sizeof header);
        for (const DemoFile &f : files) {
            CQLAsfFile reader;
            int channels = 4;
            if (!reader.Open(f.path.c_str(), &channels, nullptr))
                throw std::runtime_error("a written recording does not open: " + f.path);
            const PlayTime start = PlayTimeFromSeconds(f.startUnixSeconds);
            IndexRecord r;
            r.year = start.year, r.month = start.month, r.day = start.day;
            r.hour = start.hour, r.minute = start.minute, r.second = start.second;
            // The stored length comes from reading the written file back, not from the plan.
            r.length = reader.GetLength();
            r.kind = static_cast<uint8_t>(f.kind);
            r.path = f.diskPath;
            r.name = fs::path(f.path).filename().string();
            uint8_t record[kIndexRecordSize];
            PackIndexRecord(r, record);
            out.write(reinterpret_cast<const char *>(record), sizeof record);
        }
        // The flush is checked inside the block, so the stream is closed before the rename.
        if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, target);
}

DemoFile writeLegacy(const fs::path &folder, LegacyKind kind, int64_t start, int64_t seconds, double driveSeconds,
                     const DemoDiskOptions &o)
{
    // Stm and Atm recordings get one channel; the other legacy kinds use the configured count.
    const bool single = kind == LegacyKind::Stm || kind == LegacyKind::Atm;
    LegacyPlan plan;
    plan.kind = kind;
    plan.channels = single ? 1 : o.channels;
    plan.path = (folder / LegacyFileName(kind, start, start + seconds, 1)).string();
    plan.durationSeconds = static_cast<double>(seconds);
    plan.startUnixSeconds = start;
    plan.driveSeconds = driveSeconds;
    plan.audio = o.audio;
    WriteLegacyRecording(plan);
    DemoFile f;
    f.path = plan.path;
    // diskPath is built as /sd/ followed by the date folder and the file name.
    f.diskPath = "/sd/" + folder.filename().string() + "/" + fs::path(plan.path).filename().string();
    f.startUnixSeconds = start;
    f.width = plan.width;
    f.height = plan.height;
    f.legacy = true;
    return f;
}

} // namespace

std::string RecordingFileName(int hour, int minute, int second, int channel, int kind)
{
    char name[32];
    // Kinds 1 and 2 give names such as F08000000c100.asf and F08000000A100.asf for channel 1.
    // Other kinds put the channel and then kind % 100, as two digits, after the A: kind 7 on
    // channel 3 gives F08000000A30070.asf.
    if (kind == 1 || kind == 2)
        std::snprintf(name, sizeof name, "F%02d%02d%02d00%c%d00.asf", hour, minute, second, kind == 2 ? 'A' : 'c',
                      channel);
    else
        std::snprintf(name, sizeof name, "F%02d%02d%02d00A%d0%02d0.asf", hour, minute, second, channel, kind % 100);
    return name;
}

std::vector<DemoFile> WriteDemoDisk(const std::string &rootText, const DemoDiskOptions &o,
                                    const std::function<void(const DemoFile &)> &progress)
{
    if (o.days < 1 || o.channels < 1 || o.channels > 4 || o.minutes <= 0 || o.periodsPerDay < 1)
        throw std::runtime_error("demo disk: days, channels (1-4), minutes and periods must be positive");
    // Minutes may be fractional and are rounded to whole seconds, so 0.5 gives 30 s; anything
    // below 1/120 of a minute rounds to 0 and is rejected.
    const int64_t periodSeconds = static_cast<int64_t>(o.minutes * 60 + 0.5);
    if (periodSeconds < 1) throw std::runtime_error("demo disk: the recording periods do not fit in a day");
    RecordingPlan shape;
    shape.durationSeconds = static_cast<double>(periodSeconds);
    shape.gaps = o.gaps;
    // The gaps are checked against one period's length before any folder or file is created.
    CheckGaps(shape);
    int64_t pausedMs = 0;
    for (const RecordingGap &g : o.gaps) pausedMs += g.extraMs;
    // A minute between periods, after the pauses of a recording.
    const int64_t gap = periodSeconds + (pausedMs + 999) / 1000 + 60;
    const int64_t firstStart = 8 * 3600;
    // With 662 s spacing, 87 periods fit (28800 + 662 * 87 = 86394) but 88 do not.
    if (firstStart + gap * o.periodsPerDay > 86400)
        throw std::runtime_error("demo disk: the recording periods do not fit in a day");

    const fs::path root(rootText);
    fs::create_directories(root);
    PlayTime first{};
    first.year = o.firstYear, first.month = o.firstMonth, first.day = o.firstDay;
    const int64_t firstDay = PlayTimeToSeconds(first);

    std::vector<DemoFile> files, legacy;
    for (int d = 0; d < o.days; ++d) {
        const int64_t dayStart = firstDay + 86400LL * d;
        const std::string folder = dateFolder(PlayTimeFromSeconds(dayStart));
        fs::create_directories(root / folder);
        for (int p = 0; p < o.periodsPerDay; ++p) {
            const int64_t start = dayStart + firstStart + gap * p;
            const PlayTime t = PlayTimeFromSeconds(start);
            const int kind = kindOfPeriod(p);
            for (int ch = 1; ch <= o.channels; ++ch) {
                DemoFile f;
                const std::string name = RecordingFileName(t.hour, t.minute, t.second, ch, kind);
                f.path = (root / folder / name).string();
                f.diskPath = "/sd/" + folder + "/" + name;
                f.channel = ch;
                f.kind = kind;
                f.startUnixSeconds = start;
                // Channels 1 and 2 are 704x576 unless smallPictures is set; channels 3 and 4 are
                // always 352x288.
                const bool large = !o.smallPictures && ch <= 2;
                f.width = large ? 704 : 352;
                f.height = large ? 576 : 288;
                RecordingPlan plan;
                plan.path = f.path;
                plan.channel = ch;
                plan.width = f.width;
                plan.height = f.height;
                plan.startUnixSeconds = start;
                plan.durationSeconds = static_cast<double>(periodSeconds);
                // driveSeconds counts from midnight of the first day, so the first period of day
                // one starts at 28800.
                plan.driveSeconds = static_cast<double>(start - firstDay);
                plan.audio = o.audio;
                plan.sideData = o.sideData;
                plan.gaps = o.gaps;
                WriteRecording(plan);
                files.push_back(f);
                if (progress) progress(f);
            }
            if (o.legacy)
                for (const LegacyKind k : {LegacyKind::Stm, LegacyKind::Atm, LegacyKind::Mad, LegacyKind::Car, LegacyKind::M65}) {
                    DemoFile f =
                        writeLegacy(root / folder, k, start, periodSeconds, static_cast<double>(start - firstDay), o);
                    legacy.push_back(f);
                    if (progress) progress(f);
                }
        }
    }
    // The index lists only the ASF recordings; legacy files are appended to the returned list
    // afterwards, so they come after all ASF files.
    writeIndex(root, files);
    files.insert(files.end(), legacy.begin(), legacy.end());
    return files;
}

} // namespace recgen
