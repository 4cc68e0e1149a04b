// How the extern "C" shims reach an engine: look the handle up among the live
// handles, pick the engine, call it. An unknown handle or a missing engine gives 0.
#pragma once

#include "frame/ApiGuard.h"
#include "frame/AVDataProc.h"
#include "frame/Library.h"
#include "playback/AVFileProce.h"
#include "playback/MulPlay.h"

namespace ql {

// body(CDecoderHanlde &) -> int32_t, for exports that choose among the engines.
template <class Body>
int32_t WithHandle(QL_HDECODER handle, Body &&body)
{
    return Guarded(0, [&]() -> int32_t {
        std::shared_ptr<CDecoderHanlde> h = FindDecoder(handle);
        return h ? body(*h) : 0;
    });
}

template <class Body>
void WithHandleVoid(QL_HDECODER handle, Body &&body)
{
    GuardedVoid([&] {
        if (std::shared_ptr<CDecoderHanlde> h = FindDecoder(handle))
            body(*h);
    });
}

template <class Body>
int32_t WithStream(QL_HDECODER handle, Body &&body)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        CAVDataProc *s = h.StreamEngine();
        return s ? body(*s) : 0;
    });
}

template <class Body>
int32_t WithFile(QL_HDECODER handle, Body &&body)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        CAVFileProce *f = h.FileEngine();
        return f ? body(*f) : 0;
    });
}

template <class Body>
int32_t WithMul(QL_HDECODER handle, Body &&body)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        CMulPlay *m = h.MulEngine();
        return m ? body(*m) : 0;
    });
}

} // namespace ql
