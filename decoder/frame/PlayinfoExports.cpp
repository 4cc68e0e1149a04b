// Registration of play information: posted messages and the file engine's callback.
#include "frame/Dispatch.h"

// F: stored, 1. M: stored with the third value, 0 (the registration still holds).
int32_t QL_RegistFilePlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message, uint32_t third)
{
    return ql::WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine()) {
            f->RegistPlayInfoMsg(window, message);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine())
            m->RegistFilePlayInfoMsg(window, message, third);
        return 0;
    });
}

// F: the file engine's target, 1. M: the folder-play target, 0.
int32_t QL_RegistFolderPlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message, uint32_t third)
{
    return ql::WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine()) {
            f->RegistPlayInfoMsg(window, message);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine())
            m->RegistFolderPlayInfoMsg(window, message, third);
        return 0;
    });
}

// F
int32_t QL_RegistFilePlayInfoCallBack(QL_HDECODER handle, intptr_t user, FilePlayInfoCallback callback)
{
    return ql::Dispatch<CAVFileProce>(handle, [&](CAVFileProce &f) {
        f.RegistPlayInfoCallBack(user, callback);
        return 1;
    });
}
