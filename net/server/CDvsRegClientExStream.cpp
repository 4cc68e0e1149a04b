// Session: live view and remote playback of channels, their decoders, sound
// and local saving.
#include <cstring>

#include "ql/platform.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"
#include "server/RegConnection.h"
#include "server/ServerSettings.h"
#include "server/WireContext.h"

namespace qln {

namespace {

constexpr int32_t kDecoderType = 6;
constexpr int32_t kDecoderKind = 12;
constexpr size_t kReplyCapacity = 500;

// strnlen keeps the read within the fixed field when the name has no terminator.
std::string EntryName(const RecordFileEntry &entry)
{
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

} // namespace

// A null window opens no decoder and still returns QLN_OK, so the stream is received without
// display. The binary callback is attached before decoding starts. A decoder that fails to start
// is closed before returning. An existing receiver is handed the new decoder.
uint32_t CDvsRegClientEx::OpenChannelDecoder(int channel, QL_HWND window, int option)
{
    Channel &ch = m_channels[channel];
    std::lock_guard<std::recursive_mutex> guard(ch.lock);
    if (ch.decoder)
        return QLN_E_DECODER_ALREADY_OPEN;
    if (!window)
        return QLN_OK;
    QL_HDECODER decoder = QL_OpenDecoder(kDecoderType, kDecoderKind);
    if (!decoder)
        return QLN_E_DECODER_OPEN;
    const BinaryCallbackSlot binary = WireContext::Get().BinaryCallback();
    QL_SetBFrameCallBack(decoder, binary.user, binary.callback);
    if (!QL_StartDecode(decoder, channel, window, option, 0)) {
        QL_CloseDecoder(decoder);
        return QLN_E_DECODER_START;
    }
    ch.decoder = decoder;
    if (ch.receiver)
        ch.receiver->SetDecoder(decoder);
    return QLN_OK;
}

// Detaches the decoder under the channel lock, then closes it outside the lock.
void CDvsRegClientEx::CloseChannelDecoder(int channel)
{
    Channel &ch = m_channels[channel];
    QL_HDECODER decoder = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        decoder = ch.decoder;
        ch.decoder = nullptr;
        if (ch.receiver)
            ch.receiver->SetDecoder(nullptr);
    }
    if (decoder)
        QL_CloseDecoder(decoder);
}

// When the closing channel carried the side data, the role passes to the first other channel with
// a receiver. For example, with carrier 2 closing, channel 0 without a receiver and channel 1 with
// one, channel 1 becomes the carrier.
void CDvsRegClientEx::ChooseCarrier(int closing)
{
    {
        std::lock_guard<std::mutex> links(m_linkLock);
        if (m_carrier != closing)
            return;
        m_carrier = -1;
    }
    for (int c = 0; c < kChannels; ++c) {
        if (c == closing)
            continue;
        std::lock_guard<std::recursive_mutex> guard(m_channels[c].lock);
        if (!m_channels[c].receiver)
            continue;
        std::lock_guard<std::mutex> links(m_linkLock);
        if (m_carrier < 0) {
            m_carrier = c;
            m_channels[c].receiver->SetSideDataCarrier(true);
        }
        return;
    }
}

// The receiver is moved out under the lock and destroyed on return, outside it. Returns
// QLN_E_NO_STREAM if none existed; otherwise returns the close command's result, or QLN_OK when no
// command is given.
uint32_t CDvsRegClientEx::CloseStream(int channel, const Packet *closeCommand)
{
    Channel &ch = m_channels[channel];
    std::unique_ptr<StreamReceiver> receiver;
    {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        if (!ch.receiver)
            return QLN_E_NO_STREAM;
        receiver = std::move(ch.receiver);
    }
    ChooseCarrier(channel);
    uint32_t result = QLN_OK;
    if (closeCommand) {
        Packet packet = *closeCommand;
        result = SendCommand(packet, kReplyCapacity);
    }
    return result;
}

uint32_t CDvsRegClientEx::WaitMediaLink(int channel)
{
    const int64_t waitMs = 3 * static_cast<int64_t>(m_server.Settings().timeoutMs);
    // StopReconnect can set the event just to wake a waiter, so the channel's media link is
    // checked as well.
    const bool arrived = m_mediaLinkArrived.wait(waitMs) && HasMediaLink(channel);
    {
        std::lock_guard<std::mutex> links(m_linkLock);
        m_waitingMedia = false;
        m_waitedChannel = -1;
    }
    if (!arrived) {
        ql_trace("------------------ chid :%d, 等待连接失败，则发送停止指令", channel);
        return QLN_E_LINK_TIMEOUT;
    }
    ql_trace("------------------ chid :%d, 等待连接成功", channel);
    return QLN_OK;
}

// Shared by live and playback. It stores the window and option that a reconnect reuses, checks the
// mode, opens or keeps the decoder, arms the media-link wait, creates the receiver, sends the
// request, then waits for the link. Any failure undoes the receiver, any decoder opened here, and
// the mode.
uint32_t CDvsRegClientEx::StartStream(const StreamStart &start)
{
    const int channel = start.channel;
    Channel &ch = m_channels[channel];
    ch.window = start.window;
    ch.option = start.option;
    ch.streamParameter = start.streamParameter;
    ch.stop.reset();

    std::lock_guard<std::recursive_mutex> mode(m_modeLock);
    if (m_mode != kModeIdle && m_mode != start.mode)
        return QLN_E_BUSY;
    {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        // reuseDecoder is the reconnect path, where an existing receiver is replaced rather than
        // refused.
        if (ch.receiver && !start.reuseDecoder)
            return QLN_E_DECODER_ALREADY_OPEN;
        if (start.entry)
            ch.entry = *start.entry;
    }
    if (start.reuseDecoder)
        CloseStream(channel, nullptr);
    // True only on a restart with a decoder still open; OpenChannelDecoder is then skipped, since
    // it would return QLN_E_DECODER_ALREADY_OPEN.
    const bool keepDecoder = start.reuseDecoder && [&] {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        return ch.decoder != nullptr;
    }();
    if (!keepDecoder) {
        const uint32_t opened = OpenChannelDecoder(channel, start.window, start.option);
        if (opened != QLN_OK)
            return opened;
    }
    {
        // Armed before the request is sent, so a link that arrives quickly is not missed.
        std::lock_guard<std::mutex> links(m_linkLock);
        m_mediaLinkArrived.reset();
        m_waitingMedia = true;
        m_waitedChannel = channel;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        // Built before the request, so the incoming media link finds a receiver with the decoder
        // and entry already set.
        ch.receiver = std::make_unique<StreamReceiver>(channel, ch.chunks);
        ch.receiver->SetDecoder(ch.decoder);
        ch.receiver->SetEntry(ch.entry);
    }
    Packet request = start.request;
    uint32_t result = SendCommand(request, kReplyCapacity);
    if (result != QLN_OK) {
        {
            std::lock_guard<std::mutex> links(m_linkLock);
            m_waitingMedia = false;
        }
        CloseStream(channel, nullptr);
    } else {
        result = WaitMediaLink(channel);
        if (result != QLN_OK)
            CloseStream(channel, &start.stopCommand);
    }
    if (result != QLN_OK) {
        if (!keepDecoder)
            CloseChannelDecoder(channel);
        ReturnToIdleIfUnused();
        return result;
    }
    m_mode = start.mode;
    ch.stoppedByUser = 0;
    ch.linkKind = start.mode == kModeLive ? kLinkLive : kLinkPlayback;
    // m_soundOnStart persists from the last OpenSound or CloseSound, so sound reopens on every
    // start, reconnects included.
    if (m_soundOnStart)
        OpenSound(channel);
    ch.userStarted = true;
    return QLN_OK;
}

uint32_t CDvsRegClientEx::StartLive(int channel, QL_HWND window, int option, bool alarmVariant,
                                    uint16_t streamParameter, bool reuseDecoder)
{
    StreamStart start;
    start.channel = channel;
    start.window = window;
    start.option = option;
    start.mode = kModeLive;
    start.reuseDecoder = reuseDecoder;
    // The alarm variant overrides the caller's streamParameter with kStreamParamAlarm.
    start.streamParameter = alarmVariant ? kStreamParamAlarm : streamParameter;
    start.request = EncodeOpenStream(0, alarmVariant ? kSubOpenStreamAlarm : kSubOpenStream, LocalAddress(),
                                     m_server.Port(), static_cast<uint8_t>(channel), start.streamParameter);
    start.stopCommand = EncodeCloseStream(0, static_cast<uint8_t>(channel));
    return StartStream(start);
}

// A null entry replays the channel's stored entry; StartStream stores the chosen entry back into
// the channel.
uint32_t CDvsRegClientEx::StartPlayback(const RecordFileEntry *entry, uint32_t offset, int channel, QL_HWND window,
                                        int option, bool reuseDecoder)
{
    RecordFileEntry current;
    {
        std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
        current = entry ? *entry : m_channels[channel].entry;
    }
    const std::string name = EntryName(current);
    StreamStart start;
    start.channel = channel;
    start.window = window;
    start.option = option;
    start.mode = kModePlayback;
    start.reuseDecoder = reuseDecoder;
    start.entry = &current;
    start.request = EncodeStartFile(0, kMasterPlayback, kSubStartPlayback, LocalAddress(), m_server.Port(),
                                    static_cast<uint8_t>(channel), offset, name);
    start.stopCommand = EncodeStopFile(0, kMasterPlayback, kSubStopPlayback, static_cast<uint8_t>(channel), name);
    return StartStream(start);
}

// The thread is moved out under the lock. With wait set, it is given 3000 ms to stop. Otherwise,
// or if that fails, the three events are set to wake it, and it gets another 3000 ms. Returns
// false only if it still runs.
bool CDvsRegClientEx::StopReconnect(int channel, bool wait)
{
    std::unique_ptr<ql::Thread> thread;
    {
        std::lock_guard<std::mutex> guard(m_reconnectLock);
        thread = std::move(m_channels[channel].reconnect);
    }
    if (!thread || !thread->running())
        return true;
    if (wait && thread->stop(3000))
        return true;
    ql_trace("TerminateThread1");
    // Wake a command or link wait the thread may be in.
    m_responseArrived.set();
    m_mediaLinkArrived.set();
    m_fileLinkArrived.set();
    if (thread->stop(3000))
        return true;
    ql_trace("TerminateThread2");
    return false; // the thread was left running detached
}

// userStarted and the stop flag change before the thread is stopped, so neither the loop nor
// LinkSwept starts a new attempt. stoppedByUser is set afterwards, so LinkSwept ignores once the
// link this stop closes.
bool CDvsRegClientEx::BeginStop(int channel, bool wait)
{
    Channel &ch = m_channels[channel];
    ch.userStarted = false;
    ch.stop.set();
    const bool threadEnded = StopReconnect(channel, wait);
    ch.stoppedByUser = 1;
    return threadEnded;
}

// Only live or playback mode returns to idle, and only when no channel still holds a decoder or
// receiver.
void CDvsRegClientEx::ReturnToIdleIfUnused()
{
    std::lock_guard<std::recursive_mutex> mode(m_modeLock);
    if (m_mode != kModeLive && m_mode != kModePlayback)
        return;
    for (Channel &ch : m_channels) {
        std::lock_guard<std::recursive_mutex> guard(ch.lock);
        if (ch.decoder || ch.receiver)
            return;
    }
    m_mode = kModeIdle;
}

// A mode mismatch returns QLN_E_BUSY after the reconnect thread was already stopped. The stop
// command goes out only if that thread ended.
uint32_t CDvsRegClientEx::StopStream(int channel, bool wait, int mode, const Packet &stopCommand)
{
    const bool threadEnded = BeginStop(channel, wait);
    std::lock_guard<std::recursive_mutex> modeGuard(m_modeLock);
    if (m_mode != mode)
        return QLN_E_BUSY;
    CloseChannelDecoder(channel);
    const uint32_t closed = CloseStream(channel, threadEnded ? &stopCommand : nullptr);
    ReturnToIdleIfUnused();
    return threadEnded && closed == QLN_OK ? QLN_OK : QLN_E_STOPPED_LOCALLY;
}

uint32_t CDvsRegClientEx::StopLive(int channel, bool wait)
{
    return StopStream(channel, wait, kModeLive, EncodeCloseStream(0, static_cast<uint8_t>(channel)));
}

uint32_t CDvsRegClientEx::StopPlayback(const RecordFileEntry *entry, int channel, bool wait)
{
    RecordFileEntry current;
    {
        std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
        current = entry ? *entry : m_channels[channel].entry;
    }
    return StopStream(channel, wait, kModePlayback,
                      EncodeStopFile(0, kMasterPlayback, kSubStopPlayback, static_cast<uint8_t>(channel),
                                     EntryName(current)));
}

// On success, also asks for sound on later starts. QLN_E_NO_ID means the decoder refused.
uint32_t CDvsRegClientEx::OpenSound(int channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
    if (!m_channels[channel].decoder)
        return QLN_E_NO_STREAM;
    if (!QL_OpenStreamSound(m_channels[channel].decoder, 0))
        return QLN_E_NO_ID;
    m_soundOnStart = true;
    return QLN_OK;
}

uint32_t CDvsRegClientEx::CloseSound(int channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
    if (!m_channels[channel].decoder)
        return QLN_E_NO_STREAM;
    if (!QL_CloseStreamSound(m_channels[channel].decoder, 0))
        return QLN_E_NO_ID;
    m_soundOnStart = false;
    return QLN_OK;
}

uint32_t CDvsRegClientEx::SetVolume(int channel, uint32_t volume)
{
    std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
    if (!m_channels[channel].decoder)
        return QLN_E_NO_STREAM;
    return QL_SetStreamVolume(m_channels[channel].decoder, 0, volume) ? QLN_OK : QLN_E_NO_ID;
}

// Saving needs a live receiver; the mode is passed through to it.
uint32_t CDvsRegClientEx::SaveRealData(int channel, const std::string &path, int mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
    if (!m_channels[channel].receiver)
        return QLN_E_NO_STREAM;
    return m_channels[channel].receiver->StartSave(path, mode);
}

uint32_t CDvsRegClientEx::StopSaveRealData(int channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_channels[channel].lock);
    if (!m_channels[channel].receiver)
        return QLN_E_NOT_SAVING;
    return m_channels[channel].receiver->StopSave();
}

} // namespace qln
