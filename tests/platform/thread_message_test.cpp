// Thread message queues: addressing by thread id, order, capacity, quit, and
// the queue's end with its thread.
#include "ql/event.h"
#include "ql/thread_message.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using ql::ThreadMessage;

TEST(ThreadMessage, PostsReachTheOwnerInOrderUntilQuit)
{
    // Manual reset keeps the event set, so the wait below returns however late it begins.
    ql::Event ready(ql::Event::Reset::manual);
    ql::ThreadId id = 0;
    std::vector<ThreadMessage> received;
    std::thread owner([&] {
        // The queue is created before the id is published, because a thread without a queue
        // refuses posts.
        ql::ensure_message_queue();
        id = ql::current_thread_id();
        ready.set();
        ThreadMessage m{};
        while (ql::get_message(m, 5000) && m.msg != QL_WM_QUIT) received.push_back(m);
        // The loop ended either on the quit message, which it did not push, or after 5 s with
        // nothing received. This push appends that last message.
        received.push_back(m);
    });
    ready.wait(ql::Event::infinite);
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(ql::post_thread_message(id, QL_WM_USER, i, -i));
        ASSERT_TRUE(ql::post_thread_message(id, QL_WM_QUIT, 7, 0));
    });
    poster.join();
    owner.join();
    // 1000 user messages plus the quit.
    ASSERT_EQ(received.size(), 1001u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(received[i].msg, QL_WM_USER);
        ASSERT_EQ(received[i].wparam, i);
        ASSERT_EQ(received[i].lparam, -i);
    }
    EXPECT_EQ(received.back().msg, QL_WM_QUIT);
    EXPECT_EQ(received.back().wparam, 7);
    EXPECT_FALSE(ql::post_thread_message(id, QL_WM_USER, 0, 0)) << "the queue ends with its thread";
}

TEST(ThreadMessage, ThreadsWithoutQueueRefusePosts)
{
    ql::ThreadId id = 0;
    std::thread([&] { id = ql::current_thread_id(); }).join();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, ql::current_thread_id());
    EXPECT_FALSE(ql::post_thread_message(id, QL_WM_USER, 0, 0));
    // Neither id 0 nor an id that no running thread owns is accepted.
    EXPECT_FALSE(ql::post_thread_message(0, QL_WM_USER, 0, 0));
    EXPECT_FALSE(ql::post_thread_message(0xFFFFFFF0u, QL_WM_USER, 0, 0));
}

TEST(ThreadMessage, FullQueueRefusesPostsButTakesQuit)
{
    std::thread([] {
        const ql::ThreadId self = ql::current_thread_id();
        ql::ensure_message_queue();
        // The thread posts to its own queue until it holds exactly max_thread_messages.
        for (size_t i = 0; i < ql::max_thread_messages; ++i)
            ASSERT_TRUE(ql::post_thread_message(self, QL_WM_USER, static_cast<intptr_t>(i), 0));
        EXPECT_FALSE(ql::post_thread_message(self, QL_WM_USER, -1, 0));
        // Quit is still taken although the queue is full.
        ql::post_quit_message(3);
        ThreadMessage m{};
        // peek_message does not block. The wparam sequence checks that messages come out in
        // posting order, with the quit after them.
        size_t taken = 0;
        while (ql::peek_message(m) && m.msg != QL_WM_QUIT) ASSERT_EQ(m.wparam, static_cast<intptr_t>(taken++));
        EXPECT_EQ(taken, ql::max_thread_messages);
        EXPECT_EQ(m.msg, QL_WM_QUIT);
        EXPECT_EQ(m.wparam, 3);
        // After the quit the queue is empty: peek fails at once, and get fails after its 10 ms
        // timeout.
        EXPECT_FALSE(ql::peek_message(m));
        EXPECT_FALSE(ql::get_message(m, 10));
    }).join();
}

} // namespace
