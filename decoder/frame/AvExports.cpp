// Sound, picture, text and capture exports on decoder handles.
// Dispatch<...> lists the engines in the order they are asked (F = file engine,
// S = stream engine, M = multi-file engine); "always 1" marks exports that return 1
// whatever the engine answers.
#include "frame/Dispatch.h"
#include "video/osd/Gb2312.h"

#include <cstring>

using namespace ql::engine;
using ql::Dispatch;
using ql::DispatchVoid;
using ql::InRange;
using ql::WithHandle;

namespace {

// Characters of an on-screen glyph text (UTF-8), counted as the glyph text counts them.
size_t GlyphTextLength(const char *text)
{
    return ql::utf8ToGlyphCodes(text, 17).size();
}

} // namespace

int32_t QL_OpenFileSound(QL_HDECODER handle)
{
    return Dispatch<F>(handle, [&](F &f) { return f.OpenSound(); });
}

int32_t QL_CloseFileSound(QL_HDECODER handle)
{
    return Dispatch<F>(handle, [&](F &f) { return f.CloseSound(); });
}

int32_t QL_SetFileVolume(QL_HDECODER handle, int32_t volume)
{
    return Dispatch<F>(handle, [&](F &f) { return f.SetVolume(volume); });
}

int32_t QL_OpenFileSoundEx(QL_HDECODER handle, int32_t channel)
{
    return Dispatch<F, M>(handle, [&](auto &e) { return e.OpenSoundEx(channel); });
}

int32_t QL_CloseFileSoundEx(QL_HDECODER handle, int32_t channel)
{
    return Dispatch<F, M>(handle, [&](auto &e) { return e.CloseSoundEx(channel); });
}

int32_t QL_SetFileVolumeEx(QL_HDECODER handle, int32_t channel, int32_t volume)
{
    if (!InRange(volume, 0, 65535))
        return 0;
    return Dispatch<F, M>(handle, [&](auto &e) { return e.SetVolumeEx(channel, volume); });
}

// always 1
int32_t QL_PauseLocalSound(QL_HDECODER handle, int32_t pause)
{
    return Dispatch<F, M>(handle, [&](auto &e) {
        e.PauseLocalSound(pause);
        return 1;
    });
}

int32_t QL_SetEQValue(QL_HDECODER handle, float gain_db, int32_t band)
{
    if (!InRange(band, 0, 32))
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.SetEQValue(gain_db, band); });
}

int32_t QL_GetEQLevelMeter(QL_HDECODER handle, float *levels, int32_t count, int32_t player, int32_t channel)
{
    if (!InRange(count, 0, 31) || !InRange(player, 0, 3) || (!levels && count > 0))
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.GetEQLevelMeter(levels, count, player, channel); });
}

int32_t QL_GetVideoSize(QL_HDECODER handle, int32_t *width, int32_t *height, int32_t channel)
{
    if (!width || !height)
        return 0;
    return Dispatch<S, F>(handle, [&](auto &e) { return e.GetVideoSize(width, height, channel); });
}

// 1 on a live handle without any of the engines.
int32_t QL_SetDrawWindowMode(QL_HDECODER handle, int32_t mode)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (!h.StreamEngine() && !h.FileEngine() && !h.MulEngine())
            return 1;
        return ql::DispatchTo<S, F, M>(h, [&](auto &e) { return e.SetDrawWindowMode(mode); });
    });
}

// 1 on every live handle; only the multi-file engine acts on it.
int32_t QL_SetPicUpturn(QL_HDECODER handle, int32_t channel, int32_t mirror)
{
    if (!InRange(channel, 0, 3))
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (M *m = h.MulEngine())
            m->SetPicUpturn(channel, mirror);
        return 1;
    });
}

// F always 1. A skip threshold above 4 is taken as 0.
int32_t QL_SetDecoderParameter(QL_HDECODER handle, const DecoderParameterBlock *block)
{
    if (!block)
        return 0;
    DecoderParameterBlock checked = *block;
    if (checked.SkipFrameThreshold > 4)
        checked.SkipFrameThreshold = 0;
    return Dispatch<F, M>(handle, [&](auto &e) {
        const int32_t result = e.SetDecoderParameter(checked);
        return ql::IsFileEngine(e) ? 1 : result;
    });
}

void QL_SetFrameCallBack(QL_HDECODER handle, void *user, FrameInfoCallback callback)
{
    DispatchVoid<S, F, M>(handle, [&](auto &e) { e.SetFrameCallBack(user, callback); });
}

void QL_SetDrawCallBack(QL_HDECODER handle, int32_t index, DrawCallback callback, void *user)
{
    DispatchVoid<S, F, M>(handle, [&](auto &e) { e.SetDrawCallBack(index, callback, user); });
}

void QL_SetBFrameCallBack(QL_HDECODER handle, void *user, BinaryFrameCallback callback)
{
    DispatchVoid<M, F, S>(handle, [&](auto &e) { e.SetBFrameCallBack(user, callback); });
}

// Text and colour are checked only when enabling.
int32_t QL_SetOsd(QL_HDECODER handle, int32_t line, const char *text, int32_t position, int32_t colour,
                  int32_t enable)
{
    if (!InRange(line, 0, 16))
        return 0;
    if (enable && (!text || GlyphTextLength(text) > 16 || !InRange(colour, 0, 255)))
        return 0;
    return Dispatch<F, S>(handle, [&](auto &e) { return e.SetOsd(line, text, position, colour, enable); });
}

// S when it has a display, else F (always 1), else M.
int32_t QL_SetOSDString(QL_HDECODER handle, const char *text)
{
    if (!text || std::strlen(text) >= 1024)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (S *s = h.StreamEngine()) {
            if (s->SetOSDString(text))
                return 1;
        }
        if (F *f = h.FileEngine()) {
            f->SetOSDString(text);
            return 1;
        }
        if (M *m = h.MulEngine())
            return m->SetOSDString(text);
        return 0;
    });
}

int32_t QL_CaptureVideoImage(QL_HDECODER handle, int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width,
                             int32_t *height, int32_t flip)
{
    if (!buffer || !size || !width || !height)
        return 0;
    return Dispatch<S, F, M>(handle,
                             [&](auto &e) { return e.CaptureVideoImage(channel, buffer, size, width, height, flip); });
}

// Only without a file engine: M (1 when it took the request), else S.
int32_t QL_CaptureImage(QL_HDECODER handle, int32_t channel, const char *path, int32_t quality, int32_t channel_mask,
                        int32_t extra)
{
    if (!path)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (h.FileEngine())
            return 0;
        if (M *m = h.MulEngine())
            return m->CaptureImage(channel, path, quality, channel_mask, extra) ? 1 : 0;
        if (S *s = h.StreamEngine())
            return s->CaptureImage(channel, path, quality, channel_mask, extra);
        return 0;
    });
}
