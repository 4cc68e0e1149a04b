// The heartbeat walk and the status packets it hands on.
#include <cstddef>
#include <cstdint>

#include "protocol/Heartbeat.h"

// The fuzzer traps if a parsed status keeps a file name of kStatusNameCapacity characters or more,
// or if the walk claims to have consumed or handed on more bytes than it received.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t seen = 0;
    const size_t consumed = qln::WalkHeartbeat(
        data, size, [&](const uint8_t *, size_t n) { seen += n; },
        [&](const uint8_t *p, size_t n) {
            qln::StatusPacket s;
            if (qln::ParseStatus(p, n, s) && s.fileName.size() >= qln::kStatusNameCapacity)
                __builtin_trap();
            seen += n;
        });
    if (consumed > size || seen > size)
        __builtin_trap();
    return 0;
}
