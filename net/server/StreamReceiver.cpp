/*
 * Takes one channel's received stream, counts it, optionally saves it to a file and feeds its
 * payloads to a decoder. Deliver hands raw bytes to m_splitter, which calls Payload for each
 * complete chunk. Mode 0 saves the raw bytes behind a header holding the start and end times. Any
 * other mode saves only the chunk payloads.
 */
#include "server/StreamReceiver.h"

#include "ql/platform.h"

namespace qln {

namespace {
constexpr size_t kMaxSavePath = 512;
}

StreamReceiver::~StreamReceiver()
{
    if (m_saveFile)
        StopSave();
}

void StreamReceiver::Deliver(const uint8_t *data, size_t size)
{
    m_received += size;
    // Mode 0 saves the bytes exactly as received, before splitting.
    if (m_saveFile && m_saveMode == 0 && std::fwrite(data, 1, size, m_saveFile) != size)
        ql_trace("WireLib: channel %d: writing the saved stream failed", m_channel);
    // Bytes the splitter cannot take are lost, from both the chunks and the decoder; mode 0 has
    // already saved them.
    if (!m_splitter.Push(data, size, [this](const MediaChunk &c) { Payload(c); }))
        ql_trace("WireLib: channel %d: %zu bytes do not fit the stream buffer, dropped", m_channel, size);
}

void StreamReceiver::Payload(const MediaChunk &chunk)
{
    ++m_chunks;
    if (m_saveFile && m_saveMode != 0 && std::fwrite(chunk.payload, 1, chunk.payloadSize, m_saveFile) != chunk.payloadSize)
        ql_trace("WireLib: channel %d: writing the saved stream failed", m_channel);
    if (!m_decoder)
        return;
    if (chunk.tag == QL_TAG_SIDE_DATA && !m_carrier)
        return;
    MediaFrame record;
    record.tag = chunk.tag;
    // The length covers the payload plus 8, e.g. a 1000-byte payload gives 1008.
    record.length = static_cast<uint32_t>(chunk.payloadSize + 8);
    // The 64-bit timestamp is split into two 32-bit halves.
    record.time_low = static_cast<uint32_t>(chunk.timeStamp);
    record.time_high = static_cast<uint32_t>(chunk.timeStamp >> 32);
    QL_InputDataToDecodeBuffer(m_decoder, reinterpret_cast<const uint8_t *>(&record), sizeof record);
    QL_InputDataToDecodeBuffer(m_decoder, chunk.payload, static_cast<uint32_t>(chunk.payloadSize));
}

uint32_t StreamReceiver::StartSave(const std::string &path, int mode)
{
    if (path.empty() || path.size() > kMaxSavePath)
        return QLN_E_INVALID_ARGUMENT;
    if (m_saveFile)
        return QLN_E_ALREADY_SAVING;
    // "w+b" creates or truncates the file and allows it to be read and written.
    std::FILE *file = std::fopen(path.c_str(), "w+b");
    if (!file)
        return QLN_E_FILE_OPEN;
    m_saveFile = file;
    m_saveMode = mode;
    if (mode == 0) {
        m_saveStart = LocalSaveTime();
        // The end time is not known yet, so the start time fills both fields; StopSave rewrites
        // the header over it.
        const SaveHeader header = EncodeSaveHeader(m_saveStart, m_saveStart);
        std::fwrite(header.data(), 1, header.size(), m_saveFile);
    }
    return QLN_OK;
}

uint32_t StreamReceiver::StopSave()
{
    if (!m_saveFile)
        return QLN_E_NOT_SAVING;
    if (m_saveMode == 0) {
        const SaveHeader header = EncodeSaveHeader(m_saveStart, LocalSaveTime());
        // If seeking fails, the header keeps the start time as its end time.
        if (std::fseek(m_saveFile, 0, SEEK_SET) == 0)
            std::fwrite(header.data(), 1, header.size(), m_saveFile);
    }
    std::fclose(m_saveFile);
    m_saveFile = nullptr;
    return QLN_OK;
}

} // namespace qln
