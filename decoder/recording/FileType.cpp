/*
 * Classifies recorder paths by extension through one rule table, and reads start, end and frame
 * interval from the fixed-position names of older recordings. ClassifyFileName picks the first
 * table row whose extension occurs anywhere in the path, and that row's layout then drives
 * ParseOldName. ParseOldName presets unknown dates to -1 and times to 0, then runs the layout's
 * reader. Last, it copies the start date onto the end, one day later when the end hour is earlier.
 * Layout fields sit at offsets counted back from the path's end; only the date of a path beginning
 * with "/stm" is read from fixed offsets at the front.
 */
#include "recording/FileType.h"

#include "recording/PlayTime.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// One table row: the extension searched for, the type and sub-type it gives, the name layout to
// parse with, and whether the rate-analysis variant considers it.
struct ExtensionRule {
    const char *extension;
    int fileType;
    int subType; // -1: keep the current one
    NameLayout layout;
    bool inRateAnalysis; // QL_AnalyFileRate knows this extension
};

// Row order decides ties: the search stops at the first extension found, so a path holding both
// ".mad" and ".stm" is classed by the ".mad" row.
constexpr ExtensionRule kRules[] = {
    {".mad", 3, -1, NameLayout::A, true},    {".car", 4, 8, NameLayout::None, true},
    {".stm", 1, -1, NameLayout::B, true},    {".atm", 2, 6, NameLayout::C, true},
    {".m65", 4, 9, NameLayout::None, false},
};

bool hasStmPrefix(std::string_view path)
{
    static const char prefix[] = "/stm";
    // Paths shorter than four characters fail before any character is indexed; the comparison
    // ignores case.
    if (path.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(path[i])) != prefix[i]) return false;
    return true;
}

// Length of the file-name component counted with its separator.
size_t fileNameLengthWithSeparator(std::string_view path)
{
    const size_t sep = path.find_last_of("/\\");
    // With a separator found, the count includes it: for "d/abc" sep is 1 and the result is 4.
    return sep == std::string_view::npos ? path.size() : path.size() - sep;
}

// Fields read like scanf from a position of the path; fields that do not match keep
// their value.
void scan2(const std::string &path, size_t pos, int *v) { std::sscanf(path.c_str() + pos, "%2d", v); }
void scanTime(const std::string &path, size_t pos, int *hms)
{
    // Writes indices 3-5 of a six-number record, its hour, minute and second; the date part is
    // left untouched.
    std::sscanf(path.c_str() + pos, "%2d%2d%2d", &hms[3], &hms[4], &hms[5]);
}

void readDate(const std::string &path, size_t y, size_t m, size_t d, int *rec)
{
    scan2(path, y, &rec[0]);
    scan2(path, m, &rec[1]);
    scan2(path, d, &rec[2]);
}

// The end record takes the start's date, one day later when the end hour is earlier.
void applyDateRoll(NameTimes *t)
{
    // The date is always copied, and only the hour fields decide a roll: start 23:50 and end 00:10
    // move the end date one day on.
    for (int i = 0; i < 3; ++i) t->end[i] = t->start[i];
    if (t->end[3] >= t->start[3]) return;
    // A date still at -1 was never read from the name, so it is not pushed through the calendar
    // arithmetic.
    if (t->start[0] < 0 || t->start[1] < 0 || t->start[2] < 0) return; // unknown date
    PlayTime day{};
    day.year = 2000 + t->start[0];
    day.month = t->start[1];
    day.day = t->start[2];
    // Going through seconds lets month and year ends come out right: start 24-12-31 gives end
    // 25-01-01.
    const PlayTime next = PlayTimeFromSeconds(PlayTimeToSeconds(day) + 86400);
    t->end[0] = next.year - 2000;
    t->end[1] = next.month;
    t->end[2] = next.day;
}

bool layoutA(const std::string &p, int channelArg, NameTimes *t)
{
    const size_t len = p.size();
    // Rejects paths too short for the end-relative offsets read unconditionally, the farthest
    // being len - 28.
    if (len < 32) return false;
    if (hasStmPrefix(p)) {
        readDate(p, 8, 11, 14, t->start);
    } else {
        // The file name itself, separator included, must be long enough to hold every field.
        if (fileNameLengthWithSeparator(p) < 33) return false;
        // Shorter paths keep the date at -1.
        if (len >= 40) readDate(p, len - 39, len - 37, len - 35, t->start);
    }
    int rate[4] = {-1, -1, -1, -1};
    // sscanf stops at the first non-digit, so the rate digits it cannot read stay -1.
    std::sscanf(p.c_str() + len - 28, "%1d%1d%1d%1d", &rate[0], &rate[1], &rate[2], &rate[3]);
    scanTime(p, len - 23, t->start);
    scanTime(p, len - 16, t->end);
    int standard = 0;
    std::sscanf(p.c_str() + len - 9, "%d", &standard);
    // channelArg picks one of the four rate digits; any other channel gives -1 and so the 40 ms
    // default.
    const int rateIndex = (channelArg >= 0 && channelArg < 4) ? rate[channelArg] : -1;
    t->frameIntervalMs = FrameIntervalFor(rateIndex, standard);
    t->standardFlag = standard;
    t->rateIndex = rateIndex;
    return true;
}

