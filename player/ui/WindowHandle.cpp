/*
 * Connects a library window handle to Qt objects. WindowHandle registers four static callbacks
 * with ql_window_create and passes itself as their context. The library can then post messages,
 * query the client size, ask for YUV support and present frames from its own threads. Posted
 * messages go on to the receiver as control messages. Presented frames are copied into a
 * VideoSurface under its mutex, and a repaint is queued to the GUI thread, where Current hands the
 * latest image to painting.
 */
#include "WindowHandle.h"

#include "orx/ui/ControlMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <cstring>

namespace orx::player {

namespace {

// Any format code other than these three maps to Format_Invalid, and Present drops such frames.
QImage::Format ImageFormat(int format)
{
    switch (format) {
    case QL_FMT_RGB565: return QImage::Format_RGB16;
    case QL_FMT_RGB32: return QImage::Format_RGB32;
    case QL_FMT_RGB24: return QImage::Format_RGB888;
    default: return QImage::Format_Invalid;
    }
}

} // namespace

void VideoSurface::Present(const QL_FRAME &frame, const QRect &target)
{
    const QImage::Format format = ImageFormat(frame.format);
    // Only plane 0 is read, because all three accepted formats are packed into a single plane.
    if (format == QImage::Format_Invalid || frame.width <= 0 || frame.height <= 0 || !frame.plane[0]) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The image is reallocated only when size or format changes, so steady playback keeps
        // writing into one buffer.
        if (m_image.width() != frame.width || m_image.height() != frame.height || m_image.format() != format)
            m_image = QImage(frame.width, frame.height, format);
        // Each row copies the narrower of the two widths. A padded source, such as stride 1284 for
        // a 320-pixel RGB32 row of 1280 bytes, copies 1280 bytes, and a shorter stride never reads
        // past its own row.
        const int rowBytes = std::min<int>(m_image.bytesPerLine(), frame.stride[0]);
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(m_image.scanLine(y), frame.plane[0] + size_t(y) * frame.stride[0], rowBytes);
        m_target = target;
    }
    ++m_presents;
    // update() must run on the widget's thread, so it is queued. Once the widget is destroyed, the
    // QPointer is null and nothing is posted.
    if (QWidget *widget = m_widget.data())
        QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void VideoSurface::SetClientSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool VideoSurface::ClientSize(int &width, int &height) const
{
    width = m_width;
    height = m_height;
    // A zero or negative dimension counts as no size, so WindowHandle::ClientSize reports failure
    // to the library.
    return width > 0 && height > 0;
}

bool VideoSurface::Current(QImage &image, QRect &target) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_image.isNull()) return false;
    image = m_image; // shared until the next present detaches it
    target = m_target;
    return true;
}

void VideoSurface::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // After this, Current returns false until the next frame is presented.
    m_image = QImage();
}

WindowHandle::WindowHandle(QObject *receiver, VideoSurface *surface) : m_receiver(receiver), m_surface(surface)
{
    // A single static table serves every handle; each handle is told apart by the ctx pointer,
    // which is `this`.
    static const QL_WINDOW_OPS ops = {&WindowHandle::Post, &WindowHandle::ClientSize, &WindowHandle::YuvCapable,
                                      &WindowHandle::PresentFrame};
    m_handle = ql_window_create(&ops, this);
}

WindowHandle::~WindowHandle()
{
    ql_window_destroy(m_handle);
}

void WindowHandle::Post(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    auto *self = static_cast<WindowHandle *>(ctx);
    // m_receiver is a QPointer, so once the receiver is destroyed this passes null.
    orx::ui::PostControlMessage(self->m_receiver.data(), msg, wparam, lparam);
}

int WindowHandle::ClientSize(void *ctx, int *w, int *h)
{
    auto *self = static_cast<WindowHandle *>(ctx);
    int width = 0, height = 0;
    // A handle without a surface, or one whose size was never set, returns 0 and leaves *w and *h
    // untouched.
    if (!self->m_surface || !self->m_surface->ClientSize(width, height)) return 0;
    *w = width;
    *h = height;
    return 1;
}

// The library converts to RGB with its own tables; the widget scales it.
int WindowHandle::YuvCapable(void *)
{
    return 0;
}

void WindowHandle::PresentFrame(void *ctx, const QL_FRAME *frame, int x, int y, int w, int h)
{
    auto *self = static_cast<WindowHandle *>(ctx);
    if (self->m_surface && frame) self->m_surface->Present(*frame, QRect(x, y, w, h));
}

} // namespace orx::player
