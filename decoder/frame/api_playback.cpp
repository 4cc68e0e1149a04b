// Playback control exports shared by the file and multi-file engines.
// F = file engine, S = stream engine, M = multi-file engine; the comment on each
// export gives the order in which the engines are asked.
#include "frame/Dispatch.h"

using ql::InRange;
using ql::WithFile;
using ql::WithHandle;
using ql::WithMul;

// F
int32_t QL_FileStartPlay(QL_HDECODER handle, QL_HWND window)
{
    return WithFile(handle, [&](CAVFileProce &f) { return f.StartPlay(window); });
}

// F
int32_t QL_FileStartPlayEx(QL_HDECODER handle, QL_HWND window0, QL_HWND window1, QL_HWND window2, QL_HWND window3)
{
    // The four windows are packed in argument order, so window0 becomes the first entry of the
    // array StartPlayEx receives.
    const QL_HWND windows[4] = {window0, window1, window2, window3};
    return WithFile(handle, [&](CAVFileProce &f) { return f.StartPlayEx(windows); });
}

// F
int32_t QL_FileStopPlay(QL_HDECODER handle)
{
    return WithFile(handle, [&](CAVFileProce &f) { return f.StopPlay(); });
}

// F
int32_t QL_FileStopPlayEx(QL_HDECODER handle)
{
    return WithFile(handle, [&](CAVFileProce &f) { return f.StopPlayEx(); });
}

// M
int32_t QL_MulFileStartPlay(QL_HDECODER handle, const QL_HWND *windows, int32_t /*ignored*/)
{
    // Only the array pointer is checked here, before the handle is consulted; its entries are
    // passed on unchecked.
    if (!windows)
        return 0;
    return WithMul(handle, [&](CMulPlay &m) { return m.StartPlay(windows); });
}

// M
int32_t QL_MulFileStopPlay(QL_HDECODER handle)
{
    return WithMul(handle, [&](CMulPlay &m) { return m.StopPlay(); });
}

// F (always 1), else M
int32_t QL_PausePlay(QL_HDECODER handle, int32_t pause)
{
    // The file engine is tried first, so a handle holding one never reaches the multi-file branch;
    // a handle with neither engine gives 0.
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine()) {
            f->Pause(pause);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine())
            return m->Pause(pause);
        return 0;
    });
}

// F, else M, else S
int32_t QL_SetPlayRate(QL_HDECODER handle, int32_t rate, int32_t flag)
{
    // The range check comes before any handle lookup, so a rate of 5 gives 0 even on a valid
    // handle.
    if (!InRange(rate, -4, 4))
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->SetPlayRate(rate, flag);
        if (CMulPlay *m = h.MulEngine())
            return m->SetPlayRate(rate, flag);
        // This is the only export in this file that falls back to the stream engine.
        if (CAVDataProc *s = h.StreamEngine())
            return s->SetPlayRate(rate, flag);
        return 0;
    });
}

// M
int32_t QL_SetMulFileSpeed(QL_HDECODER handle, int32_t speed)
{
    if (!InRange(speed, -4, 4))
        return 0;
    return WithMul(handle, [&](CMulPlay &m) { return m.SetSpeed(speed); });
}

// F, else M
int32_t QL_GetPlayRate(QL_HDECODER handle, int32_t *rate, int32_t *flag)
{
    // Both output pointers must be non-null before either engine is asked, so neither engine sees
    // a null out pointer.
    if (!rate || !flag)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->GetPlayRate(rate, flag);
        if (CMulPlay *m = h.MulEngine())
            return m->GetPlayRate(rate, flag);
        return 0;
    });
}

// F
int32_t QL_SetPlayFrameInterval(QL_HDECODER handle, int32_t interval_ms, int32_t flag)
{
    // The interval is checked before the handle, so an interval of 1 or 20001 gives 0 without
    // reaching the file engine.
    if (!InRange(interval_ms, 2, 20000))
        return 0;
    return WithFile(handle, [&](CAVFileProce &f) { return f.SetPlayFrameInterval(interval_ms, flag); });
}

// F, else M
int32_t QL_GetFileTimeRange(QL_HDECODER handle, PlayTime *start, PlayTime *end, int32_t *frame_rate)
{
    // frame_rate is not checked and is passed on as given, so each engine receives it even when it
    // is null.
    if (!start || !end)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->GetFileTimeRange(start, end, frame_rate);
        if (CMulPlay *m = h.MulEngine())
            return m->GetFileTimeRange(start, end, frame_rate);
        return 0;
    });
}

// F (flag ignored), else M
int32_t QL_SetFilePlayTimePos(QL_HDECODER handle, const PlayTime *time, int32_t flag)
{
    // The pointer is checked once here, so both engines receive the dereferenced time by value or
    // reference and never a null.
    if (!time)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        // The file engine takes only the time, so the flag reaches the multi-file engine alone.
        if (CAVFileProce *f = h.FileEngine())
            return f->SetFilePlayTimePos(*time);
        if (CMulPlay *m = h.MulEngine())
            return m->SetFilePlayTimePos(*time, flag);
        return 0;
    });
}

