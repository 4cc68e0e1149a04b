// The media splitter, fed in pieces whose sizes the input itself gives.
#include <cstddef>
#include <cstdint>

#include "protocol/MediaSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qln::MediaSplitter splitter(4096);
    size_t at = 0;
    uint64_t sum = 0;
    while (at < size) {
        // Each piece is 1 + (leading byte mod 251), so 1 to 251 bytes, cut short at the end of the
        // input. For example, a leading byte of 0x00 gives a 1-byte piece.
        const size_t piece = 1 + data[at] % 251;
        const size_t n = piece < size - at ? piece : size - at;
        splitter.Push(data + at, n, [&](const qln::MediaChunk &c) {
            for (size_t i = 0; i < c.payloadSize; ++i)
                sum += c.payload[i];
        });
        if (splitter.Buffered() > 4096)
            __builtin_trap();
        at += n;
    }
    // The volatile store keeps the payload sum, so every delivered payload byte really gets read.
    volatile uint64_t sink = sum;
    (void)sink;
    return 0;
}
