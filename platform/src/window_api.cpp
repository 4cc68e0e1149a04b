// The C interface of windows: argument checks, then the registry.
#include "ql/picture.h"
#include "ql/window.h"
#include "window_registry.h"

using ql::WindowRegistry;

// Each entry point rejects a null handle before reaching the registry; unknown or stale handles
// are caught by the registry's lookup.
QL_HWND ql_window_create(const QL_WINDOW_OPS *ops, void *ctx)
{
    if (!ops) return nullptr;
    return WindowRegistry::instance().create(*ops, ctx);
}

void ql_window_destroy(QL_HWND w)
{
    if (w) WindowRegistry::instance().destroy(w);
}

int ql_is_window(QL_HWND w)
{
    // Gives 0 as soon as a destroy has begun, even while the window is still in the map.
    return w && WindowRegistry::instance().is_live(w) ? 1 : 0;
}

int ql_post_message(QL_HWND w, uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    return w && WindowRegistry::instance().post(w, msg, wparam, lparam) ? 1 : 0;
}

int ql_window_client_size(QL_HWND w, int *cx, int *cy)
{
    return w && WindowRegistry::instance().client_size(w, cx, cy) ? 1 : 0;
}

int ql_window_yuv_capable(QL_HWND w)
{
    return w && WindowRegistry::instance().yuv_capable(w) ? 1 : 0;
}

int ql_window_present(QL_HWND w, const QL_FRAME *frame, int dst_x, int dst_y, int dst_w, int dst_h)
{
    // Because of this check, the registry and the host ops only see frames whose planes and
    // strides cover the frame's width.
    if (!w || !frame || !ql::frame_is_valid(*frame) || dst_w <= 0 || dst_h <= 0) return 0;
    return WindowRegistry::instance().present(w, *frame, dst_x, dst_y, dst_w, dst_h) ? 1 : 0;
}
