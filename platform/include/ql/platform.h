/* The platform layer: the few operating-system services the libraries and
 * applications use, behind one small interface each.
 *
 *   ql/window.h            windows (QL_HWND): posted messages and video surfaces (C)
 *   ql/headless_window.h   a window without a screen for tests and tools (C++)
 *   ql/picture.h           conversion of presented pictures to RGB24 (C++)
 *   ql/event.h             auto- and manual-reset events (C++)
 *   ql/thread_message.h    per-thread message queues, QL_WM_QUIT (C++)
 *   ql/lock.h              recursive and recursive timed locks (C++)
 *   ql/thread.h            owned, named threads with a stop event (C++)
 *   ql/periodic_timer.h    the periodic timer that paces frame output (C++)
 *   ql/message_box.h       message boxes a library asks for, through the application's hook (C)
 *
 * Threading: every function declared here may be called from any thread. */
#ifndef QL_PLATFORM_H
#define QL_PLATFORM_H

#include <stdint.h>

#include "ql/export.h"
#include "ql/message_box.h"
#include "ql/window.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Milliseconds of the steady clock (wraps like a 32-bit tick count). */
QL_PLATFORM_API uint32_t ql_tick_ms(void);
/* Milliseconds of the steady clock, 64-bit, never wraps. */
QL_PLATFORM_API int64_t ql_tick_ms64(void);

/* One trace line (newline added). Written to stderr when QL_TRACE=1, else dropped.
 * Always call with a fixed format string; text from files or peers is an argument only. */
QL_PLATFORM_API void ql_trace(const char *fmt, ...) QL_PRINTF_FORMAT(1, 2);
/* 1 when trace output is on. */
QL_PLATFORM_API int ql_trace_enabled(void);

#ifdef __cplusplus
}
#endif

#endif
