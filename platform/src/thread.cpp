/*
 * Wraps std::thread with a name, a manual stop event passed to the body, and an ended event set
 * when the body returns. start() blocks until the new thread has set its name, created its message
 * queue and reported its id, so m_id is recorded before a go event releases the body. stop()
 * signals the thread and waits a bounded time, joining it on success and detaching it otherwise.
 */
#include "ql/thread.h"

#include "ql/platform.h"

#include <pthread.h>

#include <system_error>

namespace ql {

struct Thread::State {
    std::string name;
    Event stop{Event::Reset::manual};
    Event ended{Event::Reset::manual};
    Event go{Event::Reset::manual}; // the owner has recorded the thread
};

Thread::~Thread()
{
    stop();
    if (m_thread.joinable()) {
        // Destroyed from its own body: it cannot be joined; it ends on its own.
        ql_trace("thread %s: owner destroyed on the thread itself; detached", m_state->name.c_str());
        m_thread.detach();
    }
}

bool Thread::start(const std::string &name, Body body)
{
    if (m_thread.joinable()) {
        // A start is refused while the previous body is still running, or when it comes from that
        // body itself; a finished thread is joined first.
        if (!m_state->ended.is_set() || is_current()) return false;
        m_thread.join();
    }
    auto state = std::make_shared<State>();
    state->name = name.substr(0, 15);
    m_state = state;
    Event started(Event::Reset::manual);
    ThreadId id = 0;
    try {
        // started and id are captured by reference; start waits on started before they go out of
        // scope.
        m_thread = std::thread([state, body = std::move(body), &started, &id] {
            pthread_setname_np(pthread_self(), state->name.c_str());
            ensure_message_queue();
            id = current_thread_id();
            started.set();
            state->go.wait(Event::infinite);
            body(state->stop);
            state->ended.set();
        });
    } catch (const std::system_error &e) {
        ql_trace("thread %s could not be started: %s", state->name.c_str(), e.what());
        return false;
    }
    started.wait(Event::infinite);
    m_id = id;
    state->go.set();
    return true;
}

bool Thread::stop(int64_t bound_ms)
{
    if (!m_thread.joinable()) return true;
    m_state->stop.set();
    // From inside the body stop can only signal, because a thread cannot join itself.
    if (is_current()) return false;
    if (m_state->ended.wait(bound_ms)) {
        m_thread.join();
        return true;
    }
    ql_trace("thread %s did not stop within %lld ms; detached", m_state->name.c_str(),
             static_cast<long long>(bound_ms));
    m_thread.detach();
    return false;
}

bool Thread::running() const
{
    return m_thread.joinable() && !m_state->ended.is_set();
}

} // namespace ql
