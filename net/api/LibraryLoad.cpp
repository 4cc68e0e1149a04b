// Load and unload of the shared library: the process-wide objects exist from
// load on; unloading stops the listener and joins its threads.
#include "ql/platform.h"
#include "server/WireContext.h"

__attribute__((constructor)) static void wireLibLoad()
{
    qln::WireContext::Get();
    ql_trace("WireLib: loaded");
}
