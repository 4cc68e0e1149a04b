// Fuzzes QL_InputDataToDecodeBuffer of every decoder type. The first byte picks
// the type and kind; the rest is pushed in chunks whose sizes come from the data.
#include "QUOLAN_Decoder.h"

#include "ql/headless_window.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Decoders {
    ql::HeadlessWindow window{176, 144, true};
    QL_HDECODER handles[7] = {};
    Decoders()
    {
        const int kinds[7] = {0, 1, 5, 3, 9, 10, 12};
        for (int type = 1; type <= 6; ++type) {
            handles[type] = QL_OpenDecoder(type, kinds[type]);
            QL_StartDecode(handles[type], 0, window.handle(), 0, 0);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Decoders *decoders = new Decoders();
    if (size < 2)
        return 0;
    const int type = 1 + data[0] % 6;
    QL_HDECODER h = decoders->handles[type];
    size_t pos = 1;
    while (pos < size) {
        size_t chunk = 1 + (data[pos] % 64) * 16;
        ++pos;
        if (chunk > size - pos)
            chunk = size - pos;
        QL_InputDataToDecodeBuffer(h, data + pos, static_cast<uint32_t>(chunk));
        pos += chunk;
    }
    return 0;
}
