// The set of live windows. Every call into a host's ops goes through here: the
// handle is looked up (never dereferenced), the call is counted as running, and
// destroy waits for the running calls before it lets the host go.
#ifndef QL_WINDOW_REGISTRY_H
#define QL_WINDOW_REGISTRY_H

#include "ql/window.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ql {

class WindowRegistry {
public:
    static WindowRegistry &instance();

    QL_HWND create(const QL_WINDOW_OPS &ops, void *ctx);
    void destroy(QL_HWND w);
    bool is_live(QL_HWND w);

    bool post(QL_HWND w, uint32_t msg, intptr_t wparam, intptr_t lparam);
    bool client_size(QL_HWND w, int *cx, int *cy);
    bool yuv_capable(QL_HWND w);
    bool present(QL_HWND w, const QL_FRAME &frame, int dst_x, int dst_y, int dst_w, int dst_h);

private:
    struct Window {
        QL_WINDOW_OPS ops;
        void *ctx;
        int running = 0;      // calls into ops now in progress; guarded by m_lock
        bool closing = false; // guarded by m_lock
        std::condition_variable idle;
    };

    // Holds a window open for one call into its ops.
    class Call {
    public:
        Call(WindowRegistry &registry, QL_HWND w);
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
        explicit operator bool() const { return m_window != nullptr; }
        const Window &window() const { return *m_window; }

    private:
        WindowRegistry &m_registry;
        std::shared_ptr<Window> m_window;
    };

    std::mutex m_lock;
    // guarded by m_lock
    std::unordered_map<uintptr_t, std::shared_ptr<Window>> m_windows;
    uintptr_t m_next_id = 0x10000;
};

} // namespace ql

#endif
