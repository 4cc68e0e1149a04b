// One device session: the device's links, its command exchange, and per
// channel the stream receiver, decoder handle and reconnect thread.
//
// Locks, in the order taken when several are needed:
//   m_modeLock -> Channel::lock -> m_commandLock -> m_sendLock
//   m_downloadLock -> m_linkLock
// m_linkLock, m_responseLock and m_infoLock are leaves: nothing is taken
// while holding them. No lock is held while a reconnect thread is waited for
// or an application callback runs.
#ifndef QLN_SERVER_CDVSREGCLIENTEX_H
#define QLN_SERVER_CDVSREGCLIENTEX_H

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WireLib.h"
#include "protocol/Commands.h"
#include "protocol/RegistrationRecord.h"
#include "ql/event.h"
#include "ql/thread.h"
#include "server/CRecvFile.h"
#include "server/StreamReceiver.h"

namespace qln {

class ConnectionServer;
class RegConnection;

enum SessionMode { kModeIdle = 0, kModePlayback = 1, kModeLive = 2, kModeDownload = 3 };

class CDvsRegClientEx {
public:
    static constexpr int kChannels = 4;

    CDvsRegClientEx(ConnectionServer &server, DeviceKind kind, std::string deviceId);
    ~CDvsRegClientEx();
    CDvsRegClientEx(const CDvsRegClientEx &) = delete;
    CDvsRegClientEx &operator=(const CDvsRegClientEx &) = delete;

    const std::string &Id() const { return m_id; }
    DeviceKind Kind() const { return m_kind; }
    std::string Address() const;      // the command link's peer
    std::string LocalAddress() const; // the PC as the device sees it
    bool HasCommandLink() const;
    int Mode() const { return m_mode.load(); }

    // Counted references of QLN_Open_DeviceEx / QLN_Close_DeviceEx.
    void AddRef() { ++m_refs; }
    void Release();

    // ---- link dispatch (network workers)
    bool Bind(const std::shared_ptr<RegConnection> &link);
    // registration: the link's first 96 bytes.
    size_t Deliver(RegConnection &link, const uint8_t *data, size_t size, bool registration);
    void Unbind(RegConnection &link);
    void MediaDataArrived(int channel);
    bool HasMediaLink(int channel) const;
    // The sweep found a closed media or file link of this session.
    void LinkSwept(uint8_t kind, int channel, int64_t silentMs);
    // The sweep closes a silent file link: the download times out.
    void FileLinkTimedOut();
    // Closes the command link (its heartbeat link went silent).
    void CloseCommandLink();

    // ---- commands (application threads)
    // Sends packet (header filled here) and waits for the response; up to
    // replyCapacity bytes of it are copied back into packet.
    uint32_t SendCommand(Packet &packet, size_t replyCapacity);
    uint32_t Search(const SearchCriteria &criteria);
    uint32_t FindNext(int count, RecordFileList &list);
    uint32_t Control(int type, const ControlParams &params);
    uint32_t StreamToOther(const std::string &address, uint16_t port, int channel, uint16_t streamParameter);
    uint32_t StopStreamToOther(int channel);

    // ---- streams
    // reuseDecoder: a restart keeps the channel's open decoder (reconnects).
    uint32_t StartLive(int channel, QL_HWND window, int option, bool alarmVariant, uint16_t streamParameter,
                       bool reuseDecoder = false);
    uint32_t StopLive(int channel, bool wait);
    uint32_t StartPlayback(const RecordFileEntry *entry, uint32_t offset, int channel, QL_HWND window, int option,
                           bool reuseDecoder = false);
    uint32_t StopPlayback(const RecordFileEntry *entry, int channel, bool wait);
    uint32_t StartDownload(const RecordFileEntry *entry, int channel, const std::string &path);
    uint32_t StopDownload(int channel, bool wait);
    uint32_t StartAlarm(int channel, QL_HWND window, int option);
    uint32_t StopAlarm(int channel, bool wait);
    uint32_t OpenSound(int channel);
    uint32_t CloseSound(int channel);
    uint32_t SetVolume(int channel, uint32_t volume);
    uint32_t SaveRealData(int channel, const std::string &path, int mode);
    uint32_t StopSaveRealData(int channel);
    void SetBinaryFlag(bool on) { m_binaryFlag = on; }
    bool BinaryFlag() const { return m_binaryFlag; }
    void SetDownloadMessage(QL_HWND window, uint32_t message);
    void SetDownloadCallback(void *user, DownloadProgressCallback callback);
    uint16_t DecoderListenPort() const { return m_decoderPort.load(); }
    uint16_t AlarmWord() const { return m_alarmWord.load(); }

    // Media chunks the channel's links delivered since the session was made.
    uint64_t ReceivedChunks(int channel) const { return m_channels[channel].chunks.load(); }

