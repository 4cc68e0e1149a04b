/*
 * Holds the libavcodec steps both decoders share: opening a single-threaded low-delay context,
 * sending a zero-padded copy of an access unit, and viewing a decoded frame's planes. The first
 * open also installs a log callback.
 */
#include "video/decode/CodecSupport.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "ql/platform.h"

namespace ql {

namespace {

// Damaged pictures are routine in recorders' files: libavcodec's complaints about
// them go where the library's own messages go (nowhere unless tracing), not to
// the application's standard error.
void TraceCodecMessage(void *object, int level, const char *format, va_list arguments)
{
    // Higher AV_LOG levels are less severe, so only warnings and worse reach the trace, and
    // nothing does while tracing is off.
    if (level > AV_LOG_WARNING || !ql_trace_enabled())
        return;
    char line[512];
    int printPrefix = 1;
    // Longer messages are cut to the 512-byte line; printPrefix asks for the object's context
    // prefix.
    av_log_format_line(object, level, format, arguments, line, sizeof line, &printPrefix);
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = '\0';
    ql_trace("libavcodec: %s", line);
}

} // namespace

AVCodecContext *OpenLowDelayContext(const AVCodec *codec)
{
    static std::once_flag traceOnce;
    // call_once installs the process-wide callback exactly once, even when decoders open on
    // several threads.
    std::call_once(traceOnce, [] { av_log_set_callback(&TraceCodecMessage); });
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return nullptr;
    // One thread avoids frame threading, where output trails input by several packets.
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

bool SendPadded(AVCodecContext *context, AVPacket *packet, std::vector<uint8_t> &input, const uint8_t *data,
                size_t length)
{
    // Keeps length plus padding within the int packet size.
    if (length > static_cast<size_t>(INT_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        return false;
    if (input.size() < length + AV_INPUT_BUFFER_PADDING_SIZE)
        input.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(input.data(), data, length);
    std::memset(input.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_packet_unref(packet);
    packet->data = input.data();
    packet->size = static_cast<int>(length);
    return avcodec_send_packet(context, packet) >= 0;
}

PlanarPicture PlanarOf(const AVFrame &frame)
{
    PlanarPicture p;
    p.y = frame.data[0];
    p.u = frame.data[1];
    p.v = frame.data[2];
    p.strideY = frame.linesize[0];
    p.strideUV = frame.linesize[1];
    p.width = frame.width;
    p.height = frame.height;
    return p;
}

}  // namespace ql
