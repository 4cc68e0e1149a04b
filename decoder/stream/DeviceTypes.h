// The device families a stream engine accepts: decoder type and device kind.
#pragma once

#include <cstdint>

namespace ql {

// Type 1 with kind 1 or 2; type 2 with 5, 6 or 7; type 3 with 3 or 4; types 4 and 6
// with any kind; type 5 with 10 or 12. Every other type is refused.
inline bool IsAcceptedDevice(int32_t type, int32_t kind)
{
    switch (type) {
    case 1: return kind == 1 || kind == 2;
    case 2: return kind >= 5 && kind <= 7;
    case 3: return kind == 3 || kind == 4;
    case 4:
    case 6: return true;
    case 5: return kind == 10 || kind == 12;
    default: return false;
    }
}

} // namespace ql
