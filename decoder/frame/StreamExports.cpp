// Live stream exports: stream engine only.
#include "frame/Dispatch.h"

using namespace ql::engine;
using ql::Dispatch;
using ql::InRange;

int32_t QL_StartDecode(QL_HDECODER handle, int32_t channel, QL_HWND window, int32_t reserved, int32_t no_catch_up)
{
    // Only the stream engine serves this, and the channel is not checked here.
    return Dispatch<S>(handle, [&](S &s) { return s.StartDecode(channel, window, reserved, no_catch_up); });
}

int32_t QL_StopDecode(QL_HDECODER handle, int32_t channel)
{
    return Dispatch<S>(handle, [&](S &s) { return s.StopDecode(channel); });
}

int32_t QL_OpenStreamSound(QL_HDECODER handle, int32_t channel)
{
    return Dispatch<S>(handle, [&](S &s) { return s.OpenSound(channel); });
}

int32_t QL_CloseStreamSound(QL_HDECODER handle, int32_t channel)
{
    return Dispatch<S>(handle, [&](S &s) { return s.CloseSound(channel); });
}

int32_t QL_SetStreamVolume(QL_HDECODER handle, int32_t channel, uint32_t volume)
{
    // Volume accepts channels 0 to 16, wider than the 0 to 3 checked by the other per-channel
    // stream exports.
    if (!InRange(channel, 0, 16))
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.SetVolume(channel, volume); });
}

int32_t QL_InputDataToDecodeBuffer(QL_HDECODER handle, const uint8_t *data, uint32_t length)
{
    // Null data is allowed only with a length of 0, so an empty input still reaches the engine.
    if (!data && length != 0)
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.InputData(data, length); });
}

int32_t QL_InputFrameToDecodeBuffer(QL_HDECODER handle, uint32_t tag, const uint8_t *frame, uint32_t length)
{
    // As with raw data, a null frame is accepted only when its length is 0.
    if (!frame && length != 0)
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.InputFrame(tag, frame, length); });
}

int32_t QL_VOD_GetBufferFrameNum(QL_HDECODER handle)
{
    return Dispatch<S>(handle, [&](S &s) { return s.GetBufferFrameNum(); });
}

int32_t QL_SetVodPlayRate(QL_HDECODER handle, int32_t rate)
{
    return Dispatch<S>(handle, [&](S &s) { return s.SetVodPlayRate(rate); });
}

int32_t QL_SetDecoderDeviceInfo(QL_HDECODER handle, const char *name, int32_t value_a, int32_t value_b)
{
    if (!name)
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.SetDeviceInfo(name, value_a, value_b); });
}

int32_t QL_SetStreamMode(QL_HDECODER handle, int32_t mode)
{
    // Only modes 0 and 1 are forwarded.
    if (!InRange(mode, 0, 1))
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.SetStreamMode(mode); });
}

// 0 in every case.
int32_t QL_SetStreamBufferLen(QL_HDECODER handle, int32_t length)
{
    // A length outside 51200 to 102400000 is dropped silently, and the engine's own answer is
    // discarded, so the caller cannot tell the two cases apart.
    if (InRange(length, 51200, 102400000))
        Dispatch<S>(handle, [&](S &s) { return s.SetStreamBufferLen(length); });
    return 0;
}

int32_t QL_GetSourceBufferRemain(QL_HDECODER handle)
{
    return Dispatch<S>(handle, [&](S &s) { return s.GetSourceBufferRemain(); });
}

int32_t QL_ResetSourceBufFlag(QL_HDECODER handle)
{
    return Dispatch<S>(handle, [&](S &s) { return s.ResetSourceBufFlag(); });
}

int32_t QL_ResetSourceBuffer(QL_HDECODER handle)
{
    return Dispatch<S>(handle, [&](S &s) { return s.ResetSourceBuffer(); });
}

int32_t QL_SetSourceBufCallBack(QL_HDECODER handle, int32_t threshold, SourceBufferCallback callback, void *user1,
                                void *user2)
{
    // The threshold and both user values reach the engine unchecked.
    return Dispatch<S>(handle, [&](S &s) { return s.SetSourceBufCallBack(threshold, callback, user1, user2); });
}

int32_t QL_SetH246DecoderType(QL_HDECODER handle, int32_t channel, int32_t type)
{
    // The channel is limited to 0 to 3, and the type is passed on as given.
    if (!InRange(channel, 0, 3))
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.SetH264DecoderType(channel, type); });
}

int32_t QL_GetExceptionCount(QL_HDECODER handle, int32_t channel, int32_t *count)
{
    // The count pointer is required, since the engine writes its result through it.
    if (!InRange(channel, 0, 3) || !count)
        return 0;
    return Dispatch<S>(handle, [&](S &s) { return s.GetExceptionCount(channel, count); });
}

// Only on handles without a file engine.
int32_t QL_DrawBMPInfo(QL_HDECODER handle, int32_t channel, const BmpInfoEntry *entries, int32_t count)
{
    // Up to 16 entries are accepted, and entries may be null only when count is 0.
    if (!InRange(channel, 0, 3) || !InRange(count, 0, 16) || (!entries && count > 0))
        return 0;
    return ql::WithHandle(handle, [&](CDecoderHanlde &h) -> int32_t {
        // A handle with a file engine is refused even if it also has a stream engine.
        if (h.FileEngine() || !h.StreamEngine())
            return 0;
        return h.StreamEngine()->DrawBMPInfo(channel, entries, count);
    });
}
