/* Windows: the targets of posted messages and the surfaces video is presented into.
 *
 * A window is an opaque handle (QL_HWND) that the host creates from a table of
 * functions (QL_WINDOW_OPS) and a context pointer of its own. The libraries post
 * messages to it and present pictures into it only through the calls below, which
 * check the handle against the set of live windows first: a handle that was never
 * created, or was destroyed, is treated like a null handle and never dereferenced.
 * Handle values are not reused within a process.
 *
 * Threading
 * - Every function here may be called from any thread, also concurrently on the
 *   same window.
 * - The host's ops run on the thread that made the call (ql_post_message runs
 *   ops->post on the posting thread, and so on). ops->post must queue the message
 *   to the host's own thread and return without blocking.
 * - ql_window_destroy waits until every call into the host's ops on that window
 *   has returned; once it returns, the ops are never called again for that window
 *   and the host may free its context. Do not call it while holding a lock that
 *   the host's ops take. Called from inside one of the window's own ops it does
 *   not wait for that call (it cannot), only for the others. */
#ifndef QL_WINDOW_H
#define QL_WINDOW_H

#include <stdint.h>

#include "ql/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ql_window *QL_HWND;

/* Picture formats. Rows run top-down; strides are in bytes and positive. */
enum {
    QL_FMT_RGB565 = 1, /* 16-bit little-endian words, red in bits 15-11, green 10-5, blue 4-0 */
    QL_FMT_RGB32 = 2,  /* 32-bit little-endian words 0x00RRGGBB (bytes B, G, R, unused) */
    QL_FMT_UYVY = 3,   /* bytes U, Y0, V, Y1 for each pair of pixels */
    QL_FMT_I420 = 4,   /* planes Y, U, V; U and V halved in both directions, rounded up */
    QL_FMT_RGB24 = 5   /* bytes R, G, B */
};

/* Largest picture side accepted by ql_window_present. */
#define QL_MAX_PICTURE_SIDE 8192

/* Message numbers with a fixed meaning. */
#define QL_WM_QUIT 0x0012u /* ends a thread's message loop (see ql/thread_message.h) */
#define QL_WM_USER 0x0400u /* first number free for the application's own messages */

/* One picture handed to a surface. Only the planes of the format are read:
 * plane[0] for the packed formats, plane[0..2] for QL_FMT_I420. */
typedef struct QL_FRAME {
    int format;
    int width, height;
    const uint8_t *plane[3];
    int stride[3];
} QL_FRAME;

typedef struct QL_WINDOW_OPS {
    /* Queues the message to the host's thread; never blocks. */
    void (*post)(void *ctx, uint32_t msg, intptr_t wparam, intptr_t lparam);
    /* Size of the drawable area in pixels; returns 1 on success. */
    int (*client_size)(void *ctx, int *w, int *h);
    /* 1: the surface accepts UYVY and I420 and converts them itself. */
    int (*yuv_capable)(void *ctx);
    /* Shows the frame scaled into the destination rectangle of the client area.
     * The frame's memory is valid only during the call. */
    void (*present)(void *ctx, const QL_FRAME *frame, int dst_x, int dst_y, int dst_w, int dst_h);
} QL_WINDOW_OPS;

/* The "device context" handed to a draw callback: the composed RGB picture,
 * which the callback may draw into. Valid only during the callback. */
#ifndef QL_DC_DEFINED
#define QL_DC_DEFINED
typedef struct QL_DC {
    uint8_t *pixels; /* first (top) row */
    int width, height;
    int stride;      /* bytes per row */
    int format;      /* QL_FMT_RGB565, QL_FMT_RGB32 or QL_FMT_RGB24 */
} QL_DC;
#endif

/* Creates a window. The ops table is copied; any op may be null, and the calls
 * that need a missing op fail. Returns null when ops is null. */
QL_PLATFORM_API QL_HWND ql_window_create(const QL_WINDOW_OPS *ops, void *ctx);
/* Destroys a window (see Threading). Unknown or null handles are ignored. */
QL_PLATFORM_API void ql_window_destroy(QL_HWND w);
/* 1 while w is a live window. */
QL_PLATFORM_API int ql_is_window(QL_HWND w);
/* Posts a message without waiting; returns 1 when handed to the host, 0 for a
 * window that is gone or has no post op. */
QL_PLATFORM_API int ql_post_message(QL_HWND w, uint32_t msg, intptr_t wparam, intptr_t lparam);
/* Writes the client size and returns 1; returns 0 and leaves *cx, *cy unchanged
 * when the window is gone or the host cannot tell. */
QL_PLATFORM_API int ql_window_client_size(QL_HWND w, int *cx, int *cy);
/* 1 when the window is live and accepts UYVY and I420 pictures. */
QL_PLATFORM_API int ql_window_yuv_capable(QL_HWND w);
/* Presents a frame; returns 1 when handed to the host. Returns 0, without
 * calling the host, for a window that is gone, a frame whose format, size,
 * planes or strides are invalid, a YUV frame on a window that is not
 * yuv_capable, or an empty destination rectangle. */
QL_PLATFORM_API int ql_window_present(QL_HWND w, const QL_FRAME *frame, int dst_x, int dst_y, int dst_w,
                                      int dst_h);

#ifdef __cplusplus
}
#endif

#endif
