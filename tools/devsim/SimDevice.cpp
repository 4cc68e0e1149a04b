/*
 * Simulates a device that dials the PC on two links, a command link and a heartbeat link, and
 * registers each with its own record. A command thread reads framed packets, logs each one for
 * observers under m_lock and answers it. A heartbeat thread sends periodic status, and SendStatus
 * serialises every status exchange on m_heartbeatLock. Each live stream, playback or download runs
 * on its own thread in a Stream held in m_streams under a channel/kind key. Finished streams are
 * joined after each command, and Stop joins the rest.
 */
#include "SimDevice.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "MediaSender.h"
#include "protocol/ByteOrder.h"
#include "protocol/Heartbeat.h"
#include "protocol/PacketHeader.h"
#include "protocol/Responses.h"

namespace devsim {

using namespace qln;

namespace {

constexpr uint32_t kFileGone = 0xC0000303;
constexpr uint32_t kRefused = 0xC0000301;

} // namespace

// m_disk reads m_options.disk after the move; this works because m_options is declared before
// m_disk.
SimDevice::SimDevice(SimOptions options) : m_options(std::move(options)), m_disk(m_options.disk) {}

// Stop checks joinable before each join, so destroying a device whose Start failed or never ran
// does not join threads that were never started.
SimDevice::~SimDevice() { Stop(); }

bool SimDevice::Start()
{
    m_command = Socket::Connect(m_options.host, m_options.port, m_options.localAddress);
    if (!m_command.Valid())
        return false;
    // Both links go to the same host and port; only the registration record tells the PC which
    // link is which.
    m_heartbeat = Socket::Connect(m_options.host, m_options.port, m_options.localAddress);
    if (!m_heartbeat.Valid()) {
        m_command.Close();
        return false;
    }
    const auto command = EncodeRegistration(m_options.kind, m_options.id, m_options.devicePort, kLinkCommand,
                                            static_cast<uint8_t>(m_options.channels));
    const auto heartbeat = EncodeRegistration(m_options.kind, m_options.id, m_options.devicePort, kLinkHeartbeat, 0);
    if (!m_command.SendAll(command.data(), command.size()) || !m_heartbeat.SendAll(heartbeat.data(), heartbeat.size()))
        return false;
    // m_stop is cleared before the threads start, so a Start after Stop runs the loops again.
    m_stop = false;
    m_commandThread = std::thread([this] { CommandLoop(); });
    m_heartbeatThread = std::thread([this] { HeartbeatLoop(); });
    // The decoder port is reported after the heartbeat thread has started; m_heartbeatLock keeps
    // this exchange apart from the loop's own status packets.
    if (m_options.kind == DeviceKind::Decoder && m_options.decoderListenPort)
        SendStatus(kStatusDecoderPort, m_options.statusValue, 0, {}, m_options.decoderListenPort);
    return true;
}

void SimDevice::Stop()
{
    m_stop = true;
    // Shutting the links down before the joins lets a thread blocked in a read on them return, so
    // the joins can finish.
    m_command.Shutdown();
    m_heartbeat.Shutdown();
    if (m_commandThread.joinable())
        m_commandThread.join();
    if (m_heartbeatThread.joinable())
        m_heartbeatThread.join();
    // Streams are reaped only after the command thread has ended, so no new stream can be added
    // while this runs.
    ReapStreams(true);
    m_command.Close();
    m_heartbeat.Close();
}

// Only the command link ends: CommandLoop's next read fails and its thread exits, while heartbeats
// go on.
void SimDevice::CloseCommandLink() { m_command.Shutdown(); }

bool SimDevice::SendStatus(uint8_t letter, uint32_t value, uint16_t alarmWord, const std::string &name,
                           uint16_t decoderPort, const std::vector<uint8_t> &sideData)
{
    // One status packet at a time, each waiting for its reply as a device does:
    // the PC treats all but the last of several packets in one receive as strays.
    std::lock_guard<std::mutex> guard(m_heartbeatLock);
    // m_sequence advances only under m_heartbeatLock, so every status packet gets its own number.
    const Packet p = EncodeStatus(m_sequence++, letter, value, alarmWord, name, decoderPort,
                                  sideData.empty() ? nullptr : sideData.data(), sideData.size());
    if (!m_heartbeat.SendAll(p.data(), p.size()))
        return false;
    uint8_t reply[kHeartbeatReplySize];
    // The reply has a fixed size and its content is not checked; a reply that is missing after
    // 3000 ms fails the call.
    if (!m_heartbeat.ReadExact(reply, sizeof reply, 3000))
        return false;
    ++m_replies;
    return true;
}

void SimDevice::HeartbeatLoop()
{
    // next advances by a fixed step from the first send, so the schedule does not drift. With
    // heartbeatMs 1000, sends are due at 0, 1000, 2000 ms; if one exchange takes 2500 ms, the two
    // missed sends follow back to back.
    auto next = std::chrono::steady_clock::now();
    while (!m_stop) {
        if (std::chrono::steady_clock::now() >= next) {
            // A failed send ends the loop only once m_stop is set; otherwise the next beat is
            // still scheduled and tried.
            if (!SendStatus(m_options.statusLetter, m_options.statusValue) && m_stop)
                return;
            next += std::chrono::milliseconds(m_options.heartbeatMs);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SimDevice::CommandLoop()
{
    std::vector<uint8_t> packet;
    while (!m_stop) {
        uint8_t head[kHeaderSize];
        if (!m_command.ReadExact(head, sizeof head))
            return;
        PacketHeader h;
        ReadHeader(head, sizeof head, h);
        if (h.length < kHeaderSize)
            return; // not a command: the link is not ours to read any more
        packet.assign(head, head + kHeaderSize);
        packet.resize(h.length);
        // h.length counts the header too, so only the remainder is read. For example, a length of
        // 64 reads 64 - kHeaderSize more bytes.
        if (!m_command.ReadExact(packet.data() + kHeaderSize, h.length - kHeaderSize))
            return;
        Command command;
        if (!ParseCommand(packet.data(), packet.size(), command)) {
            // A packet that does not parse is answered with kRefused but is never logged in
            // m_commands.
            Answer(command, kRefused);
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The command is logged and waiters are woken before Handle runs, so WaitCommand also
            // sees commands that get a forced answer.
            m_commands.push_back(command);
        }
        m_changed.notify_all();
        Handle(command, packet);
        // Streams whose threads have finished are joined here, one command later.
        ReapStreams(false);
    }
}

void SimDevice::Answer(const Command &command, uint32_t code)
{
    const Packet p = EncodeReturnCode(command.sequence, command.master, command.sub, code);
    m_command.SendAll(p.data(), p.size());
}

void SimDevice::ForceAnswer(uint8_t master, uint8_t sub, uint32_t code)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // There is one code per master/sub pair; a second call before that command arrives overwrites
    // the first.
    m_forced[master << 8 | sub] = code;
}

void SimDevice::Handle(const Command &c, const std::vector<uint8_t> &)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_forced.find(c.master << 8 | c.sub);
        if (it != m_forced.end()) {
            const uint32_t code = it->second;
            // Erasing the entry makes a forced answer apply to one command only.
            m_forced.erase(it);
            Answer(c, code);
            return;
        }
    }
    // Command channels are zero-based; LiveSource takes channel + 1 because disk channels run from
    // 1 to 4.
    const bool channelOk = c.channel < m_options.channels;
    switch (c.master) {
    case kMasterStream:
        if (c.sub == kSubCloseStream) {
            StopStream(c.channel, kLinkLive);
            Answer(c, 0);
        } else if (m_options.kind != DeviceKind::Recorder) {
            Answer(c, 0); // a CT2 sends the stream elsewhere; the test reads the command
        } else if (!channelOk) {
            Answer(c, kRefused);
        } else {
            DiskFile source;
            // In synthetic mode the disk is not consulted and source stays default-built, since
            // the stream thread generates its chunks.
            if (!m_options.syntheticBitsPerSecond && !m_disk.LiveSource(c.channel + 1, source)) {
                Answer(c, kRefused);
                break;
            }
            Answer(c, 0);
            StartStream(c, kLinkLive, source, 0);
        }
        break;
    case kMasterSearch:
        if (c.sub == kSubSearch) {
            // The results are kept for the paging requests that follow, and the cursor is reset.
            m_searchResults = m_disk.Search(c.criteria);
            m_searchNext = 0;
            Answer(c, 0);
        } else {
            std::vector<RemoteRecord> page;
            // Each page takes up to per_page records from the cursor. With 25 results and per_page
            // 10, pages hold 10, 10 and 5 records and then are empty; a per_page of 0 always gives
            // an empty page.
            while (m_searchNext < m_searchResults.size() && page.size() < c.criteria.per_page) {
                const DiskFile &f = m_searchResults[m_searchNext++];
                page.push_back({f.name, static_cast<uint32_t>(f.size)});
            }
            const Packet p = EncodeRecordList(c.sequence, page);
            m_command.SendAll(p.data(), p.size());
        }
        break;
    case kMasterPlayback:
    case kMasterDownload: {
        // Any sub other than a start is handled as a stop for that channel and kind.
        const bool start = c.sub == kSubStartPlayback || c.sub == kSubStartDownload;
        const uint8_t kind = c.master == kMasterPlayback ? kLinkPlayback : kLinkFile;
        if (!start) {
            StopStream(c.channel, kind);
            Answer(c, 0);
            break;
        }
        DiskFile file;
        if (!channelOk) {
            Answer(c, kRefused);
        } else if (!m_disk.Find(c.name, file)) {
            Answer(c, kFileGone);
        } else {
            Answer(c, 0);
            if (kind == kLinkFile)
                StartDownload(c, file);
            else
                StartStream(c, kLinkPlayback, file, c.offset);
        }
        break;
    }
    default:
        Answer(c, 0);
        break;
    }
}

std::string SimDevice::StreamKey(int channel, uint8_t linkKind) const
{
    // There is one stream per channel and link kind: the key is the kind (100 for downloads) and
    // the channel, so channel 2 downloads are keyed "100/2". A second start with the same key
    // replaces the first.
    return std::to_string(linkKind == kLinkFile ? 100 : linkKind) + "/" + std::to_string(channel);
}

void SimDevice::StartStream(const Command &c, uint8_t linkKind, const DiskFile &file, int64_t startSecond)
{
    // The old stream with the same key is joined first, so at most one thread serves a channel and
    // kind.
    StopStream(c.channel, linkKind);
    auto stream = std::make_unique<Stream>();
    // The thread keeps a raw pointer; this stays valid because every owner that takes the Stream
    // out of m_streams joins its thread before freeing it.
    Stream *s = stream.get();
    s->channel = c.channel;
    s->linkKind = linkKind;
    const std::string address = c.address, path = file.path, name = file.name;
    s->thread = std::thread([this, s, address, port = c.port, path, name, startSecond] {
        Socket link = Socket::Connect(address, port, m_options.localAddress);
        const auto reg = EncodeRegistration(m_options.kind, m_options.id, m_options.devicePort, s->linkKind,
                                            static_cast<uint8_t>(s->channel));
        std::thread dropper;
        if (m_options.dropMediaAfterMs > 0)
            dropper = std::thread([this, s] {
                const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.dropMediaAfterMs);
                while (!s->halt && std::chrono::steady_clock::now() < due)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!s->halt) {
                    s->drop = true;
                    s->halt = true;
                }
            });
        // If the connect or registration fails, nothing is sent and the thread goes straight to
        // halt and done.
        if (link.Valid() && link.SendAll(reg.data(), reg.size())) {
            ++m_streamsOpened;
            const bool live = s->linkKind == kLinkLive;
            if (live && m_options.syntheticBitsPerSecond) {
                // Synthetic chunks are also counted into the per-channel total behind SentChunks.
                s->chunks += SendSynthetic(link, m_options.syntheticBitsPerSecond, s->halt, m_sent[s->channel & 3]).chunks;
                s->done = true;
                return;
            }
            do {
                // The open recording plays on; a restart of the playback finds it gone.
                auto opened = [&] {
                    if (!live && m_options.deleteOnPlayback)
                        m_disk.Remove(name);
                };
                const SendResult r =
                    SendRecording(link, path, live ? 0 : startSecond, m_options.realtime, s->halt, 0, opened);
                s->chunks += r.chunks;
                // A send that stops early, through halt or a link error, ends the loop without a
                // playback-end status.
                if (!r.completed)
                    break;
                if (!live) {
                    // Playback ended: report it with the file's base name.
                    SendStatus(kStatusPlaybackEnd, m_options.statusValue, 0,
                               std::filesystem::path(name).filename().string());
                }
            } while (s->linkKind == kLinkLive && !s->stop && !s->drop);
            if (s->drop)
                link.Abort();
            else if (s->linkKind == kLinkPlayback && !s->stop)
                // Keep the link open after the end, as a device does until it is told to stop.
                while (!s->stop && !s->drop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Setting halt releases the dropper before it is joined. done is set last, so ReapStreams
        // only reaps a thread that has finished its work.
        s->halt = true;
        if (dropper.joinable())
            dropper.join();
        s->done = true;
    });
    std::lock_guard<std::mutex> guard(m_lock);
    m_streams[StreamKey(c.channel, linkKind)] = std::move(stream);
}

void SimDevice::StartDownload(const Command &c, const DiskFile &file)
{
    StopStream(c.channel, kLinkFile);
    auto stream = std::make_unique<Stream>();
    Stream *s = stream.get();
    s->channel = c.channel;
    s->linkKind = kLinkFile;
    // The one-shot cut is consumed here and takes precedence over cutDownloadsAfter. After
    // DropNextDownloadAfter(1000) with cutDownloadsAfter 5000, this download is cut at 1000 bytes
    // and later ones at 5000.
    uint64_t dropAfter = m_dropDownloadAfter.exchange(0);
    if (!dropAfter)
        dropAfter = m_options.cutDownloadsAfter;
    s->thread = std::thread([this, s, address = c.address, port = c.port, path = file.path, name = file.name,
                             offset = c.offset, dropAfter] {
        Socket link = Socket::Connect(address, port, m_options.localAddress);
        const auto reg = EncodeRegistration(m_options.kind, m_options.id, m_options.devicePort, kLinkFile,
                                            static_cast<uint8_t>(s->channel));
        std::FILE *f = std::fopen(path.c_str(), "rb");
        bool complete = false;
        if (f && link.Valid() && link.SendAll(reg.data(), reg.size()) && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0) {
            ++m_streamsOpened;
            std::vector<uint8_t> buffer(64 * 1024);
            uint64_t sent = 0;
            for (;;) {
                if (s->stop || s->drop)
                    break;
                size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
                if (n == 0) {
                    complete = true;
                    break;
                }
                // The last block is trimmed so exactly dropAfter bytes go out. With dropAfter
                // 100000 and 65536-byte reads, the second read is trimmed to 34464 bytes.
                if (dropAfter && sent + n >= dropAfter)
                    n = static_cast<size_t>(dropAfter - sent);
                if (!link.SendAll(buffer.data(), n))
                    break;
                sent += n;
                ++s->chunks;
                if (dropAfter && sent >= dropAfter) {
                    s->drop = true;
                    break;
                }
            }
        }
        if (f)
            std::fclose(f);
        if (s->drop) {
            // A cut download ends without a download-end status.
            link.Close(); // an orderly close: what was sent arrives, then the link ends
        } else if (complete) {
            SendStatus(kStatusDownloadEnd, m_options.statusValue, 0, std::filesystem::path(name).filename().string());
            // The device closes the link once the PC has taken the data.
            while (!s->stop && !link.Readable(50)) {
            }
        }
        s->done = true;
    });
    std::lock_guard<std::mutex> guard(m_lock);
    m_streams[StreamKey(c.channel, kLinkFile)] = std::move(stream);
}

void SimDevice::StopStream(int channel, uint8_t linkKind)
{
    std::unique_ptr<Stream> stream;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_streams.find(StreamKey(channel, linkKind));
        if (it == m_streams.end())
            return;
        stream = std::move(it->second);
        m_streams.erase(it);
    }
    stream->stop = true;
    stream->halt = true;
    if (stream->thread.joinable())
        stream->thread.join();
}

