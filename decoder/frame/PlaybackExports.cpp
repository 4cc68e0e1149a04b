// Playback control exports shared by the file and multi-file engines.
// Dispatch<...> lists the engines in the order they are asked (F = file engine,
// S = stream engine, M = multi-file engine); "always 1" marks exports that return 1
// whatever the engine answers.
#include "frame/Dispatch.h"

using namespace ql::engine;
using ql::Dispatch;
using ql::InRange;

int32_t QL_FileStartPlay(QL_HDECODER handle, QL_HWND window)
{
    return Dispatch<F>(handle, [&](F &f) { return f.StartPlay(window); });
}

int32_t QL_FileStartPlayEx(QL_HDECODER handle, QL_HWND window0, QL_HWND window1, QL_HWND window2, QL_HWND window3)
{
    // The four windows are packed into an array that exists only for this call.
    const QL_HWND windows[4] = {window0, window1, window2, window3};
    return Dispatch<F>(handle, [&](F &f) { return f.StartPlayEx(windows); });
}

int32_t QL_FileStopPlay(QL_HDECODER handle)
{
    return Dispatch<F>(handle, [&](F &f) { return f.StopPlay(); });
}

int32_t QL_FileStopPlayEx(QL_HDECODER handle)
{
    return Dispatch<F>(handle, [&](F &f) { return f.StopPlayEx(); });
}

int32_t QL_MulFileStartPlay(QL_HDECODER handle, const QL_HWND *windows, int32_t /*ignored*/)
{
    // A null window array is refused. The count argument is ignored, so the engine alone decides
    // how many entries it reads.
    if (!windows)
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.StartPlay(windows); });
}

int32_t QL_MulFileStopPlay(QL_HDECODER handle)
{
    return Dispatch<M>(handle, [&](M &m) { return m.StopPlay(); });
}

// F always 1
int32_t QL_PausePlay(QL_HDECODER handle, int32_t pause)
{
    return Dispatch<F, M>(handle, [&](auto &e) {
        // Pause runs on either engine, but a file engine's answer is replaced by 1.
        const int32_t result = e.Pause(pause);
        return ql::IsFileEngine(e) ? 1 : result;
    });
}

int32_t QL_SetPlayRate(QL_HDECODER handle, int32_t rate, int32_t flag)
{
    // The rate is checked for -4 to 4 before the handle is looked up. For example, 5 returns 0
    // without reaching any engine.
    if (!InRange(rate, -4, 4))
        return 0;
    // Unlike most playback calls, this one also reaches the stream engine, which is asked last.
    return Dispatch<F, M, S>(handle, [&](auto &e) { return e.SetPlayRate(rate, flag); });
}

int32_t QL_SetMulFileSpeed(QL_HDECODER handle, int32_t speed)
{
    if (!InRange(speed, -4, 4))
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.SetSpeed(speed); });
}

int32_t QL_GetPlayRate(QL_HDECODER handle, int32_t *rate, int32_t *flag)
{
    // Both out pointers are required, even though an engine might fill only one.
    if (!rate || !flag)
        return 0;
    return Dispatch<F, M>(handle, [&](auto &e) { return e.GetPlayRate(rate, flag); });
}

int32_t QL_SetPlayFrameInterval(QL_HDECODER handle, int32_t interval_ms, int32_t flag)
{
    // Intervals are limited to 2 to 20000 milliseconds.
    if (!InRange(interval_ms, 2, 20000))
        return 0;
    return Dispatch<F>(handle, [&](F &f) { return f.SetPlayFrameInterval(interval_ms, flag); });
}

int32_t QL_GetFileTimeRange(QL_HDECODER handle, PlayTime *start, PlayTime *end, int32_t *frame_rate)
{
    // frame_rate is passed on unchecked and may be null.
    if (!start || !end)
        return 0;
    return Dispatch<F, M>(handle, [&](auto &e) { return e.GetFileTimeRange(start, end, frame_rate); });
}

