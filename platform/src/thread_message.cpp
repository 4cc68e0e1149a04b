/*
 * Gives each thread a message queue, created on first use and registered under a process-wide id
 * so other threads can post to it. A thread's first own_queue call creates the queue and enters it
 * in the directory, and a thread-local destructor removes the entry when the thread ends. A poster
 * that already found the queue keeps it alive through its shared_ptr. get_message and peek_message
 * only take from the caller's own queue.
 */
#include "ql/thread_message.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ql {

namespace {

class MessageQueue {
public:
    // A quit message is queued even when the queue is full.
    bool post(const ThreadMessage &m)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A full queue rejects posts with false, except quit messages.
        if (m_messages.size() >= max_thread_messages && m.msg != QL_WM_QUIT) return false;
        m_messages.push_back(m);
        m_changed.notify_one();
        return true;
    }

    bool take(ThreadMessage &out, int64_t timeout_ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const auto ready = [&] { return !m_messages.empty(); };
        // A negative timeout waits without limit; zero returns at once when the queue is empty,
        // which is what peek_message uses.
        if (timeout_ms < 0)
            m_changed.wait(lock, ready);
        else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready))
            return false;
        out = m_messages.front();
        m_messages.pop_front();
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<ThreadMessage> m_messages; // guarded by m_lock
};

// The queues of all threads, by thread id.
class QueueDirectory {
public:
    static QueueDirectory &instance()
    {
        // Never destroyed: threads may end after static destruction began.
        static QueueDirectory &directory = *new QueueDirectory;
        return directory;
    }

    void add(ThreadId id, std::shared_ptr<MessageQueue> queue)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queues[id] = std::move(queue);
    }

    void remove(ThreadId id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queues.erase(id);
    }

    std::shared_ptr<MessageQueue> find(ThreadId id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_queues.find(id);
        return it == m_queues.end() ? nullptr : it->second;
    }

private:
    std::mutex m_lock;
    std::unordered_map<ThreadId, std::shared_ptr<MessageQueue>> m_queues; // guarded by m_lock
};

// The calling thread's queue; removed from the directory when the thread ends.
struct OwnQueue {
    std::shared_ptr<MessageQueue> queue;
    ~OwnQueue()
    {
        // Only a thread that created a queue has an entry to remove.
        if (queue) QueueDirectory::instance().remove(current_thread_id());
    }
};

thread_local OwnQueue t_own_queue;

MessageQueue &own_queue()
{
    if (!t_own_queue.queue) {
        t_own_queue.queue = std::make_shared<MessageQueue>();
        QueueDirectory::instance().add(current_thread_id(), t_own_queue.queue);
    }
    return *t_own_queue.queue;
}

} // namespace

ThreadId current_thread_id()
{
    // Ids start at 1 and each thread takes the next one on its first call, so 0 never names a
    // thread.
    static std::atomic<ThreadId> next{1};
    thread_local const ThreadId id = next.fetch_add(1);
    return id;
}

void ensure_message_queue()
{
    own_queue();
}

bool post_thread_message(ThreadId thread, uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    const auto queue = QueueDirectory::instance().find(thread);
    // An unknown id, or a thread that never created a queue or has ended, gives false.
    return queue && queue->post({msg, wparam, lparam});
}

void post_quit_message(int exit_code)
{
    // Posts to the caller's own queue; as a quit message it gets past the size limit.
    own_queue().post({QL_WM_QUIT, exit_code, 0});
}

bool get_message(ThreadMessage &out, int64_t timeout_ms)
{
    return own_queue().take(out, timeout_ms);
}

bool peek_message(ThreadMessage &out)
{
    return own_queue().take(out, 0);
}

} // namespace ql
