// A simulated recorder (T2), stream relay (CT2) or decoder device (DECODER):
// it connects to a listening PC, registers its command and heartbeat links,
// reports status, and answers the PC's commands from the recordings of its
// disk: live streams, record search pages, remote playback and downloads,
// each on a link of its own. Tests and the orx-devsim tool drive it.
//
// Threading: Start and Stop from the owner; the triggers and observers from
// any thread. Every thread is owned here and joined by Stop.
#ifndef ORX_DEVSIM_SIMDEVICE_H
#define ORX_DEVSIM_SIMDEVICE_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimDisk.h"
#include "Socket.h"
#include "protocol/Commands.h"
#include "protocol/RegistrationRecord.h"

namespace devsim {

struct SimOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    std::string localAddress;          // connect from this address (empty: any)
    qln::DeviceKind kind = qln::DeviceKind::Recorder;
    std::string id = "E0001";
    uint16_t devicePort = 9000;
    int channels = 4;
    std::string disk;                  // folder of recordings
    bool realtime = true;
    int heartbeatMs = 1000;
    uint8_t statusLetter = 'T';
    uint32_t statusValue = 0x54545454; // "TTTT": one letter per channel
    uint16_t decoderListenPort = 0;    // DECODER: reported with 'a' after registering
    uint32_t syntheticBitsPerSecond = 0; // > 0: live streams are generated chunks at this rate
    // misbehaviours
    int dropMediaAfterMs = 0;          // > 0: every live or playback link is lost after this long
    bool deleteOnPlayback = false;     // a file is deleted from the disk once its playback starts
    uint64_t cutDownloadsAfter = 0;    // > 0: every download's link is cut after this many bytes
};

class SimDevice {
public:
    explicit SimDevice(SimOptions options);
    ~SimDevice();
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    // Opens and registers the command and heartbeat links; false when the PC
    // cannot be reached.
    bool Start();
    void Stop();

    // ---- triggers
    bool SendStatus(uint8_t letter, uint32_t value, uint16_t alarmWord = 0, const std::string &name = {},
                    uint16_t decoderPort = 0, const std::vector<uint8_t> &sideData = {});
    bool SendAlarm(uint8_t letter, uint16_t channelWord) { return SendStatus(letter, m_options.statusValue, channelWord); }
    // Aborts a running live or playback link of the channel as a failing network would.
    void DropMediaLink(int channel);
    // Cuts the next download's file link after bytes of file data (once).
    void DropNextDownloadAfter(uint64_t bytes) { m_dropDownloadAfter = bytes; }
    // Answers the next command master/sub with this code instead of running it.
    void ForceAnswer(uint8_t master, uint8_t sub, uint32_t code);
    // Closes the command link (the device goes offline).
    void CloseCommandLink();
    SimDisk &Disk() { return m_disk; }

    // ---- observers
    std::vector<qln::Command> Commands() const;
    // Waits until a command master/sub arrived (also before the call).
    bool WaitCommand(uint8_t master, uint8_t sub, int timeoutMs, qln::Command *found = nullptr) const;
    size_t HeartbeatReplies() const { return m_replies.load(); }
    uint64_t StreamChunks(int channel) const;
    // Chunks sent on the channel's media links since Start, whole ones only.
    uint64_t SentChunks(int channel) const { return m_sent[channel & 3].load(); }
    // Ends every stream between two chunks and joins its thread; links close in order.
    void EndStreams() { ReapStreams(true); }
    int StreamsOpened() const { return m_streamsOpened.load(); }
    int RunningStreams() const;

private:
    struct Stream {
        int channel = 0;
        uint8_t linkKind = 0;
        std::atomic<bool> stop{false};
        std::atomic<bool> drop{false};
        std::atomic<bool> halt{false}; // stop or drop
        std::atomic<uint64_t> chunks{0};
        std::atomic<bool> done{false};
        std::thread thread;
    };

    void CommandLoop();
    void HeartbeatLoop();
    void Handle(const qln::Command &command, const std::vector<uint8_t> &packet);
    void Answer(const qln::Command &command, uint32_t code);
    void StartStream(const qln::Command &command, uint8_t linkKind, const DiskFile &file, int64_t startSecond);
    void StartDownload(const qln::Command &command, const DiskFile &file);
    void StopStream(int channel, uint8_t linkKind);
    void ReapStreams(bool all);
    std::string StreamKey(int channel, uint8_t linkKind) const;

    const SimOptions m_options;
    SimDisk m_disk;
    Socket m_command, m_heartbeat;
    std::mutex m_heartbeatLock; // serialises writes on m_heartbeat
    std::thread m_commandThread, m_heartbeatThread;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_replies{0};
    std::atomic<int> m_streamsOpened{0};
    std::atomic<uint64_t> m_dropDownloadAfter{0};
    std::atomic<uint64_t> m_sent[4] = {{0}, {0}, {0}, {0}};
    uint16_t m_sequence = 1;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<qln::Command> m_commands;                 // guarded by m_lock
    std::map<std::string, std::unique_ptr<Stream>> m_streams; // guarded by m_lock
    std::map<int, uint32_t> m_forced;                     // guarded by m_lock: master << 8 | sub -> code
    std::vector<DiskFile> m_searchResults;                // command thread only
    size_t m_searchNext = 0;                              // command thread only
};

} // namespace devsim

#endif