// The file engine takes no flag.
int32_t QL_SetFilePlayTimePos(QL_HDECODER handle, const PlayTime *time, int32_t flag)
{
    if (!time)
        return 0;
    // The engines take different arguments (the file engine gets the time only, the multi-file
    // engine also gets flag), so the handle is inspected directly. A file engine is asked first.
    return ql::WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (F *f = h.FileEngine())
            return f->SetFilePlayTimePos(*time);
        if (M *m = h.MulEngine())
            return m->SetFilePlayTimePos(*time, flag);
        return 0;
    });
}

int32_t QL_SetFilePlayPos(QL_HDECODER handle, int32_t seconds)
{
    // seconds is not range-checked here.
    return Dispatch<F, M>(handle, [&](auto &e) { return e.SetFilePlayPos(seconds); });
}

int32_t QL_SetFileFramePos(QL_HDECODER handle, int32_t frame)
{
    return Dispatch<F>(handle, [&](F &f) { return f.SetFileFramePos(frame); });
}

int32_t QL_FilePlayOneByOne(QL_HDECODER handle)
{
    return Dispatch<F, M>(handle, [&](auto &e) { return e.PlayOneByOne(); });
}

int32_t QL_FilePlayOneByOneBack(QL_HDECODER handle)
{
    return Dispatch<F, M>(handle, [&](auto &e) { return e.PlayOneByOneBack(); });
}

// F always 1
int32_t QL_SetFramePlayType(QL_HDECODER handle, int32_t play_type)
{
    return Dispatch<F, M>(handle, [&](auto &e) {
        const int32_t result = e.SetFramePlayType(play_type);
        // As with pause, a file engine's result is replaced by 1.
        return ql::IsFileEngine(e) ? 1 : result;
    });
}

// always 1
int32_t QL_SetPlayIFrame(QL_HDECODER handle, int32_t flag)
{
    return Dispatch<M>(handle, [&](M &m) {
        // The engine's own result is not used.
        m.SetPlayIFrame(flag);
        return 1;
    });
}

int32_t QL_CorrectJumpTimeEx(QL_HDECODER handle, const PlayTime *time, int32_t channel, int32_t /*ignored1*/,
                             int32_t /*ignored2*/)
{
    // Channels here run from 1 to 4, while other exports check from 0.
    if (!time || !InRange(channel, 1, 4))
        return 0;
    return Dispatch<M>(handle, [&](M &m) { return m.CorrectJumpTimeEx(*time, channel); });
}

// always 1
int32_t QL_PreFile(QL_HDECODER handle, int32_t a, int32_t b)
{
    return Dispatch<M>(handle, [&](M &m) {
        // a and b pass through unchecked, and the engine's result is dropped.
        m.PreFile(a, b);
        return 1;
    });
}

// always 1
int32_t QL_NextFile(QL_HDECODER handle, int32_t a, int32_t b)
{
    return Dispatch<M>(handle, [&](M &m) {
        m.NextFile(a, b);
        return 1;
    });
}

int32_t QL_SetFolderTime(QL_HDECODER handle, int32_t seconds)
{
    return Dispatch<M>(handle, [&](M &m) { return m.SetFolderTime(seconds); });
}

int32_t QL_GetChildCount(QL_HDECODER handle)
{
    return Dispatch<M>(handle, [&](M &m) { return m.GetChildCount(); });
}

// always 1
int32_t QL_SetbDecodeVideo(QL_HDECODER handle, int32_t flag)
{
    return Dispatch<M>(handle, [&](M &m) {
        m.SetbDecodeVideo(flag);
        return 1;
    });
}

int32_t QL_GetFileType(QL_HDECODER handle, int32_t *file_type, int32_t *sub_type)
{
    // Both out pointers must be non-null.
    if (!file_type || !sub_type)
        return 0;
    return Dispatch<F>(handle, [&](F &f) { return f.GetFileType(file_type, sub_type); });
}

int32_t QL_GetFileHeadInfo(QL_HDECODER handle, int32_t which)
{
    return Dispatch<F>(handle, [&](F &f) { return f.GetFileHeadInfo(which); });
}
