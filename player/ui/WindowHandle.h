// A QL_HWND for a Qt object: messages posted to it become ControlMessageEvents
// (orx/ui/ControlMessage.h) on the object's thread, and pictures presented to it are kept by a
// VideoSurface (when one is given) for the widget to paint.
#pragma once

#include "ql/window.h"

#include <QImage>
#include <QPointer>
#include <QRect>

#include <atomic>
#include <mutex>

class QObject;
class QWidget;

namespace orx::player {

// The last picture presented into a window, converted to an image. Written by
// library threads, read by the GUI thread.
class VideoSurface {
public:
    explicit VideoSurface(QWidget *widget) : m_widget(widget) {}
    void Present(const QL_FRAME &frame, const QRect &target);
    void SetClientSize(int width, int height);
    bool ClientSize(int &width, int &height) const;
    // The picture and where the library placed it in the client area.
    bool Current(QImage &image, QRect &target) const;
    void Clear();
    // How many pictures arrived (tests).
    uint64_t PresentCount() const { return m_presents; }

private:
    QPointer<QWidget> m_widget;
    std::atomic<int> m_width{0}, m_height{0};
    std::atomic<uint64_t> m_presents{0};
    mutable std::mutex m_lock;
    QImage m_image;  // guarded by m_lock
    QRect m_target;  // guarded by m_lock
};

class WindowHandle {
public:
    // `surface` may be null: a window that only receives messages.
    WindowHandle(QObject *receiver, VideoSurface *surface);
    ~WindowHandle(); // waits until no library call into the window runs
    WindowHandle(const WindowHandle &) = delete;
    WindowHandle &operator=(const WindowHandle &) = delete;

    QL_HWND Get() const { return m_handle; }

private:
    static void Post(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam);
    static int ClientSize(void *ctx, int *w, int *h);
    static int YuvCapable(void *ctx);
    static void PresentFrame(void *ctx, const QL_FRAME *frame, int x, int y, int w, int h);

    QPointer<QObject> m_receiver;
    VideoSurface *m_surface;
    QL_HWND m_handle = nullptr;
};

} // namespace orx::player
