/*
 * The process-wide context, made as a function-local singleton. Its constructor links the registry
 * to the server, and its destructor stops listening. One mutex guards the callback slot, the
 * start-up counter and the port range.
 */
#include "server/WireContext.h"

namespace qln {

WireContext &WireContext::Get()
{
    static WireContext context;
    return context;
}

WireContext::WireContext()
{
    registry.SetServer(&server);
}

WireContext::~WireContext() { server.StopListen(); }

BinaryCallbackSlot WireContext::BinaryCallback() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_binary;
}

void WireContext::SetBinaryCallback(void *user, BinaryFrameCallback callback)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_binary = BinaryCallbackSlot{user, callback};
}

uint32_t WireContext::StartUp()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_startups;
    return QLN_OK;
}

uint32_t WireContext::CleanUp()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The counter never goes below zero, so extra CleanUp calls still return QLN_OK.
    if (m_startups > 0)
        --m_startups;
    return QLN_OK;
}

uint32_t WireContext::SetPortRange(uint16_t first, uint16_t last)
{
    // Rejects a first port of 1000 or lower, a reversed range, or ends less than 200 apart:
    // 1001-1200 fails (difference 199), while 1001-1201 passes.
    if (first <= 1000 || last < first || last - first < 200)
        return QLN_E_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> guard(m_lock);
    m_portFirst = first;
    m_portLast = last;
    return QLN_OK;
}

} // namespace qln
