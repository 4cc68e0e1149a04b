// The session's single download: appends the file link's data to the local
// file until the total size is present, reporting progress as it goes.
#ifndef QLN_SERVER_CRECVFILE_H
#define QLN_SERVER_CRECVFILE_H

#include <cstdio>
#include <string>

#include "server/CRecvData.h"

namespace qln {

class CRecvFile : public CRecvData {
public:
    CRecvFile() = default;
    ~CRecvFile() override;
    CRecvFile(const CRecvFile &) = delete;
    CRecvFile &operator=(const CRecvFile &) = delete;

    // Opens path for appending; QLN_E_INVALID_ARGUMENT or QLN_E_FILE_OPEN on failure.
    uint32_t Open(const std::string &path, uint32_t total);

    size_t DataProcess(const uint8_t *data, size_t size) override;
    void OnRecvTimeOut() override;
    void OnDisConnect() override;

    uint32_t Present() const { return m_present; }
    uint32_t Total() const { return m_total; }
    bool Finished() const { return m_finished; }

private:
    void Finish();

    std::string m_path;
    std::FILE *m_file = nullptr;
    uint32_t m_total = 0;
    uint32_t m_present = 0;
    bool m_firstPacket = true;
    size_t m_registrationLeft = 0;
    bool m_finished = false;
};

} // namespace qln

#endif
