/*
 * Pure helpers for the multi-file engine, with no state kept between calls. They pick the master
 * channel and the span of the open channels, and work out the callback pre-roll from the current
 * path. They also check a play time against a date range, decide when backward play crosses into
 * the previous file, and shift a play time by whole seconds.
 */
#include "playback/MulPlayRules.h"

#include <cstdlib>

namespace ql::playback {

MasterChoice ChooseMaster(const std::array<ChannelSpan, 4> &channels)
{
    MasterChoice c;
    for (int i = 0; i < 4; ++i) {
        const ChannelSpan &ch = channels[static_cast<size_t>(i)];
        if (!ch.open)
            continue;
        // The first open channel seeds both picks and the span. When no channel is open, earliest
        // and latest stay -1 and the span keeps its default times.
        if (c.earliest < 0) {
            c.earliest = c.latest = i;
            c.spanStart = ch.start;
            c.spanEnd = ch.end;
            continue;
        }
        const ChannelSpan &first = channels[static_cast<size_t>(c.earliest)];
        const int startOrder = ComparePlayTime(ch.start, first.start);
        if (startOrder < 0 || (startOrder == 0 && ComparePlayTime(ch.end, first.end) > 0)) {
            c.earliest = i;
            if (ComparePlayTime(ch.start, c.spanStart) < 0)
                c.spanStart = ch.start;
        }
        if (ComparePlayTime(ch.end, c.spanEnd) > 0) {
            c.latest = i;
            c.spanEnd = ch.end;
        }
    }
    // Example: earliest ends 10:00:00, latest starts 09:59:00 and ends 10:00:03. lateBy is 3 and
    // the spans touch, so latest becomes the earliest channel while spanEnd stays 10:00:03.
    if (c.earliest >= 0 && c.earliest != c.latest) {
        const ChannelSpan &e = channels[static_cast<size_t>(c.earliest)];
        const ChannelSpan &l = channels[static_cast<size_t>(c.latest)];
        const int64_t lateBy = PlayTimeToSeconds(l.end) - PlayTimeToSeconds(e.end);
        if (ComparePlayTime(l.start, e.end) <= 0 && lateBy <= 3)
            c.latest = c.earliest;
    }
    return c;
}

int PreRollSeconds(std::string_view path)
{
    if (path.size() == 17 && path[9] == 'A')
        return 17;
    if (path.size() == 19) {
        const char a = path[12], b = path[13];
        if (a >= '0' && a <= '9' && b >= '0' && b <= '9' && (a != '0' || b != '0'))
            return 17;
    }
    return 5;
}

bool IsPlayDate(const PlayTime &t)
{
    return t.year >= 2000 && t.year <= 2100 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
           t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

bool BackwardChangeDue(int speed, int64_t movedSeconds)
{
    // Example: speed -2 gives a limit of 12 seconds, so 13 moved seconds is due. A zero or
    // positive speed is never due.
    return speed < 0 && movedSeconds > 2 * 3 * static_cast<int64_t>(std::abs(speed));
}

PlayTime AddSeconds(const PlayTime &t, int64_t seconds)
{
    // The microsecond fields are taken from t rather than from the converted result.
    PlayTime out = PlayTimeFromSeconds(PlayTimeToSeconds(t) + seconds);
    out.usec_low = t.usec_low;
    out.usec_high = t.usec_high;
    return out;
}

} // namespace ql::playback
