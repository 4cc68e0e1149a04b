// Command responses and record lists (the PC side) and commands (the device side).
#include <cstddef>
#include <cstdint>

#include "protocol/Commands.h"
#include "protocol/Responses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qln::ResponseCode(data, size);
    for (const auto &r : qln::ParseRecordList(data, size))
        if (r.name.size() > 99)
            __builtin_trap();
    qln::Command command;
    qln::ParseCommand(data, size, command);
    return 0;
}
