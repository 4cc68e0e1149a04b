/*
 * Writes printf-style trace lines to stderr, only when the environment variable QL_TRACE is
 * exactly "1"; the variable is read once, on first use.
 */
#include "ql/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

bool traceOn()
{
    static const bool on = [] {
        const char *v = std::getenv("QL_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

std::mutex &traceLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

int ql_trace_enabled(void)
{
    return traceOn() ? 1 : 0;
}

void ql_trace(const char *fmt, ...)
{
    if (!traceOn()) return;
    char line[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer lines are cut to 1023 characters; the lock stops lines from concurrent threads from
    // interleaving.
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> guard(traceLock());
    std::fprintf(stderr, "%s\n", line);
}
