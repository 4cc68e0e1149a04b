// Load and unload of the shared library.
#include "ql/platform.h"

__attribute__((constructor)) static void quolanDecoderLoad()
{
    ql_trace("QUOLAN_Decoder: loaded");
}

__attribute__((destructor)) static void quolanDecoderUnload()
{
    ql_trace("QUOLAN_Decoder: unloaded");
}
