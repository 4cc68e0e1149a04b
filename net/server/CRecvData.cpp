/*
 * A base receiver that logs and accepts every delivery, counts receive timeouts, and reports
 * progress to a posted window message and to a callback when set.
 */
#include "server/CRecvData.h"

#include "ql/platform.h"

namespace qln {

// Returns the full size, so every delivery counts as consumed.
size_t CRecvData::DataProcess(const uint8_t *, size_t size)
{
    ql_trace("CRecvData::DataProcess RecvBufferSize = %zu", size);
    return size;
}

void CRecvData::OnRecvTimeOut() { ql_trace("CRecvData::OnRecvTimeOut FailedCount = %d", ++m_failedCount); }

void CRecvData::OnDisConnect() { ql_trace("CRecvData::OnDisConnect"); }

void CRecvData::ReportProgress(uint32_t total, uint32_t present) const
{
    if (m_progress.window)
        ql_post_message(m_progress.window, m_progress.message, static_cast<intptr_t>(total),
                        static_cast<intptr_t>(present));
    if (m_progress.callback)
        m_progress.callback(m_progress.device, m_progress.user, total, present);
}

} // namespace qln