// F, else M
int32_t QL_SetFilePlayPos(QL_HDECODER handle, int32_t seconds)
{
    // seconds is not range-checked here; each engine gets the value as given, including negative
    // values.
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->SetFilePlayPos(seconds);
        if (CMulPlay *m = h.MulEngine())
            return m->SetFilePlayPos(seconds);
        return 0;
    });
}

// F
int32_t QL_SetFileFramePos(QL_HDECODER handle, int32_t frame)
{
    // frame is passed through unchecked, so any bounds rule is left to the file engine.
    return WithFile(handle, [&](CAVFileProce &f) { return f.SetFileFramePos(frame); });
}

// F, else M
int32_t QL_FilePlayOneByOne(QL_HDECODER handle)
{
    // Same order as the other dual-engine exports: file engine first, then multi-file, else 0.
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->PlayOneByOne();
        if (CMulPlay *m = h.MulEngine())
            return m->PlayOneByOne();
        return 0;
    });
}

// F, else M
int32_t QL_FilePlayOneByOneBack(QL_HDECODER handle)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->PlayOneByOneBack();
        if (CMulPlay *m = h.MulEngine())
            return m->PlayOneByOneBack();
        return 0;
    });
}

// F (always 1), else M
int32_t QL_SetFramePlayType(QL_HDECODER handle, int32_t play_type)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine()) {
            // The file engine's call is made for its effect only; 1 is reported whatever it does.
            f->SetFramePlayType(play_type);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine())
            return m->SetFramePlayType(play_type);
        return 0;
    });
}

// M (always 1)
int32_t QL_SetPlayIFrame(QL_HDECODER handle, int32_t flag)
{
    return WithMul(handle, [&](CMulPlay &m) {
        // Any result of SetPlayIFrame is not used; the export reports 1 once the multi-file engine
        // is reached.
        m.SetPlayIFrame(flag);
        return 1;
    });
}

// M
int32_t QL_CorrectJumpTimeEx(QL_HDECODER handle, const PlayTime *time, int32_t channel, int32_t /*ignored1*/,
                             int32_t /*ignored2*/)
{
    // A null time or a channel outside 1 to 4 gives 0 before the handle is looked up; the two
    // trailing arguments are never read.
    if (!time || !InRange(channel, 1, 4))
        return 0;
    return WithMul(handle, [&](CMulPlay &m) { return m.CorrectJumpTimeEx(*time, channel); });
}

// M (always 1)
int32_t QL_PreFile(QL_HDECODER handle, int32_t a, int32_t b)
{
    return WithMul(handle, [&](CMulPlay &m) {
        // a and b are handed on unchanged; the export reports 1 regardless of what PreFile does.
        m.PreFile(a, b);
        return 1;
    });
}

// M (always 1)
int32_t QL_NextFile(QL_HDECODER handle, int32_t a, int32_t b)
{
    return WithMul(handle, [&](CMulPlay &m) {
        // Mirrors QL_PreFile: arguments passed unchanged and a fixed result of 1.
        m.NextFile(a, b);
        return 1;
    });
}

// M
int32_t QL_SetFolderTime(QL_HDECODER handle, int32_t seconds)
{
    // seconds is passed on unchecked; the multi-file engine's result is returned directly.
    return WithMul(handle, [&](CMulPlay &m) { return m.SetFolderTime(seconds); });
}

// M
int32_t QL_GetChildCount(QL_HDECODER handle)
{
    // The count itself is the return value, so a count of 0 cannot be told apart from failure by
    // the result alone.
    return WithMul(handle, [&](CMulPlay &m) { return m.GetChildCount(); });
}

// M (always 1)
int32_t QL_SetbDecodeVideo(QL_HDECODER handle, int32_t flag)
{
    return WithMul(handle, [&](CMulPlay &m) {
        // The flag reaches the multi-file engine as given; the export then reports 1.
        m.SetbDecodeVideo(flag);
        return 1;
    });
}

// F
int32_t QL_GetFileType(QL_HDECODER handle, int32_t *file_type, int32_t *sub_type)
{
    // Both output pointers are required before the file engine is asked.
    if (!file_type || !sub_type)
        return 0;
    return WithFile(handle, [&](CAVFileProce &f) { return f.GetFileType(file_type, sub_type); });
}

// F
int32_t QL_GetFileHeadInfo(QL_HDECODER handle, int32_t which)
{
    // which is not checked here; its meaning and range are left to the file engine.
    return WithFile(handle, [&](CAVFileProce &f) { return f.GetFileHeadInfo(which); });
}
