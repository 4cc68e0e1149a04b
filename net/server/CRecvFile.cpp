/*
 * Writes a download into a local file opened for appending. It skips the registration record that
 * opens the link's data, caps writing at the expected total, and closes the file once the total is
 * present, on a receive timeout, or on a disconnect. Progress is reported after each write. A
 * timeout or disconnect reports its error code in the present slot.
 */
#include "server/CRecvFile.h"

#include <algorithm>

#include "ql/platform.h"
#include "protocol/RegistrationRecord.h"

namespace qln {

namespace {
constexpr size_t kMaxPath = 512;
}

CRecvFile::~CRecvFile() { Finish(); }

uint32_t CRecvFile::Open(const std::string &path, uint32_t total)
{
    if (path.empty() || path.size() > kMaxPath)
        return QLN_E_INVALID_ARGUMENT;
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (!file)
        return QLN_E_FILE_OPEN;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    m_path = path;
    m_file = file;
    m_total = total;
    // An existing file's size becomes the present count: a 40000-byte partial file resumes at
    // 40000. The count is clamped to UINT32_MAX.
    m_present = size > 0 ? static_cast<uint32_t>(std::min<long>(size, UINT32_MAX)) : 0;
    m_registrationLeft = kRegistrationSize;
    return QLN_OK;
}

size_t CRecvFile::DataProcess(const uint8_t *data, size_t size)
{
    ql_trace("recv DownLoad Data %zu", size);
    const size_t consumed = size;
    // The link's registration record opens the first delivery.
    const size_t skip = std::min(size, m_registrationLeft);
    m_registrationLeft -= skip;
    data += skip;
    size -= skip;
    // A first delivery holding only the registration record finishes at once if the file is
    // already complete, such as when the total is 0.
    if (m_firstPacket && size == 0) {
        m_firstPacket = false;
        if (m_present >= m_total && !m_finished) {
            ReportProgress(m_total, m_total);
            Finish();
        }
        return consumed;
    }
    m_firstPacket = false;
    if (m_finished || !m_file || size == 0)
        return consumed;
    // Never past the total: a device that sends more is cut at the file's size.
    const size_t wanted = std::min<size_t>(size, m_total - std::min(m_present, m_total));
    if (wanted && std::fwrite(data, 1, wanted, m_file) != wanted)
        ql_trace("WireLib: writing the download failed");
    std::fflush(m_file);
    m_present = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_present} + wanted, m_total));
    ReportProgress(m_total, m_present);
    if (m_present >= m_total)
        Finish();
    return consumed;
}

void CRecvFile::OnRecvTimeOut()
{
    ql_trace("CRecvFile::OnRecvTimeOut FailedCount = %d", ++m_failedCount);
    if (!m_finished) {
        ReportProgress(m_total, QLN_E_TIMEOUT);
        Finish();
    }
}

void CRecvFile::OnDisConnect()
{
    ql_trace("CRecvData::OnDisConnect");
    if (!m_finished) {
        ReportProgress(m_total, QLN_E_LINK_CLOSED);
        Finish();
    }
}

void CRecvFile::Finish()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_finished = true;
}

} // namespace qln
