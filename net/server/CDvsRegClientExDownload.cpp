// Session: remote download into a local file.
#include <cstring>

#include "ql/platform.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"
#include "server/RegConnection.h"
#include "server/ServerSettings.h"

namespace qln {

namespace {
constexpr size_t kReplyCapacity = 500;
}

// Stores the window and message in m_progress so the next CRecvFile receives them, and pushes them
// to a running receiver at once so a download already under way reports to the new target.
void CDvsRegClientEx::SetDownloadMessage(QL_HWND window, uint32_t message)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    m_progress.window = window;
    m_progress.message = message;
    if (m_download)
        m_download->SetProgress(m_progress);
}

// Works like SetDownloadMessage, but for the callback and its user pointer, which ReportProgress
// calls alongside any posted message.
void CDvsRegClientEx::SetDownloadCallback(void *user, DownloadProgressCallback callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    m_progress.user = user;
    m_progress.callback = callback;
    if (m_download)
        m_download->SetProgress(m_progress);
}

// Resumes into an existing local file: its current size becomes the offset asked of the device. It
// sends the start command, then waits for the file link. A null entry reuses the channel's stored
// entry, which is how RetryStream restarts a download. On any failure the new receiver is dropped
// and the mode is left unchanged.
uint32_t CDvsRegClientEx::StartDownload(const RecordFileEntry *entry, int channel, const std::string &path)
{
    if (path.empty())
        return QLN_E_INVALID_ARGUMENT;
    Channel &ch = m_channels[channel];
    // Clears the flag that BeginStop and StopReconnects set, so the reconnect loop's condition can
    // pass again.
    ch.stop.reset();
    std::lock_guard<std::recursive_mutex> mode(m_modeLock);
    // Idle or downloading are accepted: a restart from ReconnectLoop arrives while the mode is
    // still kModeDownload.
    if (m_mode != kModeIdle && m_mode != kModeDownload)
        return QLN_E_BUSY;
    RecordFileEntry current;
    {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        if (entry)
            ch.entry = *entry;
        current = ch.entry;
    }
    // strnlen bounds the read to the fixed field, so a name filling the whole field without a
    // terminator is still read correctly.
    const std::string name(current.name, strnlen(current.name, sizeof current.name));
    uint32_t offset = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
        // Only an unfinished receiver blocks a new start; one ended by a timeout or disconnect is
        // replaced.
        if (m_download && !m_download->Finished())
            return QLN_E_DOWNLOAD_RUNNING;
        auto receiver = std::make_unique<CRecvFile>();
        const uint32_t opened = receiver->Open(path, current.size);
        if (opened != QLN_OK)
            return opened;
        receiver->SetProgress(m_progress);
        // For example, a local file already 40000 bytes long asks the device to send from offset
        // 40000.
        offset = receiver->Present();
        m_download = std::move(receiver);
        m_downloadPath = path;
        // Reset before the request goes out, so only a file link arriving for this request ends
        // the wait.
        m_fileLinkArrived.reset();
    }
    Packet request = EncodeStartFile(0, kMasterDownload, kSubStartDownload, LocalAddress(), m_server.Port(),
                                     static_cast<uint8_t>(channel), offset, name);
    uint32_t result = SendCommand(request, kReplyCapacity);
    if (result == QLN_OK) {
        // With timeoutMs 5000, the wait lasts up to 15000 ms.
        const int64_t waitMs = 3 * static_cast<int64_t>(m_server.Settings().timeoutMs);
        bool arrived = m_fileLinkArrived.wait(waitMs);
        {
            std::lock_guard<std::mutex> links(m_linkLock);
            // StopReconnect can set this event only to wake a thread, so the link itself must also
            // be present.
            arrived = arrived && m_fileLink != nullptr;
        }
        if (!arrived) {
            Packet stop = EncodeStopFile(0, kMasterDownload, kSubStopDownload, static_cast<uint8_t>(channel), name);
            SendCommand(stop, kReplyCapacity);
            result = QLN_E_LINK_TIMEOUT;
        }
    }
    // Declared before the lock guard, so the receiver (whose destructor closes the file) is
    // destroyed after m_downloadLock is released.
    std::unique_ptr<CRecvFile> dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
        if (result != QLN_OK) {
            dropped = std::move(m_download);
            return result;
        }
        m_downloadName = name;
    }
    m_mode = kModeDownload;
    ch.stoppedByUser = 0;
    ch.linkKind = kLinkFile;
    ch.userStarted = true;
    return QLN_OK;
}

// The stop command reaches the device only if the reconnect thread ended and a start had
// succeeded; m_downloadName is set only on success. Returns QLN_OK only when the device
// acknowledged the stop.
uint32_t CDvsRegClientEx::StopDownload(int channel, bool wait)
{
    const bool threadEnded = BeginStop(channel, wait);
    std::lock_guard<std::recursive_mutex> mode(m_modeLock);
    if (m_mode != kModeDownload)
        return QLN_E_BUSY;
    std::unique_ptr<CRecvFile> receiver;
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
        if (!m_download) {
            // A restart that failed left no download: the session is free again all the same.
            m_downloadName.clear();
            m_mode = kModeIdle;
            return QLN_E_NO_DOWNLOAD;
        }
        receiver = std::move(m_download);
        // Swapping leaves m_downloadName empty for the next start.
        name.swap(m_downloadName);
    }
    uint32_t closed = QLN_E_STOPPED_LOCALLY;
    if (threadEnded && !name.empty()) {
        Packet stop = EncodeStopFile(0, kMasterDownload, kSubStopDownload, static_cast<uint8_t>(channel), name);
        closed = SendCommand(stop, kReplyCapacity);
    }
    // Destroying the receiver closes the local file.
    receiver.reset();
    m_mode = kModeIdle;
    return closed == QLN_OK ? QLN_OK : QLN_E_STOPPED_LOCALLY;
}

} // namespace qln
