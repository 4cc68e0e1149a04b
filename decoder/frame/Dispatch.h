// How the extern "C" shims reach an engine: look the handle up among the live
// handles, then ask the engines in the order the export lists them and forward to
// the first one the handle holds. An unknown handle or no listed engine gives 0.
//
//   return Dispatch<F, M, S>(handle, [&](auto &engine) { return engine.SetPlayRate(rate, flag); });
//
// F = file engine, S = stream engine, M = multi-file engine.
#pragma once

#include "frame/ApiGuard.h"
#include "stream/CAVDataProc.h"
#include "frame/Library.h"
#include "playback/CAVFileProce.h"
#include "playback/CMulPlay.h"

#include <type_traits>

namespace ql {

namespace engine {
using F = CAVFileProce;
using S = CAVDataProc;
using M = CMulPlay;
} // namespace engine

template <class E>
E *EngineOf(const CDecoderHanlde &h);
template <>
inline CAVFileProce *EngineOf<CAVFileProce>(const CDecoderHanlde &h)
{
    return h.FileEngine();
}
template <>
inline CAVDataProc *EngineOf<CAVDataProc>(const CDecoderHanlde &h)
{
    return h.StreamEngine();
}
template <>
inline CMulPlay *EngineOf<CMulPlay>(const CDecoderHanlde &h)
{
    return h.MulEngine();
}

// For exports that return 1 whatever the file engine answers.
template <class E>
constexpr bool IsFileEngine(const E &)
{
    return std::is_same_v<E, CAVFileProce>;
}

// body(CDecoderHanlde &) -> int32_t, for exports with rules of their own.
template <class Body>
int32_t WithHandle(QL_HDECODER handle, Body &&body)
{
    return Guarded(0, [&]() -> int32_t {
        std::shared_ptr<CDecoderHanlde> h = FindDecoder(handle);
        return h ? body(*h) : 0;
    });
}

template <class First, class... Rest, class Body>
int32_t DispatchTo(const CDecoderHanlde &h, Body &&body)
{
    if (First *e = EngineOf<First>(h))
        return body(*e);
    if constexpr (sizeof...(Rest) > 0)
        return DispatchTo<Rest...>(h, body);
    else
        return 0;
}

// body(Engine &) -> int32_t for the first listed engine the handle holds.
template <class... Engines, class Body>
int32_t Dispatch(QL_HDECODER handle, Body &&body)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) { return DispatchTo<Engines...>(h, body); });
}

// The same for exports without a result.
template <class... Engines, class Body>
void DispatchVoid(QL_HDECODER handle, Body &&body)
{
    Dispatch<Engines...>(handle, [&](auto &e) {
        body(e);
        return 0;
    });
}

} // namespace ql
