// The receiver a file link feeds, and the progress reporting it shares with
// its derived receivers.
//
// Threading: called under the session's download lock.
#ifndef QLN_SERVER_CRECVDATA_H
#define QLN_SERVER_CRECVDATA_H

#include <cstddef>
#include <cstdint>

#include "WireLib.h"

namespace qln {

struct ProgressTarget {
    QL_HWND window = nullptr;
    uint32_t message = 0;
    DownloadProgressCallback callback = nullptr;
    void *user = nullptr;
    QLN_HDEVICE device = nullptr;
};

class CRecvData {
public:
    virtual ~CRecvData() = default;
    // Takes every byte of one delivery; returns the bytes consumed.
    virtual size_t DataProcess(const uint8_t *data, size_t size);
    virtual void OnRecvTimeOut();
    virtual void OnDisConnect();

    void SetProgress(const ProgressTarget &target) { m_progress = target; }

protected:
    void ReportProgress(uint32_t total, uint32_t present) const;

    ProgressTarget m_progress;
    int m_failedCount = 0;
};

} // namespace qln

#endif
