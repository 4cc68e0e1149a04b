// Session: restoring a stream whose media or file link dropped.
#include <cstdio>
#include <cstring>

#include "ql/platform.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"
#include "server/ServerSettings.h"

namespace qln {

namespace {
constexpr int64_t kAttemptIntervalMs = 10000;
constexpr int64_t kLoopWaitMs = 1000;
} // namespace

// Called for a swept media or file link. A stoppedByUser value of 1, set by BeginStop, is consumed
// here, so a link closed by the user's stop does not start a reconnect. A reconnect starts only
// when no other link of that kind is up, the user had started the stream, and the link was silent
// longer than three timeouts.
void CDvsRegClientEx::LinkSwept(uint8_t kind, int channel, int64_t silentMs)
{
    if (channel < 0 || channel >= kChannels)
        return;
    Channel &ch = m_channels[channel];
    if (ch.stoppedByUser == 1) {
        ch.stoppedByUser = 0;
        return;
    }
    ql_trace("---开启重连--- 1： 设备ID：%s, 通道：%d", m_id.c_str(), channel);
    const int64_t silenceLimitMs = 3 * static_cast<int64_t>(m_server.Settings().timeoutMs);
    // File links are checked by the session's single m_fileLink under m_linkLock; media links are
    // checked per channel.
    const bool otherLink = IsFileLink(kind) ? [this] {
        std::lock_guard<std::mutex> links(m_linkLock);
        return m_fileLink != nullptr;
    }()
                                            : HasMediaLink(channel);
    if (!otherLink && ch.userStarted && silentMs > silenceLimitMs) {
        // Every file kind collapses to kLinkFile, so RetryStream takes its download branch.
        StartReconnect(channel, IsFileLink(kind) ? static_cast<uint8_t>(kLinkFile) : kind);
        ql_trace("---开启重连--- 2： 设备ID：%s, 通道：%d", m_id.c_str(), channel);
    } else {
        ql_trace("---开启重连--- pass： 设备ID：%s, 通道：%d", m_id.c_str(), channel);
    }
}

// At most one reconnect thread runs per channel; while it is running, further calls return.
// snprintf truncates the thread name to fit the 16-byte buffer.
void CDvsRegClientEx::StartReconnect(int channel, uint8_t kind)
{
    std::lock_guard<std::mutex> guard(m_reconnectLock);
    std::unique_ptr<ql::Thread> &thread = m_channels[channel].reconnect;
    if (thread && thread->running())
        return;
    thread = std::make_unique<ql::Thread>();
    char name[16];
    std::snprintf(name, sizeof name, "qln-reconn-%d", channel);
    thread->start(name, [this, channel, kind](const ql::Event &stop) { ReconnectLoop(channel, kind, stop); });
}

void CDvsRegClientEx::StopReconnects()
{
    for (int c = 0; c < kChannels; ++c) {
        // Set before StopReconnect so the loop exits at its next check even if the thread stop has
        // to wait.
        m_channels[c].stop.set();
        StopReconnect(c, true);
    }
}

// Wakes each second but retries at most every kAttemptIntervalMs. It ends on a thread stop, a
// channel stop, the server no longer listening, a file gone on the device, or a confirmed restart.
void CDvsRegClientEx::ReconnectLoop(int channel, uint8_t kind, const ql::Event &stop)
{
    Channel &ch = m_channels[channel];
    uint32_t playbackOffset = 0;
    if (kind == kLinkPlayback) {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        if (ch.receiver)
            playbackOffset = static_cast<uint32_t>(ch.receiver->ReceivedBytes() / 1000);
    }
    const int64_t timeoutMs = m_server.Settings().timeoutMs;
    while (!stop.wait(kLoopWaitMs) && !ch.stop.is_set() && m_server.Listening()) {
        ql_trace("---开启重连--- 3： 设备ID：%s, 通道：%d", m_id.c_str(), channel);
        const int64_t now = ql_tick_ms64();
        // A zero lastAttemptMs lets the first attempt run at once. For example, after an attempt
        // at 20000, the tick at 21000 is skipped and the one at 30000 retries.
        if (ch.lastAttemptMs != 0 && now - ch.lastAttemptMs < kAttemptIntervalMs)
            continue;
        ch.lastAttemptMs = now;
        ++ch.attempts;
        // Reset before the retry, so only data after the restart counts as arrival.
        ch.dataArrived.reset();
        const uint32_t result = RetryStream(channel, kind, playbackOffset);
        if (result == QLN_DEV_FILE_GONE && kind != kLinkLive) {
            RecordFileEntry entry;
            {
                std::lock_guard<std::recursive_mutex> guard(ch.lock);
                entry = ch.entry;
            }
            m_server.CallListen(m_id, Address(), QLN_EVENT_FILE_GONE, &entry);
            // The file is gone on the device: nothing is left to restore.
            break;
        }
        if (result != QLN_OK) {
            ql_trace("重新连接失败, 通道：%d 次数：%d,  Error is: %x", channel, ch.attempts, result);
            ql_trace("---开启重连--- fail： 设备ID：%s, 通道：%d", m_id.c_str(), channel);
            continue;
        }
        ql_trace("重新连接成功, 通道：%d 次数：%d", channel, ch.attempts);
        // A download counts as restored once StartDownload succeeded, since that already waited
        // for the file link. Live and playback must also see data within timeoutMs, or the loop
        // retries.
        if (kind == kLinkFile || ch.dataArrived.wait(timeoutMs)) {
            ch.attempts = 0;
            ch.stoppedByUser = 0;
            ql_trace("---开启重连--- succeed： 设备ID：%s, 通道：%d", m_id.c_str(), channel);
            break;
        }
    }
}

// Live restarts with the alarm variant and keeps the channel's decoder. Playback passes a null
// entry, so the channel's stored entry is replayed. Any other kind restarts the download into the
// stored path.
uint32_t CDvsRegClientEx::RetryStream(int channel, uint8_t kind, uint32_t playbackOffset)
{
    Channel &ch = m_channels[channel];
    switch (kind) {
    case kLinkLive:
        return StartLive(channel, ch.window, ch.option, true, kStreamParamAlarm, true);
    case kLinkPlayback:
        ql_trace("◎　◎　◎　◎　◎　◎　◎　◎　◎　◎　重连远程回放，offset：%u", playbackOffset);
        return StartPlayback(nullptr, playbackOffset, channel, ch.window, ch.option, true);
    default: {
        std::string path;
        {
            std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
            path = m_downloadPath;
        }
        ql_trace("＃　＃　＃　＃　＃　＃　＃　＃　＃　＃　重连远程下载，offset：%ld",
                 [&path] {
                     std::FILE *f = std::fopen(path.c_str(), "rb");
                     long size = 0;
                     if (f) {
                         std::fseek(f, 0, SEEK_END);
                         size = std::ftell(f);
                         std::fclose(f);
                     }
                     return size;
                 }());
        return StartDownload(nullptr, channel, path);
    }
    }
}

} // namespace qln
