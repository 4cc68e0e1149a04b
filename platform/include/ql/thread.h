// A thread owned by one object: it is started with a name and a body, and
// stopped through its stop event. stop() sets the event and waits a bounded
// time for the body to return; a body that does not return in time is left
// running detached (with a trace line) because no thread is ever killed. Every
// thread loop must therefore watch its stop event within the bound its owner uses.
//
// Threading: start, stop and the destructor are called by the owner, one thread
// at a time. The body runs on the new thread, which has a message queue
// (ql/thread_message.h) from its first instruction, so id() can be posted to
// as soon as start() returns. stop() from inside the body only sets the stop
// event (a thread cannot wait for itself); a later stop() or the destructor on
// another thread joins it.
#ifndef QL_THREAD_H
#define QL_THREAD_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ql/event.h"
#include "ql/export.h"
#include "ql/thread_message.h"

namespace ql {

class QL_PLATFORM_API Thread {
public:
    using Body = std::function<void(const Event &stop)>;
    static constexpr int64_t default_stop_bound_ms = 2000;

    Thread() = default;
    ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // Starts the body on a new thread named name (cut to 15 bytes). False when a
    // thread is still running here or the system cannot start one.
    bool start(const std::string &name, Body body);
    // Sets the stop event and waits up to bound_ms for the body to return. True
    // when the thread ended and was joined (or none was running). Event::infinite
    // waits without a bound.
    bool stop(int64_t bound_ms = default_stop_bound_ms);
    // True from start() until the body returned.
    bool running() const;
    // The thread's id for post_thread_message; 0 when never started.
    ThreadId id() const { return m_id; }
    bool is_current() const { return m_thread.get_id() == std::this_thread::get_id(); }

private:
    struct State;

    std::shared_ptr<State> m_state; // shared with the running thread
    std::thread m_thread;
    ThreadId m_id = 0;
};

} // namespace ql

#endif
