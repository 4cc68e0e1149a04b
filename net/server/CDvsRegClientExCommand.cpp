// Session: the command exchange and the commands that are a single exchange
// (record search, control, streams sent to another address).
#include <cstdlib>
#include <cstring>

#include "protocol/ByteOrder.h"
#include "protocol/PacketHeader.h"
#include "protocol/Responses.h"
#include "ql/platform.h"
#include "server/CDvsRegClientEx.h"
#include "server/ConnectionServer.h"
#include "server/RegConnection.h"
#include "server/ServerSettings.h"

namespace qln {

namespace {

// The first constant is the reply capacity for single-exchange commands; the second is the
// capacity for a page of records.
constexpr size_t kReplyCapacity = 500;
constexpr size_t kPageCapacity = 51200;
constexpr int64_t kPlainResponseWaitMs = 3000;

} // namespace

uint32_t CDvsRegClientEx::SendCommand(Packet &packet, size_t replyCapacity)
{
    if (packet.size() < kHeaderSize)
        return QLN_E_INVALID_ARGUMENT;
    const int64_t timeoutMs = m_server.Settings().timeoutMs;
    const uint8_t master = packet[6], sub = packet[8];
    // The channel is read only for the traces: subs 1, 5 and 7 carry it at byte 21, others at byte
    // 12, and it is 0 when the packet is too short.
    const int channel = (sub == 1 || sub == 5 || sub == 7) && packet.size() > 21 ? packet[21] : packet.size() > 12 ? packet[12] : 0;

    // m_commandLock is released once the packet is sent, while m_sendLock stays held until the
    // function returns.
    std::unique_lock<std::mutex> command(m_commandLock);
    std::lock_guard<std::mutex> send(m_sendLock);
    std::shared_ptr<RegConnection> link = CommandLink();
    if (!link)
        return QLN_E_NO_COMMAND_LINK;
    // The event is reset before sending, so a response set earlier cannot end this wait.
    m_responseArrived.reset();
    const uint16_t sequence = NextSequence();
    // The sequence number is written big-endian into bytes 2 and 3, replacing the 0 the encoders
    // put there.
    PutU16BE(packet.data() + 2, sequence);
    m_lastSequence = sequence;
    const bool sent = link->Send(packet.data(), packet.size()) && link->WaitSent(timeoutMs);
    command.unlock();
    if (!sent) {
        ql_trace("------------------ chid :%d, Send MastCmd = %d, SubCmd = %d Error", channel, master, sub);
        return QLN_E_NO_COMMAND_LINK;
    }
    ql_trace("------------------ chid :%d, Send MastCmd = %d, SubCmd = %d success", channel, master, sub);

    // Subs 1, 5 and 7 wait three times the configured timeout, so 5000 ms gives 15000 ms; others
    // wait a fixed 3000 ms.
    const int64_t waitMs = (sub == 1 || sub == 5 || sub == 7) ? 3 * timeoutMs : kPlainResponseWaitMs;
    if (!m_responseArrived.wait(waitMs) || !CommandLink())
        return QLN_E_TIMEOUT;
    std::lock_guard<std::mutex> guard(m_responseLock);
    if (m_response.empty())
        return QLN_E_TIMEOUT;
    // The reply is cut to the caller's capacity; a response of exactly the return-code size yields
    // that code as the result.
    const size_t length = std::min(m_response.size(), replyCapacity);
    packet.assign(m_response.begin(), m_response.begin() + static_cast<std::ptrdiff_t>(length));
    if (m_response.size() == kReturnCodeSize) {
        const uint32_t code = ResponseCode(m_response.data(), m_response.size());
        ql_trace("Return Code :%x", code);
        return code;
    }
    return QLN_OK;
}

uint32_t CDvsRegClientEx::Search(const SearchCriteria &criteria)
{
    {
        std::lock_guard<std::mutex> guard(m_searchLock);
        m_search = criteria;
        m_hasSearch = true;
    }
    Packet packet = EncodeSearch(0, kSubSearch, criteria);
    return SendCommand(packet, kReplyCapacity);
}

uint32_t CDvsRegClientEx::FindNext(int count, RecordFileList &list)
{
    SearchCriteria criteria;
    {
        std::lock_guard<std::mutex> guard(m_searchLock);
        if (!m_hasSearch)
            return QLN_E_NO_SEARCH;
        // The page size is stored back into the kept criteria, narrowed to a byte, so later pages
        // use this count.
        m_search.per_page = static_cast<uint8_t>(count);
        criteria = m_search;
    }
    list.count = 0;
    list.entries = nullptr;
    Packet packet = EncodeSearch(0, kSubNextPage, criteria);
    const uint32_t result = SendCommand(packet, kPageCapacity);
    if (result != QLN_OK)
        return result;
    ql_trace("BufferSize = %zu", packet.size());
    if (packet.size() <= kRecordListHeadSize)
        return result;
    const std::vector<RemoteRecord> records = ParseRecordList(packet.data(), packet.size());
    if (records.empty())
        return result;
    // The array and each entry are allocated with calloc and handed to the caller through the
    // list.
    auto **entries = static_cast<RecordFileEntry **>(std::calloc(records.size(), sizeof(RecordFileEntry *)));
    if (!entries)
        return QLN_E_NO_MEMORY;
    uint32_t filled = 0;
    for (const RemoteRecord &r : records) {
        auto *entry = static_cast<RecordFileEntry *>(std::calloc(1, sizeof(RecordFileEntry)));
        // When an entry allocation fails, filling stops and count covers only the entries made.
        if (!entry)
            break;
        // The name is cut to leave room for the terminator, which the zeroed allocation provides.
        std::memcpy(entry->name, r.name.data(), std::min(r.name.size(), sizeof entry->name - 1));
        entry->size = r.size;
        ql_trace("Count = %u, File Name = %s", filled, entry->name);
        entries[filled++] = entry;
    }
    list.entries = entries;
    list.count = filled;
    return result;
}

uint32_t CDvsRegClientEx::Control(int type, const ControlParams &params)
{
    Packet packet = EncodeControl(0, type, params);
    return SendCommand(packet, kReplyCapacity);
}

uint32_t CDvsRegClientEx::StreamToOther(const std::string &address, uint16_t port, int channel,
                                        uint16_t streamParameter)
{
    uint8_t check[4];
    // The address is encoded into a scratch buffer first; one that PutAddress rejects returns
    // QLN_E_INVALID_ARGUMENT and nothing is sent.
    if (!PutAddress(check, address))
        return QLN_E_INVALID_ARGUMENT;
    Packet packet =
        EncodeOpenStream(0, kSubOpenStream, address, port, static_cast<uint8_t>(channel), streamParameter);
    return SendCommand(packet, kReplyCapacity);
}

uint32_t CDvsRegClientEx::StopStreamToOther(int channel)
{
    Packet packet = EncodeCloseStream(0, static_cast<uint8_t>(channel));
    return SendCommand(packet, kReplyCapacity);
}

} // namespace qln
