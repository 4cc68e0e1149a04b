// Session: links, registration, heartbeats and responses.
#include "server/CDvsRegClientEx.h"

#include <cstring>

#include "ql/platform.h"
#include "protocol/Heartbeat.h"
#include "protocol/PacketHeader.h"
#include "server/AlarmRouteSupervisor.h"
#include "server/ConnectionServer.h"
#include "server/RegConnection.h"
#include "server/ServerSettings.h"
#include "server/WireContext.h"

namespace qln {

CDvsRegClientEx::CDvsRegClientEx(ConnectionServer &server, DeviceKind kind, std::string deviceId)
    : m_server(server), m_kind(kind), m_id(std::move(deviceId))
{
    // The progress target names this session by the session's own address, cast to a device
    // handle.
    m_progress.device = reinterpret_cast<QLN_HDEVICE>(this);
}

CDvsRegClientEx::~CDvsRegClientEx()
{
    // Reconnect threads are stopped before any channel's decoder and receiver are released, so no
    // restart runs against a channel being torn down.
    StopReconnects();
    for (int c = 0; c < kChannels; ++c) {
        CloseChannelDecoder(c);
        // The receiver is reset under the channel lock, which Deliver also holds while it feeds
        // the receiver, so a network worker never uses it mid-destruction.
        std::lock_guard<std::recursive_mutex> guard(m_channels[c].lock);
        m_channels[c].receiver.reset();
    }
}

void CDvsRegClientEx::Release()
{
    // A release with no counted reference left is ignored, so the count does not go below zero
    // through this path.
    if (m_refs.load() > 0)
        --m_refs;
}

std::string CDvsRegClientEx::Address() const
{
    std::lock_guard<std::mutex> guard(m_infoLock);
    return m_address;
}

std::string CDvsRegClientEx::LocalAddress() const
{
    std::lock_guard<std::mutex> guard(m_infoLock);
    return m_localAddress;
}

std::shared_ptr<RegConnection> CDvsRegClientEx::CommandLink() const
{
    std::lock_guard<std::mutex> guard(m_linkLock);
    return m_commandLink;
}

bool CDvsRegClientEx::HasCommandLink() const { return CommandLink() != nullptr; }

bool CDvsRegClientEx::HasMediaLink(int channel) const
{
    std::lock_guard<std::mutex> guard(m_linkLock);
    return channel >= 0 && channel < kChannels && m_mediaLinks[channel] != nullptr;
}

bool CDvsRegClientEx::Bind(const std::shared_ptr<RegConnection> &link)
{
    const uint8_t kind = link->Kind();
    // Only media and file links are checked, and only when the settings enable checkLinkAddress;
    // command and heartbeat links skip this test.
    if ((IsMediaLink(kind) || IsFileLink(kind)) && m_server.Settings().checkLinkAddress) {
        // Media and file links only from the address of the device's command link.
        const std::string address = Address();
        // Before any command link has bound, the address is empty and every media or file link is
        // refused; a link from address A for a device whose command link is at B is refused too.
        if (address.empty() || address != link->PeerAddress()) {
            ql_trace("WireLib: link of kind %u for %s from %s refused: the command link is at '%s'", kind,
                     m_id.c_str(), link->PeerAddress().c_str(), address.c_str());
            return false;
        }
    }
    switch (kind) {
    case kLinkCommand: {
        {
            // The info lock and the link lock are taken one after the other, not nested, because
            // both are leaves in the lock order.
            std::lock_guard<std::mutex> guard(m_infoLock);
            m_address = link->PeerAddress();
            m_localAddress = link->LocalAddress();
        }
        std::lock_guard<std::mutex> guard(m_linkLock);
        // A newer command link replaces the bound one; when the older link later unbinds, Unbind
        // finds it no longer current and reports no offline state.
        m_commandLink = link;
        return true;
    }
    case kLinkHeartbeat: {
        std::lock_guard<std::mutex> guard(m_linkLock);
        m_heartbeatLink = link;
        ql_trace("Heart register <<%s>>", m_id.c_str());
        return true;
    }
    case kLinkLive:
    case kLinkPlayback:
        return BindMedia(link);
    case kLinkFile:
    case kLinkFileAlt: {
        // A file link is accepted only while a download object exists, and the download lock comes
        // before the link lock, as the lock order requires.
        std::lock_guard<std::recursive_mutex> download(m_downloadLock);
        if (!m_download)
            return false;
        std::lock_guard<std::mutex> guard(m_linkLock);
        m_fileLink = link;
        // Wakes whoever waits for the download's file link.
        m_fileLinkArrived.set();
        return true;
    }
    default:
        return false;
    }
}

bool CDvsRegClientEx::BindMedia(const std::shared_ptr<RegConnection> &link)
{
    const int channel = link->Channel();
    const bool valid = channel >= 0 && channel < kChannels;
    if (valid) {
        Channel &ch = m_channels[channel];
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        // A media link is accepted only for a channel whose stream has a receiver; an out-of-range
        // channel goes straight to the refusal below.
        if (ch.receiver) {
            std::lock_guard<std::mutex> links(m_linkLock);
            m_mediaLinks[channel] = link;
            // The first media link bound while no carrier is set becomes the side-data carrier;
            // later channels leave m_carrier as it is.
            if (m_carrier < 0) {
                m_carrier = channel;
                ch.receiver->SetSideDataCarrier(true);
            }
            // Only the channel a start is waiting on sets m_mediaLinkArrived; links for other
            // channels bind silently.
            if (m_waitingMedia && m_waitedChannel == channel)
                m_mediaLinkArrived.set();
            return true;
        }
    }
    ql_trace("WireLib: media link of %s for channel %d without a stream, refused", m_id.c_str(), channel);
    if (m_mode == kModeLive) {
        // Sent from a network worker: the close is queued, its answer not awaited.
        std::shared_ptr<RegConnection> command = CommandLink();
        if (command) {
            Packet close = EncodeCloseStream(NextSequence(), static_cast<uint8_t>(channel));
            command->Send(close.data(), close.size());
        }
    }
    return false;
}

size_t CDvsRegClientEx::Deliver(RegConnection &link, const uint8_t *data, size_t size, bool registration)
{
    switch (link.Kind()) {
    case kLinkCommand:
        return DeliverCommand(data, size);
    case kLinkHeartbeat:
        // While registering, heartbeat and media links consume one fixed-size registration record
        // here; the command link parses its records inside DeliverCommand.
        if (registration)
            return kRegistrationSize;
        return DeliverHeartbeat(link, data, size);
    case kLinkLive:
    case kLinkPlayback: {
        if (registration)
            return kRegistrationSize;
        // The current-link check also ensures link.Channel() is in range before it indexes
        // m_channels.
        if (!IsCurrentLink(link))
            return size; // a link replaced by a newer one for the channel
        Channel &ch = m_channels[link.Channel()];
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        if (!ch.receiver)
            return size; // the stream was closed: its late bytes go nowhere
        ch.receiver->Deliver(data, size);
        return size;
    }
    case kLinkFile:
    case kLinkFileAlt: {
        if (!IsCurrentLink(link))
            return size;
        std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
        if (!m_download)
            return size;
        // How much of the data is consumed is decided by the download object.
        return m_download->DataProcess(data, size);
    }
    default:
        return size;
    }
}

bool CDvsRegClientEx::IsCurrentLink(const RegConnection &link) const
{
    std::lock_guard<std::mutex> guard(m_linkLock);
    // A file link is compared with the single bound file link, a media link with its channel's
    // slot, so a media link with an out-of-range channel is never current.
    if (IsFileLink(link.Kind()))
        return m_fileLink.get() == &link;
    const int channel = link.Channel();
    return channel >= 0 && channel < kChannels && m_mediaLinks[channel].get() == &link;
}

size_t CDvsRegClientEx::DeliverCommand(const uint8_t *data, size_t size)
{
    size_t at = 0;
    // Each pass consumes one whole registration record or one whole packet; packets begin with
    // 0x01, and any other first byte is read as the start of a registration record.
    while (size - at >= kHeaderSize) {
        // For example, 40 bytes not starting with 0x01 stop the loop here, and they wait until a
        // full registration record has arrived.
        if (data[at] != 0x01 && size - at < kRegistrationSize)
            break; // not a packet: a registration record, wait for all of it
        Registration reg;
        // A non-0x01 record that fails to parse falls through and is read as a packet header.
        if (size - at >= kRegistrationSize && data[at] != 0x01 &&
            ParseRegistration(data + at, kRegistrationSize, reg) == ParseResult::Good) {
            {
                std::lock_guard<std::mutex> guard(m_infoLock);
                m_registration = reg;
                m_registered = true;
            }
            // Only a registration of kind command reports the device online; other link kinds just
            // store the record.
            if (reg.linkKind == kLinkCommand)
                ReportState(true);
            ql_trace("【%s】 Register Success", Address().c_str());
            at += kRegistrationSize;
            continue;
        }
        PacketHeader h;
        ReadHeader(data + at, size - at, h);
        // A length below the header size cannot move the cursor forward, so the whole remaining
        // buffer is dropped rather than looped on.
        if (h.length < kHeaderSize) {
            ql_trace("WireLib: command link of %s: packet length %u, %zu bytes dropped", m_id.c_str(), h.length,
                     size - at);
            return size;
        }
        // For example, a header giving 120 bytes with only 80 left stops here and returns the
        // offset of that packet.
        if (h.length > size - at)
            break; // an incomplete tail waits for more data
        // Every complete packet overwrites the single stored response, so of several in one buffer
        // only the last remains for SendCommand.
        StoreResponse(data + at, h.length);
        at += h.length;
    }
    return at;
}

void CDvsRegClientEx::StoreResponse(const uint8_t *data, size_t size)
{
    {
        std::lock_guard<std::mutex> guard(m_responseLock);
        // The bytes are replaced before the event is set, so a waiter that wakes reads this
        // response.
        m_response.assign(data, data + size);
    }
    m_responseArrived.set();
}

size_t CDvsRegClientEx::DeliverHeartbeat(RegConnection &link, const uint8_t *data, size_t size)
{
    // A buffer of exactly the registration size not starting with 0x01 is taken as the link's
    // registration and consumed whole.
    if (size == kRegistrationSize && data[0] != 0x01)
        return size; // the link's own registration record
    // The first callback gets packets that are stored as a command response; the second gets
    // status packets, each answered with a heartbeat reply on the same link.
    return WalkHeartbeat(
        data, size,
        [this, size](const uint8_t *packet, size_t length) {
            ql_trace("Heart Error , size is :%zu", size);
            StoreResponse(packet, length);
        },
        [this, &link](const uint8_t *packet, size_t length) {
            HandleStatus(packet, length);
            const Packet reply = EncodeHeartbeatReply();
            link.Send(reply.data(), reply.size());
        });
}

void CDvsRegClientEx::HandleStatus(const uint8_t *data, size_t size)
{
    StatusPacket status;
    if (!ParseStatus(data, size, status))
        return;
    // Side data reaches the application's binary callback only when this session's binary flag is
    // on and a callback is set.
    if (status.sideData && m_binaryFlag) {
        const BinaryCallbackSlot slot = WireContext::Get().BinaryCallback();
        if (slot.callback)
            slot.callback(slot.user, status.sideData, static_cast<uint32_t>(status.sideDataSize), 0);
    }
    const std::string address = Address();
    switch (status.letter) {
    // Letters P to V go to the alarm-route supervisor with the sending session, and the supervisor
    // ignores any that are not from a CT2 or the routed DECODER.
    case 'P': case 'Q': case 'R': case 'S': case 'T': case 'U': case 'V':
        ql_trace("【%s】, 心跳状态：%x", m_id.c_str(), status.value);
        m_server.PostAlarmStatus(this, status.value);
        break;
    case kStatusPlaybackEnd: {
        ql_trace("文件播放完成");
        // Each channel's record entry is copied under its lock, so the listener callback below
        // runs with no lock held.
        for (int c = 0; c < kChannels; ++c) {
            RecordFileEntry entry;
            {
                std::lock_guard<std::recursive_mutex> guard(m_channels[c].lock);
                entry = m_channels[c].entry;
            }
            // Terminates the copy even when the stored name fills the whole array.
            entry.name[sizeof entry.name - 1] = '\0';
            const char *base = entry.name;
            // The base is the text after the last '/' or '\\', so "rec/ch1/a.avi" gives "a.avi",
            // which is compared with the reported file name.
            for (const char *p = entry.name; *p; ++p)
                if (*p == '/' || *p == '\\')
                    base = p + 1;
            // An empty base never matches, and only the first matching channel is reported.
            if (*base && status.fileName == base) {
                m_server.CallListen(m_id, address, QLN_EVENT_PLAYBACK_END, &entry);
                break;
            }
        }
        break;
    }
    case kStatusDecoderPort:
        m_decoderPort = status.decoderPort;
        ql_trace("解码器监听端口：%d", status.decoderPort);
        break;
    case kStatusAlarmB:
    case kStatusAlarmC: {
        m_alarmWord = status.alarmWord;
        // An alarm word of 0x0005 is reported as 0x01000005 for letter B and as 0x0005 for letter
        // C, so bit 24 tells the two letters apart.
        const uint32_t value = status.alarmWord + (status.letter == kStatusAlarmB ? 0x1000000u : 0u);
        m_server.CallListen(m_id, address, QLN_EVENT_ALARM, &value);
        ql_trace("Recv a Aarm Message");
        break;
    }
    case kStatusDownloadEnd:
        ql_trace("文件下载完成");
        m_server.CallListen(m_id, address, QLN_EVENT_DOWNLOAD_END, status.fileName.c_str());
        break;
    default:
        break;
    }
}

void CDvsRegClientEx::ReportState(bool online)
{
    // The zeroed info keeps device_id terminated, because strncpy copies at most one byte less
    // than the field.
    DeviceStateInfo info{};
    Registration reg;
    {
        std::lock_guard<std::mutex> guard(m_infoLock);
        reg = m_registration;
    }
    std::strncpy(info.device_id, m_id.c_str(), sizeof info.device_id - 1);
    info.port = reg.port;
    // An offline report gives zero channels whatever the registration said.
    info.channel_count = online ? reg.channel : 0;
    info.online = online ? 1 : 0;
    m_server.CallListen(m_id, Address(), QLN_EVENT_STATE, &info);
}

void CDvsRegClientEx::MediaDataArrived(int channel)
{
    if (channel >= 0 && channel < kChannels)
        m_channels[channel].dataArrived.set();
}

void CDvsRegClientEx::Unbind(RegConnection &link)
{
    switch (link.Kind()) {
    case kLinkCommand: {
        bool current = false;
        {
            std::lock_guard<std::mutex> guard(m_linkLock);
            // Only the current link is cleared; closing a replaced link leaves the newer one
            // bound.
            if (m_commandLink.get() == &link) {
                m_commandLink.reset();
                current = true;
            }
        }
        // Wakes any SendCommand waiting on a response; when this was the current link, it then
        // finds no command link and returns QLN_E_TIMEOUT.
        m_responseArrived.set();
        // A replaced command link closing later does not take the device offline.
        if (current)
            ReportState(false);
        break;
    }
    case kLinkHeartbeat: {
        std::lock_guard<std::mutex> guard(m_linkLock);
        if (m_heartbeatLink.get() == &link)
            m_heartbeatLink.reset();
        break;
    }
    case kLinkLive:
    case kLinkPlayback: {
        const int channel = link.Channel();
        std::lock_guard<std::mutex> guard(m_linkLock);
        if (channel >= 0 && channel < kChannels && m_mediaLinks[channel].get() == &link)
            m_mediaLinks[channel].reset();
        break;
    }
    case kLinkFile:
    case kLinkFileAlt: {
        // The download hears of the disconnect only when the closed link was the bound file link.
        std::lock_guard<std::recursive_mutex> download(m_downloadLock);
        bool current = false;
        {
            std::lock_guard<std::mutex> guard(m_linkLock);
            if (m_fileLink.get() == &link) {
                m_fileLink.reset();
                current = true;
            }
        }
        if (current && m_download)
            m_download->OnDisConnect();
        break;
    }
    default:
        break;
    }
}

void CDvsRegClientEx::FileLinkTimedOut()
{
    std::lock_guard<std::recursive_mutex> download(m_downloadLock);
    if (m_download)
        m_download->OnRecvTimeOut();
}

void CDvsRegClientEx::CloseCommandLink()
{
    std::shared_ptr<RegConnection> command = CommandLink();
    // The shared copy keeps the link alive during Close even if another thread clears
    // m_commandLink meanwhile.
    if (command)
        command->Close();
}

} // namespace qln
