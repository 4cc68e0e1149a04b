// How far apart the channels of a multi-file play were, from the pictures the
// windows were shown (MarkWindow). A generated picture carries its frame number
// within its file; with the starts of the recording periods played, in order,
// each picture's recorded moment follows. At every presentation the moment the
// presenting channel now shows is compared with the moment each other channel
// shows at that instant (its latest picture); a cleared window shows none.
#pragma once

#include "MarkWindow.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace synccheck {

struct Moment {
    int64_t atUs;     // presented (steady clock)
    int64_t momentUs; // recorded moment (us since 1970); -1: nothing readable shown
};

// periodStarts: the starts (s since 1970) of the periods in the order play meets
// them, beginning with the one play starts in. A frame number that jumps back
// (forward play) or on (backward play) by more than two seconds of pictures
// means the next period. fps: pictures a second of the recordings.
inline std::vector<Moment> MomentsOf(const std::vector<MarkWindow::Shown> &shown,
                                     const std::vector<int64_t> &periodStarts, int direction, int fps = 25)
{
    std::vector<Moment> out;
    size_t period = 0;
    int64_t previous = -1;
    const int64_t jump = 2 * fps;
    for (const MarkWindow::Shown &s : shown) {
        if (s.number < 0) {
            out.push_back({s.atUs, -1});
            continue;
        }
        if (previous >= 0 && (direction >= 0 ? s.number < previous - jump : s.number > previous + jump))
            ++period;
        previous = s.number;
        const bool known = period < periodStarts.size();
        out.push_back({s.atUs, known ? periodStarts[period] * 1000000 + s.number * 1000000 / fps : -1});
    }
    return out;
}

// A time the machine did not run a waiting thread (steady clock, us).
struct Stall {
    int64_t fromUs, toUs;
};

struct Skew {
    int64_t worstUs = 0;      // the largest distance met
    size_t comparisons = 0;   // pairs compared
    size_t over = 0;          // pairs further apart than the limit
    size_t presentations = 0; // pictures with a readable mark
    int64_t longestApartUs = 0; // the longest time two windows stayed further apart
    size_t excused = 0;         // pairs apart while a thread was not run in time (not in over)
    // The first pairs further apart than the limit: when (us from the first
    // picture), the presenting channel, the other one, and how far.
    struct Apart {
        int64_t atUs;
        size_t channel, other;
        int64_t distanceUs;
    };
    std::vector<Apart> firstApart;
};

// Two windows further apart than limitUs count as over, with two exceptions,
// both of a thread the machine did not run in time rather than of the engine:
// - stale: the window behind has shown nothing for more than staleUs (its
//   thread stood still; a window that shows the wrong picture keeps showing);
// - excused: the machine stalled a waiting thread then (stalls), or within
//   recoverUs before.
// longestApartUs counts only pairs apart that are neither.
inline Skew SkewOf(const std::vector<std::vector<Moment>> &channels, int64_t limitUs,
                   const std::vector<Stall> &stalls = {}, int64_t recoverUs = 250000, int64_t staleUs = 80000)
{
    const auto inStall = [&](int64_t atUs) {
        for (const Stall &st : stalls)
            if (atUs >= st.fromUs && atUs <= st.toUs + recoverUs)
                return true;
        return false;
    };
    struct Event {
        int64_t atUs;
        size_t channel;
        int64_t momentUs;
    };
    std::vector<Event> events;
    for (size_t c = 0; c < channels.size(); ++c)
        for (const Moment &m : channels[c])
            events.push_back({m.atUs, c, m.momentUs});
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.atUs < b.atUs; });
    Skew out;
    const size_t n = channels.size();
    std::vector<int64_t> showing(n, -1), shownAt(n, 0);
    std::vector<int64_t> apartSince(n * n, -1); // per pair (a < b)
    // Whether a and b are apart now for a reason of the engine's.
    const auto counted = [&](size_t a, size_t b, int64_t now) {
        if (showing[a] < 0 || showing[b] < 0 || std::llabs(showing[a] - showing[b]) <= limitUs)
            return false;
        const size_t behind = showing[a] < showing[b] ? a : b;
        return now - shownAt[behind] <= staleUs && !inStall(now);
    };
    for (const Event &e : events) {
        showing[e.channel] = e.momentUs;
        shownAt[e.channel] = e.atUs;
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b) {
                int64_t &since = apartSince[a * n + b];
                const bool apart = counted(a, b, e.atUs);
                if (apart && since < 0)
                    since = e.atUs;
                else if (!apart && since >= 0) {
                    out.longestApartUs = std::max(out.longestApartUs, e.atUs - since);
                    since = -1;
                }
            }
        if (e.momentUs < 0)
            continue;
        ++out.presentations;
        for (size_t other = 0; other < channels.size(); ++other) {
            if (other == e.channel || showing[other] < 0)
                continue;
            const int64_t d = std::llabs(e.momentUs - showing[other]);
            ++out.comparisons;
            out.worstUs = std::max(out.worstUs, d);
            if (d <= limitUs)
                continue;
            if (!counted(e.channel, other, e.atUs)) {
                ++out.excused;
            } else {
                ++out.over;
                if (out.firstApart.size() < 12)
                    out.firstApart.push_back({e.atUs - events.front().atUs, e.channel, other, d});
            }
        }
    }
    for (const int64_t since : apartSince)
        if (since >= 0 && !events.empty())
            out.longestApartUs = std::max(out.longestApartUs, events.back().atUs - since);
    return out;
}

// How late a thread that sleeps 5 ms at a time wakes: the machine's own
// stalls, the reference for the channels' skew measured in the same run. Every
// wake-up later than stallUs is kept as a stall.
class StallProbe {
public:
    explicit StallProbe(int64_t stallUs = 20000)
        : m_thread([this, stallUs] {
              while (!m_stop) {
                  const auto before = std::chrono::steady_clock::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  const auto after = std::chrono::steady_clock::now();
                  const int64_t late =
                      std::chrono::duration_cast<std::chrono::microseconds>(after - before).count() - 5000;
                  if (late > m_worstUs)
                      m_worstUs = late;
                  if (late > stallUs) {
                      const auto us = [](std::chrono::steady_clock::time_point t) {
                          return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
                      };
                      std::lock_guard<std::mutex> g(m_lock);
                      m_stalls.push_back({us(before), us(after)});
                  }
              }
          })
    {
    }
    ~StallProbe() { Stop(); }
    StallProbe(const StallProbe &) = delete;
    StallProbe &operator=(const StallProbe &) = delete;
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int64_t WorstUs() const { return m_worstUs; }
    std::vector<Stall> Stalls() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_stalls;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_worstUs{0};
    mutable std::mutex m_lock;
    std::vector<Stall> m_stalls;
    std::thread m_thread;
};

// Pictures of channel `other` whose moment `master` showed within windowUs of
// wall time (for key-frame play, where each picture stays long).
inline size_t MatchedWithin(const std::vector<Moment> &master, const std::vector<Moment> &other, int64_t windowUs)
{
    size_t matched = 0;
    for (const Moment &o : other) {
        if (o.momentUs < 0)
            continue;
        for (const Moment &m : master)
            if (m.momentUs == o.momentUs && std::llabs(m.atUs - o.atUs) <= windowUs) {
                ++matched;
                break;
            }
    }
    return matched;
}

inline size_t Readable(const std::vector<Moment> &moments)
{
    size_t n = 0;
    for (const Moment &m : moments)
        n += m.momentUs >= 0 ? 1 : 0;
    return n;
}

} // namespace synccheck
