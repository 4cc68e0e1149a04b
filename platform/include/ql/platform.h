/* The platform layer: the few operating-system services the libraries and
 * applications use, behind one small interface each.
 *
 * Threading: every function here may be called from any thread. */
#ifndef QL_PLATFORM_H
#define QL_PLATFORM_H

#include <stdint.h>

#if defined(__GNUC__)
#define QL_PLATFORM_API __attribute__((visibility("default")))
#define QL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QL_PLATFORM_API
#define QL_PRINTF_FORMAT(fmt, args)
#endif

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
