/*
 * Maps opaque handles to windows and wraps every call into a host's ops in a Call guard. A Call
 * adds itself to the window's running count under the registry lock, and records the window in a
 * thread-local list. destroy marks the window closing, which turns away new Calls, then waits on
 * idle until only this thread's own calls remain before erasing it. Handles are counters cast to
 * pointers, not addresses.
 */
#include "window_registry.h"

#include <algorithm>
#include <vector>

namespace ql {

namespace {

// Windows whose ops this thread is inside of, so a destroy from within an op
// waits only for the other threads' calls.
thread_local std::vector<const void *> t_calls_in_progress;

uintptr_t key(QL_HWND w)
{
    return reinterpret_cast<uintptr_t>(w);
}

} // namespace

WindowRegistry &WindowRegistry::instance()
{
    // Never destroyed: threads may still post while the process exits.
    static WindowRegistry &registry = *new WindowRegistry;
    return registry;
}

QL_HWND WindowRegistry::create(const QL_WINDOW_OPS &ops, void *ctx)
{
    auto window = std::make_shared<Window>();
    window->ops = ops;
    window->ctx = ctx;
    std::lock_guard<std::mutex> guard(m_lock);
    const uintptr_t id = m_next_id;
    // Ids step by 0x10 from 0x10000, so the first handle is 0x10000 and the next is 0x10010.
    m_next_id += 0x10;
    m_windows.emplace(id, std::move(window));
    return reinterpret_cast<QL_HWND>(id);
}

void WindowRegistry::destroy(QL_HWND w)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto it = m_windows.find(key(w));
    if (it == m_windows.end()) return;
    const std::shared_ptr<Window> window = it->second;
    window->closing = true;
    // Calls that this thread is itself inside are not waited for, since they cannot finish until
    // destroy returns. For example, a destroy made from within a post op sees own = 1.
    const auto own = std::count(t_calls_in_progress.begin(), t_calls_in_progress.end(), window.get());
    // The wait releases m_lock while blocked, so Calls on other threads can finish and notify
    // idle.
    window->idle.wait(lock, [&] { return window->running <= own; });
    // The map is searched again because the earlier iterator may be stale: the lock was released
    // during the wait.
    m_windows.erase(key(w));
}

bool WindowRegistry::is_live(QL_HWND w)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_windows.find(key(w));
    return it != m_windows.end() && !it->second->closing;
}

WindowRegistry::Call::Call(WindowRegistry &registry, QL_HWND w) : m_registry(registry)
{
    std::lock_guard<std::mutex> guard(registry.m_lock);
    const auto it = registry.m_windows.find(key(w));
    if (it == registry.m_windows.end() || it->second->closing) return;
    m_window = it->second;
    ++m_window->running;
    t_calls_in_progress.push_back(m_window.get());
}

WindowRegistry::Call::~Call()
{
    if (!m_window) return;
    std::lock_guard<std::mutex> guard(m_registry.m_lock);
    // Only one matching entry is removed, so nested Calls on the same window unwind one at a time.
    t_calls_in_progress.erase(std::find(t_calls_in_progress.begin(), t_calls_in_progress.end(), m_window.get()));
    --m_window->running;
    if (m_window->closing) m_window->idle.notify_all();
}

bool WindowRegistry::post(QL_HWND w, uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    Call call(*this, w);
    if (!call || !call.window().ops.post) return false;
    call.window().ops.post(call.window().ctx, msg, wparam, lparam);
    return true;
}

bool WindowRegistry::client_size(QL_HWND w, int *cx, int *cy)
{
    Call call(*this, w);
    if (!call || !call.window().ops.client_size) return false;
    int width = 0, height = 0;
    // The outputs are written only on success, and either out-pointer may be null.
    if (call.window().ops.client_size(call.window().ctx, &width, &height) != 1) return false;
    if (cx) *cx = width;
    if (cy) *cy = height;
    return true;
}

bool WindowRegistry::yuv_capable(QL_HWND w)
{
    Call call(*this, w);
    if (!call || !call.window().ops.yuv_capable) return false;
    return call.window().ops.yuv_capable(call.window().ctx) == 1;
}

bool WindowRegistry::present(QL_HWND w, const QL_FRAME &frame, int dst_x, int dst_y, int dst_w, int dst_h)
{
    Call call(*this, w);
    if (!call || !call.window().ops.present) return false;
    const QL_WINDOW_OPS &ops = call.window().ops;
    const bool yuv = frame.format == QL_FMT_UYVY || frame.format == QL_FMT_I420;
    // A YUV frame reaches the host only when the host reports it can take YUV; otherwise present
    // fails instead of converting the frame.
    if (yuv && (!ops.yuv_capable || ops.yuv_capable(call.window().ctx) != 1)) return false;
    ops.present(call.window().ctx, &frame, dst_x, dst_y, dst_w, dst_h);
    return true;
}

} // namespace ql
