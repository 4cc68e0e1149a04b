/*
 * Tells the codec of a key frame by its start codes and confirms it by decoding. The likelier
 * decoder is tried first and the other one next. The first decoder that makes a picture within
 * 4096 x 2304 writes the width, height and fourcc, so out changes only on success.
 */
#include "convert/KeyFramePicture.h"

#include "support/LibraryLock.h"
#include "video/decode/CH264.h"
#include "video/decode/Mpeg4Decoder.h"

namespace ql {

namespace {

constexpr int kMaxWidth = 4096;
constexpr int kMaxHeight = 2304;

// Offset of the byte after the next 00 00 01 at or after from, or size.
size_t NextStartCode(const uint8_t *d, size_t size, size_t from)
{
    // i + 3 < size needs a byte after the start code, so a start code ending the buffer counts as
    // none.
    for (size_t i = from; i + 3 < size; ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1)
            return i + 3;
    return size;
}

bool Fits(int w, int h) { return w > 0 && h > 0 && w <= kMaxWidth && h <= kMaxHeight; }

bool ProbeMpeg4(const uint8_t *data, size_t size, AviStatedVideo *out)
{
    Mpeg4Decoder decoder;
    if (!decoder.available() || !decoder.Open(data, size, Mpeg4Decoder::Output::Yv12) ||
        !Fits(decoder.width(), decoder.height()))
        return false;
    out->width = static_cast<uint32_t>(decoder.width());
    out->height = static_cast<uint32_t>(decoder.height());
    out->fourcc = kAviFourCcMpeg4;
    return true;
}

bool ProbeH264(const uint8_t *data, size_t size, AviStatedVideo *out)
{
    CH264 decoder(LibraryLock());
    if (!decoder.Create() || !decoder.DecodeFrame(data, size) || !Fits(decoder.width(), decoder.height()))
        return false;
    out->width = static_cast<uint32_t>(decoder.width());
    out->height = static_cast<uint32_t>(decoder.height());
    out->fourcc = kAviFourCcH264;
    return true;
}

} // namespace

bool LooksLikeMpeg4Part2(const uint8_t *data, size_t size)
{
    if (!data)
        return false;
    const size_t at = NextStartCode(data, size, 0);
    if (at >= size)
        return false;
    const uint8_t code = data[at];
    // For example, 00 00 01 B6 is taken as MPEG-4 at once, while 00 00 01 00 also needs a
    // following start code with a byte in 20-2F.
    if (code == 0xB0 || code == 0xB3 || code == 0xB5 || code == 0xB6)
        return true;
    // A visual object (00-1F) is followed by its object layer (20-2F); an H.264
    // NAL unit of those values by anything else.
    if (code <= 0x1F) {
        const size_t next = NextStartCode(data, size, at);
        return next < size && data[next] >= 0x20 && data[next] <= 0x2F;
    }
    return false;
}

bool HasH264SequenceParameterSet(const uint8_t *data, size_t size)
{
    if (!data)
        return false;
    for (size_t at = NextStartCode(data, size, 0); at < size; at = NextStartCode(data, size, at))
        if ((data[at] & 0x1F) == 7)
            return true;
    return false;
}

bool ProbeKeyFrame(const uint8_t *data, size_t size, AviStatedVideo *out)
{
    // A null buffer, an empty frame or a null output is refused before any decoder is made.
    if (!data || size == 0 || !out)
        return false;
    if (LooksLikeMpeg4Part2(data, size))
        return ProbeMpeg4(data, size, out) || ProbeH264(data, size, out);
    return ProbeH264(data, size, out) || ProbeMpeg4(data, size, out);
}

} // namespace ql
