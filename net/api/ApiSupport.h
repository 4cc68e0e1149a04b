// Argument checks shared by the export files.
#ifndef QLN_API_APISUPPORT_H
#define QLN_API_APISUPPORT_H

#include <memory>

#include "WireLib.h"
#include "server/CDvsRegClientEx.h"
#include "server/WireContext.h"

namespace qln {

// The session behind a handle this library handed out, or null.
inline CDvsRegClientEx *Session(QLN_HDEVICE device)
{
    auto *session = reinterpret_cast<CDvsRegClientEx *>(device);
    return WireContext::Get().registry.Contains(session) ? session : nullptr;
}

inline bool ValidChannel(int32_t channel) { return channel >= 0 && channel < CDvsRegClientEx::kChannels; }

} // namespace qln

#endif
