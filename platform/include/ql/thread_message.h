// Thread messages: every thread may own a queue of posted messages that other
// threads address by the thread's id, as window messages address a window.
// A queue is created by ensure_message_queue() or the first get/peek on the
// thread, and goes away when the thread ends; posts to a thread without a queue
// fail. QL_WM_QUIT (ql/window.h) asks a message loop to end.
//
// Threading: post_thread_message may be called from any thread; the other calls
// act on the calling thread's own queue.
#ifndef QL_THREAD_MESSAGE_H
#define QL_THREAD_MESSAGE_H

#include <cstddef>
#include <cstdint>

#include "ql/export.h"
#include "ql/window.h"

namespace ql {

using ThreadId = uint32_t;

struct ThreadMessage {
    uint32_t msg;
    intptr_t wparam;
    intptr_t lparam;
};

// Messages a queue holds at most; further posts fail until it is read.
constexpr size_t max_thread_messages = 10000;

// The calling thread's id: never 0, not reused within the process.
QL_PLATFORM_API ThreadId current_thread_id();
QL_PLATFORM_API void ensure_message_queue();
// Appends a message to the thread's queue; false when the thread has no queue
// (never made one, or ended) or the queue is full.
QL_PLATFORM_API bool post_thread_message(ThreadId thread, uint32_t msg, intptr_t wparam, intptr_t lparam);
// Posts QL_WM_QUIT with the exit code as wparam to the calling thread's queue.
QL_PLATFORM_API void post_quit_message(int exit_code);
// Takes the oldest message, waiting up to timeout_ms (Event::infinite: no limit).
// True when a message was taken, QL_WM_QUIT included; false on time-out.
QL_PLATFORM_API bool get_message(ThreadMessage &out, int64_t timeout_ms);
// Takes the oldest message if there is one; never waits.
QL_PLATFORM_API bool peek_message(ThreadMessage &out);

} // namespace ql

#endif