bool layoutB(const std::string &p, NameTimes *t)
{
    const size_t len = p.size();
    if (len < 32) return false;
    // Raw character minus '0'; a non-digit lands outside 0-5 and FrameIntervalFor then returns 40.
    const int rateIndex = p[len - 7] - '0';
    if (hasStmPrefix(p)) {
        readDate(p, 8, 13, 16, t->start);
    } else {
        if (fileNameLengthWithSeparator(p) < 33) return false;
        if (len >= 36) readDate(p, len - 35, len - 33, len - 31, t->start);
    }
    scanTime(p, len - 23, t->start);
    scanTime(p, len - 16, t->end);
    // Any character other than '0' counts as the 30-picture standard.
    const int standard = p[len - 9] == '0' ? 0 : 1;
    t->frameIntervalMs = FrameIntervalFor(rateIndex, standard);
    t->standardFlag = standard;
    t->rateIndex = rateIndex;
    return true;
}

bool layoutC(const std::string &p, NameTimes *t)
{
    const size_t len = p.size();
    // The farthest unconditional offset here is len - 36.
    if (len < 45) return false;
    if (hasStmPrefix(p)) {
        readDate(p, 8, 11, 14, t->start);
    } else {
        if (fileNameLengthWithSeparator(p) < 46) return false;
        if (len >= 53) readDate(p, len - 52, len - 50, len - 48, t->start);
    }
    scanTime(p, len - 36, t->start);
    scanTime(p, len - 29, t->end);
    int d[5] = {0, -1, -1, -1, -1};
    // d[0] is the standard flag and defaults to 0, and d[2] is the rate index; digits that cannot
    // be read stay at their preset values.
    std::sscanf(p.c_str() + len - 22, "%1d%1d%1d%1d%1d", &d[0], &d[1], &d[2], &d[3], &d[4]);
    t->frameIntervalMs = FrameIntervalFor(d[2], d[0]);
    t->standardFlag = d[0];
    t->rateIndex = d[2];
    return true;
}

} // namespace

FileClass ClassifyFileName(std::string_view path, int subType, bool forRateAnalysis)
{
    // Starts from the caller's sub-type; no matching extension returns known false with type 0 and
    // layout None.
    FileClass c;
    c.subType = subType;
    for (const ExtensionRule &rule : kRules) {
        if (forRateAnalysis && !rule.inRateAnalysis) continue;
        if (path.find(rule.extension) == std::string_view::npos) continue;
        c.known = true;
        c.fileType = rule.fileType;
        // A table sub-type of -1, or any rate-analysis call, keeps the caller's sub-type.
        if (!forRateAnalysis && rule.subType >= 0) c.subType = rule.subType;
        c.layout = rule.layout;
        return c;
    }
    return c;
}

int FrameIntervalFor(int rateIndex, int standardFlag)
{
    static const int k25[6] = {40, 80, 160, 320, 640, 1280};
    static const int k30[6] = {33, 67, 133, 267, 533, 1067};
    // An index outside 0-5 gives 40 whatever the standard. Otherwise a zero flag picks the 25 row
    // and any other flag the 30 row: index 2 with flag 1 gives 133.
    if (rateIndex < 0 || rateIndex > 5) return 40;
    return standardFlag == 0 ? k25[rateIndex] : k30[rateIndex];
}

bool ParseOldName(std::string_view path, NameLayout layout, int channelArg, NameTimes *out)
{
    const std::string p(path);
    NameTimes t;
    // Dates start unknown (-1) and times at 0, so fields a layout cannot read keep these values.
    for (int i = 0; i < 6; ++i) t.start[i] = t.end[i] = i < 3 ? -1 : 0;
    t.frameIntervalMs = 40;
    t.standardFlag = 0;
    t.rateIndex = -1;
    bool ok = false;
    switch (layout) {
    case NameLayout::A: ok = layoutA(p, channelArg, &t); break;
    case NameLayout::B: ok = layoutB(p, &t); break;
    case NameLayout::C: ok = layoutC(p, &t); break;
    case NameLayout::None: ok = false; break;
    }
    if (!ok) return false;
    // Runs only after a successful layout, so the end date follows the start the layout read.
    applyDateRoll(&t);
    *out = t;
    return true;
}
