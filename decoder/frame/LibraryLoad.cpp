// Load and unload of the shared library: map the fonts, set up the library lock;
// on unload close what the application left open.
#include "frame/Library.h"
#include "support/LibraryLock.h"
#include "ql/platform.h"

__attribute__((constructor)) static void quolanDecoderLoad()
{
    ql::LibraryLock();
    ql::LibraryLoad();
    ql_trace("QUOLAN_Decoder: loaded");
}

__attribute__((destructor)) static void quolanDecoderUnload()
{
    ql::LibraryUnload();
    ql_trace("QUOLAN_Decoder: unloaded");
}
