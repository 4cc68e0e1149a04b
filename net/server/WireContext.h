// The process-wide objects of the library, in one place: settings, device
// registry, connection server, the start-up counter and the binary-frame
// callback. Created on first use, destroyed when the library unloads.
#ifndef QLN_SERVER_WIRECONTEXT_H
#define QLN_SERVER_WIRECONTEXT_H

#include <mutex>

#include "WireLib.h"
#include "server/ConnectionServer.h"
#include "server/DeviceRegistry.h"
#include "server/ServerSettings.h"

namespace qln {

struct BinaryCallbackSlot {
    void *user = nullptr;
    BinaryFrameCallback callback = nullptr;
};

class WireContext {
public:
    static WireContext &Get();

    ServerSettings settings;
    DeviceRegistry registry;
    ConnectionServer server{registry, settings};

    BinaryCallbackSlot BinaryCallback() const;
    void SetBinaryCallback(void *user, BinaryFrameCallback callback);

    // QLN_StartUp / QLN_CleanUp counter.
    uint32_t StartUp();
    uint32_t CleanUp();
    uint32_t SetPortRange(uint16_t first, uint16_t last);

private:
    WireContext();
    ~WireContext();

    mutable std::mutex m_lock;
    BinaryCallbackSlot m_binary; // guarded by m_lock
    int m_startups = 0;          // guarded by m_lock
    uint16_t m_portFirst = 0, m_portLast = 0; // guarded by m_lock
};

} // namespace qln

#endif