    // Stops every reconnect thread (the server stops listening).
    void StopReconnects();

private:
    struct Channel {
        std::recursive_mutex lock;
        std::unique_ptr<StreamReceiver> receiver; // guarded by lock
        QL_HDECODER decoder = nullptr;            // guarded by lock
        std::atomic<bool> userStarted{false};
        std::atomic<uint8_t> stoppedByUser{0};
        std::unique_ptr<ql::Thread> reconnect;    // guarded by m_reconnectLock
        ql::Event dataArrived{ql::Event::Reset::manual};
        ql::Event stop{ql::Event::Reset::manual};
        int64_t lastAttemptMs = 0;
        int attempts = 0;
        uint16_t streamParameter = kStreamParamLive;
        QL_HWND window = nullptr;
        int option = 0;
        RecordFileEntry entry{};                  // guarded by lock
        uint8_t linkKind = 0;                     // of the running stream, for reconnects
        std::atomic<uint64_t> chunks{0};          // media chunks taken from the channel's links
    };

    // link dispatch helpers
    bool BindMedia(const std::shared_ptr<RegConnection> &link);
    // True for the channel's media link or the file link now bound (not one replaced since).
    bool IsCurrentLink(const RegConnection &link) const;
    size_t DeliverCommand(const uint8_t *data, size_t size);
    size_t DeliverHeartbeat(RegConnection &link, const uint8_t *data, size_t size);
    void HandleStatus(const uint8_t *data, size_t size);
    void StoreResponse(const uint8_t *data, size_t size);
    void ReportState(bool online);
    std::shared_ptr<RegConnection> CommandLink() const;

    // stream helpers
    struct StreamStart {
        int channel = 0;
        QL_HWND window = nullptr;
        int option = 0;
        int mode = kModeLive;
        bool reuseDecoder = false;
        uint16_t streamParameter = kStreamParamLive;
        const RecordFileEntry *entry = nullptr;
        Packet request, stopCommand;
    };
    uint32_t StartStream(const StreamStart &start);
    uint32_t OpenChannelDecoder(int channel, QL_HWND window, int option);
    void CloseChannelDecoder(int channel);
    uint32_t WaitMediaLink(int channel);
    // Ends the channel's stream here; sends closeCommand when given.
    uint32_t CloseStream(int channel, const Packet *closeCommand);
    void ChooseCarrier(int closing);
    bool StopReconnect(int channel, bool wait);
    // The first steps of every stop: the channel is no longer user-started and its
    // reconnect thread is stopped; true when that thread ended by itself.
    bool BeginStop(int channel, bool wait);
    void ReturnToIdleIfUnused();
    uint32_t StopStream(int channel, bool wait, int mode, const Packet &stopCommand);
    void StartReconnect(int channel, uint8_t kind);
    void ReconnectLoop(int channel, uint8_t kind, const ql::Event &stop);
    uint32_t RetryStream(int channel, uint8_t kind, uint32_t playbackOffset);

    ConnectionServer &m_server;
    const DeviceKind m_kind;
    const std::string m_id;
    std::atomic<int> m_refs{0};

    mutable std::mutex m_infoLock;
    std::string m_address, m_localAddress;           // guarded by m_infoLock
    Registration m_registration;                     // guarded by m_infoLock
    bool m_registered = false;                       // guarded by m_infoLock

    mutable std::mutex m_linkLock;
    std::shared_ptr<RegConnection> m_commandLink;    // guarded by m_linkLock
    std::shared_ptr<RegConnection> m_heartbeatLink;  // guarded by m_linkLock
    std::array<std::shared_ptr<RegConnection>, kChannels> m_mediaLinks; // guarded by m_linkLock
    std::shared_ptr<RegConnection> m_fileLink;       // guarded by m_linkLock
    int m_carrier = -1;                              // guarded by m_linkLock
    bool m_waitingMedia = false;                     // guarded by m_linkLock
    int m_waitedChannel = -1;                        // guarded by m_linkLock

    std::recursive_mutex m_modeLock;
    std::atomic<int> m_mode{kModeIdle};
    std::mutex m_commandLock;
    std::mutex m_sendLock;

    mutable std::mutex m_responseLock;
    std::vector<uint8_t> m_response;                 // guarded by m_responseLock
    ql::Event m_responseArrived{ql::Event::Reset::manual};
    ql::Event m_mediaLinkArrived{ql::Event::Reset::manual};
    std::atomic<uint16_t> m_lastSequence{0};

    std::array<Channel, kChannels> m_channels;
    std::mutex m_reconnectLock;

    std::recursive_mutex m_downloadLock;
    std::unique_ptr<CRecvFile> m_download;           // guarded by m_downloadLock
    std::string m_downloadPath;                      // guarded by m_downloadLock
    std::string m_downloadName;                      // guarded by m_downloadLock
    ProgressTarget m_progress;                       // guarded by m_downloadLock
    ql::Event m_fileLinkArrived{ql::Event::Reset::manual};

    std::mutex m_searchLock;
    bool m_hasSearch = false;                        // guarded by m_searchLock
    SearchCriteria m_search{};                       // guarded by m_searchLock

    std::atomic<uint16_t> m_alarmWord{0};
    std::atomic<uint16_t> m_decoderPort{0};
    std::atomic<bool> m_binaryFlag{false};
    std::atomic<bool> m_soundOnStart{false};
};

} // namespace qln

#endif
