// A window without a screen, for tests and command-line tools: it records every
// posted message, keeps the last presented picture as RGB24 and logs when each
// picture was presented.
//
// Threading: every member may be called from any thread. The window's ops run on
// the threads that post and present. The destructor destroys the handle first, so
// it waits for posts and presents in progress; none reach the object afterwards.
#ifndef QL_HEADLESS_WINDOW_H
#define QL_HEADLESS_WINDOW_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "ql/export.h"
#include "ql/picture.h"
#include "ql/window.h"

namespace ql {

struct PostedMessage {
    uint32_t msg;
    intptr_t wparam;
    intptr_t lparam;
};

struct PresentedPicture {
    RgbPicture picture;    // the frame converted to RGB24, whatever its format
    int source_format = 0; // QL_FMT_* of the frame as presented
    int dst_x = 0, dst_y = 0, dst_w = 0, dst_h = 0;
    int64_t time_us = 0;   // steady clock
};

class QL_PLATFORM_API HeadlessWindow {
public:
    explicit HeadlessWindow(int client_width = 704, int client_height = 576, bool yuv_capable = true);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow &) = delete;
    HeadlessWindow &operator=(const HeadlessWindow &) = delete;

    QL_HWND handle() const { return m_handle; }
    void set_client_size(int width, int height);
    void set_yuv_capable(bool capable);

    std::vector<PostedMessage> messages() const;
    size_t message_count() const;
    // True once at least count messages were posted; false after timeout_ms.
    bool wait_for_messages(size_t count, int timeout_ms) const;
    // True once a message with this number was posted (also before the call);
    // the first such message is copied to *found.
    bool wait_for_message(uint32_t msg, int timeout_ms, PostedMessage *found = nullptr) const;
    void clear_messages();

    bool has_picture() const;
    PresentedPicture last_picture() const;
    // Pictures presented since creation.
    size_t present_count() const;
    // Steady-clock times of the most recent presents (up to max_logged_presents).
    std::vector<int64_t> present_times_us() const;
    bool wait_for_presents(size_t count, int timeout_ms) const;

    static constexpr size_t max_logged_presents = 65536;

private:
    static void op_post(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam);
    static int op_client_size(void *ctx, int *w, int *h);
    static int op_yuv_capable(void *ctx);
    static void op_present(void *ctx, const QL_FRAME *frame, int dst_x, int dst_y, int dst_w, int dst_h);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    // guarded by m_lock
    int m_client_width;
    int m_client_height;
    bool m_yuv_capable;
    std::vector<PostedMessage> m_messages;
    PresentedPicture m_last;
    bool m_has_picture = false;
    size_t m_present_count = 0;
    std::deque<int64_t> m_present_times_us;
    // set once in the constructor
    QL_HWND m_handle = nullptr;
};

} // namespace ql

#endif
