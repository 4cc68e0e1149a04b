/*
 * Implements HeadlessWindow by handing four static ops to ql_window_create, with the object as
 * context. Each op casts the context back and updates state under one mutex, then notifies the
 * condition variable that the wait_for_* calls block on with a predicate and a deadline. A present
 * keeps only the last picture, a running count and a bounded log of times. The getters return
 * copies taken under the lock.
 */
#include "ql/headless_window.h"

#include <algorithm>
#include <chrono>

namespace ql {

namespace {

int64_t now_us()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::steady_clock::time_point deadline(int timeout_ms)
{
    // A negative time-out is clamped to 0, so the wait tests its predicate once and returns.
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
}

} // namespace

HeadlessWindow::HeadlessWindow(int client_width, int client_height, bool yuv_capable)
    : m_client_width(client_width), m_client_height(client_height), m_yuv_capable(yuv_capable)
{
    // The table is static and ql_window_create copies it, so one table serves every window.
    // Passing this as context ties each op to this object's members.
    static const QL_WINDOW_OPS ops = {op_post, op_client_size, op_yuv_capable, op_present};
    m_handle = ql_window_create(&ops, this);
}

HeadlessWindow::~HeadlessWindow()
{
    ql_window_destroy(m_handle);
}

void HeadlessWindow::set_client_size(int width, int height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_client_width = width;
    m_client_height = height;
}

void HeadlessWindow::set_yuv_capable(bool capable)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_yuv_capable = capable;
}

std::vector<PostedMessage> HeadlessWindow::messages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

size_t HeadlessWindow::message_count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages.size();
}

bool HeadlessWindow::wait_for_messages(size_t count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_until(lock, deadline(timeout_ms), [&] { return m_messages.size() >= count; });
}

bool HeadlessWindow::wait_for_message(uint32_t msg, int timeout_ms, PostedMessage *found) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    auto it = m_messages.end();
    // The predicate searches the whole list each time it runs, so a message posted before the call
    // also counts. The iterator it stores stays valid because the lock is held until *found is
    // copied.
    const bool seen = m_changed.wait_until(lock, deadline(timeout_ms), [&] {
        it = std::find_if(m_messages.begin(), m_messages.end(), [&](const PostedMessage &m) { return m.msg == msg; });
        return it != m_messages.end();
    });
    if (seen && found) *found = *it;
    return seen;
}

void HeadlessWindow::clear_messages()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.clear();
}

bool HeadlessWindow::has_picture() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_has_picture;
}

PresentedPicture HeadlessWindow::last_picture() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

size_t HeadlessWindow::present_count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_present_count;
}

std::vector<int64_t> HeadlessWindow::present_times_us() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Copies the deque into a vector while locked, oldest time first.
    return {m_present_times_us.begin(), m_present_times_us.end()};
}

bool HeadlessWindow::wait_for_presents(size_t count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_until(lock, deadline(timeout_ms), [&] { return m_present_count >= count; });
}

void HeadlessWindow::op_post(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    auto *self = static_cast<HeadlessWindow *>(ctx);
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_messages.push_back({msg, wparam, lparam});
    // Uses notify_all because waiters for different counts and message numbers share one condition
    // variable.
    self->m_changed.notify_all();
}

int HeadlessWindow::op_client_size(void *ctx, int *w, int *h)
{
    auto *self = static_cast<HeadlessWindow *>(ctx);
    std::lock_guard<std::mutex> guard(self->m_lock);
    *w = self->m_client_width;
    *h = self->m_client_height;
    return 1;
}

int HeadlessWindow::op_yuv_capable(void *ctx)
{
    auto *self = static_cast<HeadlessWindow *>(ctx);
    std::lock_guard<std::mutex> guard(self->m_lock);
    return self->m_yuv_capable ? 1 : 0;
}

void HeadlessWindow::op_present(void *ctx, const QL_FRAME *frame, int dst_x, int dst_y, int dst_w, int dst_h)
{
    auto *self = static_cast<HeadlessWindow *>(ctx);
    PresentedPicture shown;
    // An invalid frame returns here, so it is neither counted nor logged and wakes no waiter. The
    // conversion runs before the lock is taken, so getters and posts do not wait for it.
    if (!frame_to_rgb24(*frame, shown.picture)) return;
    shown.source_format = frame->format;
    shown.dst_x = dst_x;
    shown.dst_y = dst_y;
    shown.dst_w = dst_w;
    shown.dst_h = dst_h;
    std::lock_guard<std::mutex> guard(self->m_lock);
    // The time is read under the lock, so the log holds times in the order the presents were
    // recorded.
    shown.time_us = now_us();
    self->m_last = std::move(shown);
    self->m_has_picture = true;
    ++self->m_present_count;
    self->m_present_times_us.push_back(self->m_last.time_us);
    // Keeps at most max_logged_presents times by dropping the oldest, while m_present_count keeps
    // counting past that limit.
    if (self->m_present_times_us.size() > max_logged_presents) self->m_present_times_us.pop_front();
    self->m_changed.notify_all();
}

} // namespace ql
