// Registration records: any bytes, any length.
#include <cstddef>
#include <cstdint>

#include "protocol/RegistrationRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qln::Registration reg;
    // A record accepted as Good must have at most 31 ID characters, the 32-byte field less one.
    if (qln::ParseRegistration(data, size, reg) == qln::ParseResult::Good && reg.deviceId.size() > 31)
        __builtin_trap();
    return 0;
}
