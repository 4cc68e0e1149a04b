// Sound, picture, text and capture exports on decoder handles.
// F = file engine, S = stream engine, M = multi-file engine; the comment on each
// export gives the order in which the engines are asked.
#include "frame/Dispatch.h"

#include <cstring>

using ql::InRange;
using ql::WithFile;
using ql::WithHandle;
using ql::WithHandleVoid;
using ql::WithMul;

namespace {

// Characters of an on-screen glyph text: a GB2312 pair counts as one.
size_t GlyphTextLength(const char *text)
{
    size_t count = 0;
    // When a byte and the one after it are both 0xA1 or above, the pair counts as one character;
    // any other byte counts alone. A lead byte followed by the terminator advances by one only, so
    // the loop never steps past the end. For example, "ab" followed by one pair gives 3.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++count)
        p += (p[0] >= 0xA1 && p[1] >= 0xA1) ? 2 : 1;
    return count;
}

} // namespace

// F
int32_t QL_OpenFileSound(QL_HDECODER handle)
{
    // Only a handle with a file engine is served.
    return WithFile(handle, [&](CAVFileProce &f) { return f.OpenSound(); });
}

// F
int32_t QL_CloseFileSound(QL_HDECODER handle)
{
    return WithFile(handle, [&](CAVFileProce &f) { return f.CloseSound(); });
}

// F
int32_t QL_SetFileVolume(QL_HDECODER handle, int32_t volume)
{
    return WithFile(handle, [&](CAVFileProce &f) { return f.SetVolume(volume); });
}

// F, else M
int32_t QL_OpenFileSoundEx(QL_HDECODER handle, int32_t channel)
{
    // A file engine is preferred over a multi-file engine; with neither, the result is 0.
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->OpenSoundEx(channel);
        if (CMulPlay *m = h.MulEngine())
            return m->OpenSoundEx(channel);
        return 0;
    });
}

// F, else M
int32_t QL_CloseFileSoundEx(QL_HDECODER handle, int32_t channel)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->CloseSoundEx(channel);
        if (CMulPlay *m = h.MulEngine())
            return m->CloseSoundEx(channel);
        return 0;
    });
}

// F, else M
int32_t QL_SetFileVolumeEx(QL_HDECODER handle, int32_t channel, int32_t volume)
{
    // The volume is checked for 0 to 65535 before the handle is looked up.
    if (!InRange(volume, 0, 65535))
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->SetVolumeEx(channel, volume);
        if (CMulPlay *m = h.MulEngine())
            return m->SetVolumeEx(channel, volume);
        return 0;
    });
}

// F (always 1), else M (always 1)
int32_t QL_PauseLocalSound(QL_HDECODER handle, int32_t pause)
{
    // Both engines' results are ignored. The call returns 1 when either engine exists and 0 when
    // neither does.
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine()) {
            f->PauseLocalSound(pause);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine()) {
            m->PauseLocalSound(pause);
            return 1;
        }
        return 0;
    });
}

// M
int32_t QL_SetEQValue(QL_HDECODER handle, float gain_db, int32_t band)
{
    // The band is checked for 0 to 32 before the call reaches the multi-file engine.
    if (!InRange(band, 0, 32))
        return 0;
    return WithMul(handle, [&](CMulPlay &m) { return m.SetEQValue(gain_db, band); });
}

// M
int32_t QL_GetEQLevelMeter(QL_HDECODER handle, float *levels, int32_t count, int32_t player, int32_t channel)
{
    // Levels may be null only when count is 0; count is limited to 0 to 31 and the player to 0 to
    // 3.
    if (!InRange(count, 0, 31) || !InRange(player, 0, 3) || (!levels && count > 0))
        return 0;
    return WithMul(handle, [&](CMulPlay &m) { return m.GetEQLevelMeter(levels, count, player, channel); });
}

// S, else F
int32_t QL_GetVideoSize(QL_HDECODER handle, int32_t *width, int32_t *height, int32_t channel)
{
    if (!width || !height)
        return 0;
    // The stream engine is asked first here, not the file engine.
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVDataProc *s = h.StreamEngine())
            return s->GetVideoSize(width, height, channel);
        if (CAVFileProce *f = h.FileEngine())
            return f->GetVideoSize(width, height, channel);
        return 0;
    });
}

// S, else F, else M (1 if none)
int32_t QL_SetDrawWindowMode(QL_HDECODER handle, int32_t mode)
{
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVDataProc *s = h.StreamEngine())
            return s->SetDrawWindowMode(mode);
        if (CAVFileProce *f = h.FileEngine())
            return f->SetDrawWindowMode(mode);
        if (CMulPlay *m = h.MulEngine())
            return m->SetDrawWindowMode(mode);
        // A live handle with no engine still returns 1.
        return 1;
    });
}

// M; 1 for every live handle
int32_t QL_SetPicUpturn(QL_HDECODER handle, int32_t channel, int32_t mirror)
{
    // The channel is checked even though a handle without a multi-file engine gets 1 without doing
    // anything.
    if (!InRange(channel, 0, 3))
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CMulPlay *m = h.MulEngine())
            m->SetPicUpturn(channel, mirror);
        return 1;
    });
}

