// The multi-file engine's rules (master and span, pre-roll, dates, backward file
// changes) and its request queue.
#include "playback/ControlQueue.h"
#include "playback/MulPlayRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ql::playback;

namespace {

// Times on one fixed day and hour; only minute and second vary, the sub-second fields are 0.
PlayTime at(int minute, int second) { return PlayTime{2024, 5, 12, 10, minute, second, 0, 0}; }

// A slot left as {} is empty and ChooseMaster skips it.
ChannelSpan span(PlayTime start, PlayTime end) { return {true, start, end}; }

TEST(MulPlayRules, MasterIsTheEarliestChannelAndSpansEveryChannel)
{
    // Each case gives four slots and the expected earliest and latest slot and the span from the
    // earliest start to the latest end.
    struct Case {
        const char *what;
        std::array<ChannelSpan, 4> channels;
        int earliest, latest;
        PlayTime spanStart, spanEnd;
    } cases[] = {
        {"one channel", {{span(at(0, 0), at(1, 0)), {}, {}, {}}}, 0, 0, at(0, 0), at(1, 0)},
        {"ends 3 s apart: the earliest is also the latest",
         {{span(at(0, 0), at(1, 0)), span(at(0, 1), at(1, 3)), {}, {}}}, 0, 0, at(0, 0), at(1, 3)},
        {"ends 4 s apart: the other channel is the latest",
         {{span(at(0, 0), at(1, 0)), span(at(0, 1), at(1, 4)), {}, {}}}, 0, 1, at(0, 0), at(1, 4)},
        {"a later slot starting earlier leads", {{{}, span(at(0, 5), at(1, 0)), span(at(0, 2), at(1, 0)), {}}}, 2, 2,
         at(0, 2), at(1, 0)},
        {"equal starts: the one ending later leads", {{span(at(0, 0), at(1, 0)), span(at(0, 0), at(1, 2)), {}, {}}}, 1,
         1, at(0, 0), at(1, 2)},
        {"no overlap: the latest stays apart", {{span(at(0, 0), at(0, 10)), span(at(0, 11), at(0, 12)), {}, {}}}, 0, 1,
         at(0, 0), at(0, 12)},
    };
    for (const Case &c : cases) {
        const MasterChoice m = ChooseMaster(c.channels);
        EXPECT_EQ(m.earliest, c.earliest) << c.what;
        EXPECT_EQ(m.latest, c.latest) << c.what;
        EXPECT_EQ(ComparePlayTime(m.spanStart, c.spanStart), 0) << c.what;
        EXPECT_EQ(ComparePlayTime(m.spanEnd, c.spanEnd), 0) << c.what;
    }
    // With every slot empty there is no master: earliest is -1.
    EXPECT_EQ(ChooseMaster({}).earliest, -1);
}

TEST(MulPlayRules, PreRollOfAlarmRecordings)
{
    // Only the first two names get 17 s; the others, including the empty name, get 5 s.
    EXPECT_EQ(PreRollSeconds("F08000000A100.asf"), 17);
    EXPECT_EQ(PreRollSeconds("F08000000A40070.asf"), 17);
    EXPECT_EQ(PreRollSeconds("F08000000c100.asf"), 5);
    EXPECT_EQ(PreRollSeconds("F08000000A40000.asf"), 5);
    EXPECT_EQ(PreRollSeconds("F08000000A4xx00.asf"), 5);
    EXPECT_EQ(PreRollSeconds(""), 5);
}

TEST(MulPlayRules, PlayDatesAndBackwardChanges)
{
    EXPECT_TRUE(IsPlayDate(at(0, 0)));
    // Years just outside 2000 to 2100 and each field one past its range are refused.
    for (PlayTime t : {PlayTime{1999, 5, 12, 0, 0, 0, 0, 0}, PlayTime{2101, 5, 12, 0, 0, 0, 0, 0},
                       PlayTime{2024, 0, 12, 0, 0, 0, 0, 0}, PlayTime{2024, 5, 32, 0, 0, 0, 0, 0},
                       PlayTime{2024, 5, 12, 24, 0, 0, 0, 0}, PlayTime{2024, 5, 12, 0, 60, 0, 0, 0},
                       PlayTime{2024, 5, 12, 0, 0, 60, 0, 0}})
        EXPECT_FALSE(IsPlayDate(t));
    // A first argument of 0 never gives a change; -2 needs 13 (12 is not enough), -1 already gives
    // it at 7.
    EXPECT_FALSE(BackwardChangeDue(0, 100));
    EXPECT_FALSE(BackwardChangeDue(-2, 12));
    EXPECT_TRUE(BackwardChangeDue(-2, 13));
    EXPECT_TRUE(BackwardChangeDue(-1, 7));
    // Three seconds from 23:59:58.500 cross into the next year at 00:00:01, keeping the 500 below
    // the second.
    const PlayTime t = AddSeconds(PlayTime{2024, 12, 31, 23, 59, 58, 500, 0}, 3);
    EXPECT_EQ(ComparePlayTime(t, PlayTime{2025, 1, 1, 0, 0, 1, 0, 0}), 0);
    EXPECT_EQ(PlayTimeMicroseconds(t), 500);
}

TEST(ControlQueue, RequestsRunInOrderAndAnswerTheirOwnCaller)
{
    ControlQueue q;
    // Post fails while the queue is closed.
    EXPECT_FALSE(q.Post(1, 0, 0)); // closed until the control thread runs
    q.SetOpen(true);
    std::atomic<bool> stop{false};
    std::vector<uint32_t> seen;
    // The 20 ms timeout on Take lets the loop see stop; each request is answered with twice its
    // wparam.
    std::thread control([&] {
        while (!stop) {
            if (auto r = q.Take(20)) {
                seen.push_back(r->code);
                q.Complete(*r, static_cast<int32_t>(r->wparam * 2));
            }
        }
    });
    EXPECT_TRUE(q.Post(1, 0, 0));
    // Call blocks until its own request is completed: 21 comes back as 42.
    EXPECT_EQ(q.Call(2, 21, 0, 3000), 42);
    EXPECT_EQ(q.Call(3, 5, 0, 3000), 10);
    stop = true;
    control.join();
    // The posted request is taken first, then the two calls in order.
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ControlQueue, ALateResultNeverAnswersALaterRequest)
{
    ControlQueue q;
    q.SetOpen(true);
    // Nobody takes the first request in time: its caller gets nothing.
    EXPECT_EQ(q.Call(1, 7, 0, 50), std::nullopt);
    std::thread control([&] {
        auto late = q.Take(1000);
        ASSERT_TRUE(late);
        // A result for an abandoned request is dropped, so Call(2) gets 222, never 111.
        q.Complete(*late, 111); // its caller is gone: dropped
        auto next = q.Take(1000);
        ASSERT_TRUE(next);
        q.Complete(*next, 222);
    });
    EXPECT_EQ(q.Call(2, 0, 0, 3000), 222);
    control.join();
    // Closing wakes a waiting caller at once.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        q.SetOpen(false);
    });
    // Closing the queue after 50 ms ends the call long before its 10 s timeout.
    EXPECT_EQ(q.Call(3, 0, 0, 10000), std::nullopt);
    closer.join();
}

} // namespace
