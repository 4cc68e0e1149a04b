// A window for playback tests: every picture presented into it is logged with
// the frame number its frame mark carries, and every posted message is kept.
#pragma once

#include "gen/frame_pattern.h"

#include "ql/window.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Passes itself as the context to ql_window_create, and the static callbacks cast the context
// back; presents and posts may arrive on the library's threads, so m_lock guards both vectors and
// m_changed wakes anyone waiting.
class MarkWindow {
public:
    struct Shown {
        // Microseconds since the steady clock's epoch, taken after the picture's mark has been
        // read.
        int64_t atUs;    // steady clock
        int64_t number;  // -1: no readable mark
    };
    struct Message {
        uint32_t msg;
        intptr_t wparam, lparam;
    };

    explicit MarkWindow(int width = 352, int height = 288) : m_width(width), m_height(height)
    {
        // The callbacks are static, so one table serves every window; its entries follow the order
        // of the struct's fields.
        static const QL_WINDOW_OPS ops = {&MarkWindow::Post, &MarkWindow::Size, &MarkWindow::Yuv, &MarkWindow::Present};
        m_handle = ql_window_create(&ops, this);
    }
    ~MarkWindow() { ql_window_destroy(m_handle); }
    QL_HWND handle() const { return m_handle; }

    // Returns a copy taken under the lock, so callers can read it while pictures keep arriving.
    std::vector<Shown> shown() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_shown;
    }
    std::vector<int64_t> numbers() const
    {
        std::vector<int64_t> n;
        for (const Shown &s : shown())
            n.push_back(s.number);
        return n;
    }
    std::vector<Message> messages() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_messages;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_shown.size();
    }
    // Only the picture log is cleared; posted messages are kept.
    void clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_shown.clear();
    }
    bool waitForPictures(size_t n, int timeoutMs) const
    {
        std::unique_lock<std::mutex> g(m_lock);
        // True as soon as at least n pictures have been logged, false if the timeout passes first.
        return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_shown.size() >= n; });
    }
    bool waitForMessage(uint32_t msg, int timeoutMs) const
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
            for (const Message &m : m_messages)
                if (m.msg == msg)
                    return true;
            return false;
        });
    }
    // Waits until no picture came for quietMs.
    void waitQuiet(int quietMs, int timeoutMs) const
    {
        // With quietMs 50 it samples the count every 50 ms and returns at the first interval with
        // no new picture; at the timeout it returns silently whether or not the stream went quiet.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t last = count();
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
            const size_t now = count();
            if (now == last)
                return;
            last = now;
        }
    }

private:
    static void Post(void *ctx, uint32_t msg, intptr_t w, intptr_t l)
    {
        auto *self = static_cast<MarkWindow *>(ctx);
        std::lock_guard<std::mutex> g(self->m_lock);
        self->m_messages.push_back({msg, w, l});
        self->m_changed.notify_all();
    }
    static int Size(void *ctx, int *w, int *h)
    {
        auto *self = static_cast<MarkWindow *>(ctx);
        *w = self->m_width;
        *h = self->m_height;
        return 1;
    }
    static int Yuv(void *) { return 1; }
    static void Present(void *ctx, const QL_FRAME *f, int, int, int, int)
    {
        auto *self = static_cast<MarkWindow *>(ctx);
        // Builds a tightly packed luma plane from plane 0: the Y byte of UYVY, plane 0 itself for
        // I420, the second byte of each RGB32 pixel, or the 6 green bits of little-endian RGB565
        // scaled to 0 to 252, so bytes 0xE0 0x07 give 252; any other format leaves zeros.
        std::vector<uint8_t> luma(static_cast<size_t>(f->width) * f->height);
        for (int y = 0; y < f->height; ++y)
            for (int x = 0; x < f->width; ++x) {
                const uint8_t *row = f->plane[0] + static_cast<size_t>(y) * f->stride[0];
                uint8_t v = 0;
                if (f->format == QL_FMT_UYVY)
                    v = row[x * 2 + 1];
                else if (f->format == QL_FMT_I420)
                    v = row[x];
                else if (f->format == QL_FMT_RGB32)
                    v = row[x * 4 + 1];
                else if (f->format == QL_FMT_RGB565)
                    v = static_cast<uint8_t>(((row[x * 2] | row[x * 2 + 1] << 8) >> 5 & 0x3f) << 2);
                luma[static_cast<size_t>(y) * f->width + x] = v;
            }
        recgen::FrameMark mark;
        // The stride passed is the width because the luma copy has no padding; an unreadable mark
        // is logged as -1.
        const bool ok = recgen::ReadFrameMark(luma.data(), f->width, f->height, f->width, &mark);
        const int64_t at = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        std::lock_guard<std::mutex> g(self->m_lock);
        self->m_shown.push_back({at, ok ? static_cast<int64_t>(mark.frame) : -1});
        // Waiters are woken while the lock is still held, so they see the new entry as soon as
        // they reacquire it.
        self->m_changed.notify_all();
    }

    int m_width, m_height;
    QL_HWND m_handle = nullptr;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Shown> m_shown;
    std::vector<Message> m_messages;
};