// F (always 1), else M; a skip threshold above 4 is taken as 0
int32_t QL_SetDecoderParameter(QL_HDECODER handle, const DecoderParameterBlock *block)
{
    if (!block)
        return 0;
    // The block is copied so that the correction never changes the caller's data; a threshold of 7
    // is sent as 0, while 3 is kept.
    DecoderParameterBlock checked = *block;
    if (checked.SkipFrameThreshold > 4)
        checked.SkipFrameThreshold = 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine()) {
            // The file engine's answer is not used, and 1 is returned.
            f->SetDecoderParameter(checked);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine())
            return m->SetDecoderParameter(checked);
        return 0;
    });
}

// S, else F, else M
void QL_SetFrameCallBack(QL_HDECODER handle, void *user, FrameInfoCallback callback)
{
    // Only the first engine present gets the callback; the others are left as they were.
    WithHandleVoid(handle, [&](CDecoderHanlde &h) {
        if (CAVDataProc *s = h.StreamEngine())
            s->SetFrameCallBack(user, callback);
        else if (CAVFileProce *f = h.FileEngine())
            f->SetFrameCallBack(user, callback);
        else if (CMulPlay *m = h.MulEngine())
            m->SetFrameCallBack(user, callback);
    });
}

// S, else F, else M
void QL_SetDrawCallBack(QL_HDECODER handle, int32_t index, DrawCallback callback, void *user)
{
    WithHandleVoid(handle, [&](CDecoderHanlde &h) {
        if (CAVDataProc *s = h.StreamEngine())
            s->SetDrawCallBack(index, callback, user);
        else if (CAVFileProce *f = h.FileEngine())
            f->SetDrawCallBack(index, callback, user);
        else if (CMulPlay *m = h.MulEngine())
            m->SetDrawCallBack(index, callback, user);
    });
}

// M, else F, else S
void QL_SetBFrameCallBack(QL_HDECODER handle, void *user, BinaryFrameCallback callback)
{
    // Here the multi-file engine is asked first, the reverse of the frame and draw callbacks.
    WithHandleVoid(handle, [&](CDecoderHanlde &h) {
        if (CMulPlay *m = h.MulEngine())
            m->SetBFrameCallBack(user, callback);
        else if (CAVFileProce *f = h.FileEngine())
            f->SetBFrameCallBack(user, callback);
        else if (CAVDataProc *s = h.StreamEngine())
            s->SetBFrameCallBack(user, callback);
    });
}

// F, else S. Text and colour are checked only when enabling.
int32_t QL_SetOsd(QL_HDECODER handle, int32_t line, const char *text, int32_t position, int32_t colour,
                  int32_t enable)
{
    // The line is checked even when disabling.
    if (!InRange(line, 0, 16))
        return 0;
    // Length is counted in glyphs, so 16 double-byte pairs (32 bytes) pass. When disabling, text
    // may be null and the colour is not checked.
    if (enable && (!text || GlyphTextLength(text) > 16 || !InRange(colour, 0, 255)))
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVFileProce *f = h.FileEngine())
            return f->SetOsd(line, text, position, colour, enable);
        if (CAVDataProc *s = h.StreamEngine())
            return s->SetOsd(line, text, position, colour, enable);
        return 0;
    });
}

// S (when it has a display), else F (always 1), else M
int32_t QL_SetOSDString(QL_HDECODER handle, const char *text)
{
    // The text must be shorter than 1024 bytes.
    if (!text || std::strlen(text) >= 1024)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        if (CAVDataProc *s = h.StreamEngine()) {
            // When the stream engine refuses, the call falls through to the file engine and then
            // the multi-file engine instead of failing.
            if (s->SetOSDString(text))
                return 1;
        }
        if (CAVFileProce *f = h.FileEngine()) {
            f->SetOSDString(text);
            return 1;
        }
        if (CMulPlay *m = h.MulEngine())
            return m->SetOSDString(text);
        return 0;
    });
}

// S, else F, else M
int32_t QL_CaptureVideoImage(QL_HDECODER handle, int32_t channel, uint8_t *buffer, int32_t *size, int32_t *width,
                             int32_t *height, int32_t flip)
{
    if (!buffer || !size || !width || !height)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        // Whichever engine answers first fills the buffer, size and dimensions.
        if (CAVDataProc *s = h.StreamEngine())
            return s->CaptureVideoImage(channel, buffer, size, width, height, flip);
        if (CAVFileProce *f = h.FileEngine())
            return f->CaptureVideoImage(channel, buffer, size, width, height, flip);
        if (CMulPlay *m = h.MulEngine())
            return m->CaptureVideoImage(channel, buffer, size, width, height, flip);
        return 0;
    });
}

// Only without a file engine: M (1 when it took the request), else S
int32_t QL_CaptureImage(QL_HDECODER handle, int32_t channel, const char *path, int32_t quality, int32_t channel_mask,
                        int32_t extra)
{
    if (!path)
        return 0;
    return WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        // A file engine blocks the call even when the handle also has a multi-file engine.
        if (h.FileEngine())
            return 0;
        if (CMulPlay *m = h.MulEngine())
            return m->CaptureImage(channel, path, quality, channel_mask, extra) ? 1 : 0;
        if (CAVDataProc *s = h.StreamEngine())
            return s->CaptureImage(channel, path, quality, channel_mask, extra);
        return 0;
    });
}
