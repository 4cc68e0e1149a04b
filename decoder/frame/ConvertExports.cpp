// AVI conversion exports. Conversion arrives with the AVI converter; until then no
// conversion job is handed out and every call fails.
#include "frame/ApiGuard.h"
#include "frame/Library.h"

QL_HAVI QL_OpenAviHandle(void)
{
    return nullptr;
}

int32_t QL_CloseAviHandle(QL_HAVI avi)
{
    return ql::Guarded(0, [&] { return ql::AviHandles().Remove(avi) ? 1 : 0; });
}

int32_t QL_StartChangeAvi(QL_HAVI, const char *, int32_t *, const char *, QL_HWND, uint32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t QL_StartChangeAviEx(QL_HAVI, const char *, int32_t *, const char *, QL_HWND, uint32_t, int32_t, int32_t,
                            int32_t, int32_t)
{
    return 0;
}

int32_t QL_StopChangeAvi(QL_HAVI)
{
    return 0;
}
