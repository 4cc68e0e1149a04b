/* Symbol visibility of the platform layer: the library builds with hidden
 * symbols and exports exactly what carries QL_PLATFORM_API. */
#ifndef QL_EXPORT_H
#define QL_EXPORT_H

#if defined(__GNUC__)
#define QL_PLATFORM_API __attribute__((visibility("default")))
#define QL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QL_PLATFORM_API
#define QL_PRINTF_FORMAT(fmt, args)
#endif

#endif