void SimDevice::DropMediaLink(int channel)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto &entry : m_streams)
        if (entry.second->channel == channel && entry.second->linkKind != kLinkFile) {
            entry.second->drop = true;
            entry.second->halt = true;
        }
}

void SimDevice::ReapStreams(bool all)
{
    std::vector<std::unique_ptr<Stream>> reaped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_streams.begin(); it != m_streams.end();) {
            // all also ends streams that are still running: stop and halt are set on each, and it
            // is joined outside the lock.
            if (all || it->second->done) {
                reaped.push_back(std::move(it->second));
                it = m_streams.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &s : reaped) {
        s->stop = true;
        s->halt = true;
        if (s->thread.joinable())
            s->thread.join();
    }
}

std::vector<Command> SimDevice::Commands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

bool SimDevice::WaitCommand(uint8_t master, uint8_t sub, int timeoutMs, Command *found) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate scans the whole log, so a command that arrived before the call counts, and the
    // first match is returned.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Command &c : m_commands)
            if (c.master == master && c.sub == sub) {
                if (found)
                    *found = c;
                return true;
            }
        return false;
    });
}

uint64_t SimDevice::StreamChunks(int channel) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    uint64_t total = 0;
    for (const auto &entry : m_streams)
        if (entry.second->channel == channel)
            total += entry.second->chunks;
    return total;
}

int SimDevice::RunningStreams() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int n = 0;
    for (const auto &entry : m_streams)
        n += entry.second->done ? 0 : 1;
    return n;
}

} // namespace devsim
