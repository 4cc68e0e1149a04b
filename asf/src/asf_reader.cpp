/*
 * Opens an ASF file from a byte source, checks its header and finds the data object, then serves
 * frames by reading fixed-size packets in batches and feeding their payloads to an object
 * assembler that queues complete frames. Frames given to the caller live in numbered slots, and
 * their buffers go back to the assembler for reuse when freed. Seeking and key-frame stepping
 * share a table of key-frame positions, built on first need from the packets the simple index
 * names or from a full scan. Both move the forward reader with placeAt. Positions are kept
 * doubled, so an odd value can mean just after a key frame.
 */
#include "asf_reader.h"

#include <algorithm>
#include <ctime>

#include <ql/platform.h>

namespace asf {
namespace {

// Headers above 64 MiB are refused before the buffer for them is allocated.
constexpr uint64_t kMaxHeaderSize = 64u << 20;
constexpr uint32_t kMinPacketSize = 16;
// Packet sizes outside 16 bytes to 1 MiB are refused in load.
constexpr uint32_t kMaxPacketSize = 1u << 20;
// Forward reading fetches about 256 KiB of whole packets per read: with 3200-byte packets that is
// 81 packets, 259200 bytes.
constexpr size_t kBatchBytes = 256u << 10;
// Once 1024 frames are held unfreed, handOut refuses further frames with ASF_E_STATE.
constexpr size_t kMaxSlots = 1024;       // frames a caller may hold at once
constexpr unsigned kTimeScanPackets = 8; // packets with payloads read at each end for the times
constexpr unsigned kTimeScanLimit = 256; // packets looked at for them, at most
// After this many failed attempts stepKeyFrame gives ASF_E_FORMAT.
constexpr unsigned kStepAttempts = 8;    // damaged key frames passed over in one step

void clearFrame(ASF_FRAME &frame) { frame = ASF_FRAME{}; }

// Creation date (100 ns units since 1601) as the six fields of the file information.
void setStartDate(uint64_t fileTime, ASF_FILE_INFO &info)
{
    // The Unix epoch in the same 100 ns units; an earlier creation time leaves all six date fields
    // zero.
    constexpr uint64_t kUnixEpoch = 116444736000000000ULL;
    if (fileTime < kUnixEpoch) return;
    const time_t seconds = static_cast<time_t>((fileTime - kUnixEpoch) / 10000000ULL);
    struct tm t {};
    // tm_year counts from 1900, so 100 to 355 keeps the year minus 2000 within the uint8_t field;
    // any other year leaves the date unknown.
    if (!gmtime_r(&seconds, &t) || t.tm_year < 100 || t.tm_year > 355) return;
    info.start_year = static_cast<uint8_t>(t.tm_year - 100);
    info.start_month = static_cast<uint8_t>(t.tm_mon + 1);
    info.start_day = static_cast<uint8_t>(t.tm_mday);
    info.start_hour = static_cast<uint8_t>(t.tm_hour);
    info.start_minute = static_cast<uint8_t>(t.tm_min);
    info.start_second = static_cast<uint8_t>(t.tm_sec);
}

} // namespace

int Reader::open(std::unique_ptr<ByteSource> source, std::unique_ptr<Reader> &out, std::string &error)
{
    // out is cleared first so it is null on every failure.
    out.reset();
    if (!source) {
        error = "cannot open the file";
        return ASF_E_IO;
    }
    // The constructor is private, so the reader is built here. Ownership passes to out only when
    // load succeeds; otherwise the reader and its source are destroyed on return.
    std::unique_ptr<Reader> r(new Reader(std::move(source)));
    const int rc = r->load(error);
    if (rc == ASF_OK) out = std::move(r);
    return rc;
}

int Reader::load(std::string &error)
{
    const uint64_t fileSize = m_source->size();
    uint8_t pre[kHeaderPreambleSize];
    // The fixed preamble, a GUID and a 64-bit size, must be readable before the whole header can
    // be sized.
    if (!m_source->readAt(0, pre, sizeof pre)) {
        error = "file too short";
        return ASF_E_FORMAT;
    }
    ByteReader pr(pre, sizeof pre);
    if (readGuid(pr) != guid::kHeader) {
        error = "not an ASF file";
        return ASF_E_FORMAT;
    }
    const uint64_t headerSize = pr.u64();
    // The size must cover the preamble, fit in the file and stay under kMaxHeaderSize, which
    // bounds the vector below.
    if (headerSize < kHeaderPreambleSize || headerSize > fileSize || headerSize > kMaxHeaderSize) {
        error = "header size out of range";
        return ASF_E_FORMAT;
    }
    std::vector<uint8_t> header(static_cast<size_t>(headerSize));
    if (!m_source->readAt(0, header.data(), header.size())) {
        error = "cannot read the header";
        return ASF_E_IO;
    }
    if (!parseHeaderObject({header.data(), header.size()}, m_header, error)) return ASF_E_FORMAT;

    const FileProperties &fp = m_header.file;
    // Only fixed-size packets are read. Minimum and maximum must match, because every packet is
    // located as data start plus index times size.
    if (fp.minPacketSize != fp.maxPacketSize || fp.maxPacketSize < kMinPacketSize ||
        fp.maxPacketSize > kMaxPacketSize) {
        error = "packet size unusable";
        return ASF_E_FORMAT;
    }
    m_packetSize = fp.maxPacketSize;

    // The data object follows the header; a few other top-level objects may come between.
    uint64_t at = headerSize;
    uint64_t dataSize = 0;
    // Looks at up to 16 top-level objects after the header for the data object. Each object
    // skipped must fit in the rest of the file, so at never passes fileSize.
    for (int i = 0;; ++i) {
        uint8_t obj[kDataPreambleSize];
        if (i == 16 || !m_source->readAt(at, obj, sizeof obj)) {
            error = "no data object";
            return ASF_E_FORMAT;
        }
        ByteReader orr(obj, sizeof obj);
        const Guid id = readGuid(orr);
        const uint64_t size = orr.u64();
        if (id == guid::kData) {
            dataSize = size;
            break;
        }
        // A size below an object header would stop the walk from advancing.
        if (size < kObjectHeaderSize || size > fileSize - at) {
            error = "no data object";
            return ASF_E_FORMAT;
        }
        at += size;
    }
    m_dataStart = at + kDataPreambleSize;
    // A data object whose size is unset or runs past the end (a file cut short) ends with the file.
    const bool sizeValid = dataSize >= kDataPreambleSize && dataSize <= fileSize - at;
    m_cutShort = dataSize >= kDataPreambleSize && !sizeValid;
    const uint64_t dataEnd = sizeValid ? at + dataSize : fileSize;
    // Trailing bytes shorter than one packet are dropped by the integer division.
    m_packetCount = (dataEnd - m_dataStart) / m_packetSize;
    // The packet count from the file properties can only lower the count, and only when the data
    // object's size was trusted.
    if (fp.packetCount > 0 && fp.packetCount < m_packetCount && sizeValid) m_packetCount = fp.packetCount;
    // An index is looked for only after a data object whose end is known.
    if (sizeValid) loadIndex(dataEnd);

    // Seeking follows the video stream when there is one, otherwise the first stream in the
    // header. Without video, m_keysOnly is false and every object start counts as a seek point.
    m_seekStream = m_header.videoStream >= 0 ? m_header.videoStream : m_header.streams.front().number;
    m_keysOnly = m_header.videoStream >= 0;
    for (const auto &s : m_header.streams)
        if (s.number == m_header.audioStream && s.spread.active()) {
            m_spreadStream = s.number;
            m_spread = s.spread;
        }
    // The batch holds a whole number of packets, and at least one even when a packet exceeds
    // kBatchBytes.
    m_batch.resize(std::max<size_t>(kBatchBytes / m_packetSize, 1) * m_packetSize);
    // Runs last because findTimes parses packets through m_dataStart, m_packetSize and
    // m_packetCount.
    fillInfo();
    return ASF_OK;
}

void Reader::loadIndex(uint64_t at)
{
    const uint64_t fileSize = m_source->size();
    // Up to eight objects after the data are looked at; the walk stops once less than an object
    // header remains.
    for (int i = 0; i < 8 && fileSize - at >= kObjectHeaderSize; ++i) {
        uint8_t obj[kObjectHeaderSize];
        if (!m_source->readAt(at, obj, sizeof obj)) return;
        ByteReader r(obj, sizeof obj);
        const Guid id = readGuid(r);
        const uint64_t size = r.u64();
        if (size < kObjectHeaderSize || size > fileSize - at) return;
        // Only a simple index of up to 64 MiB is read. A failed read or parse leaves m_index
        // empty, so the key table falls back to a full scan.
        if (id == guid::kSimpleIndex && size <= (64u << 20)) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            if (m_source->readAt(at, bytes.data(), bytes.size()) && parseSimpleIndex({bytes.data(), bytes.size()}, m_index))
                return;
            m_index = SimpleIndex{};
            return;
        }
        at += size;
    }
}

void Reader::fillInfo()
{
    m_info = ASF_FILE_INFO{};
    m_info.video_stream = m_header.videoStream;
    m_info.audio_stream = m_header.audioStream;
    m_info.binary_stream = m_header.binaryStream;
    for (const auto &s : m_header.streams) {
        if (s.number == m_header.videoStream) m_info.video = s.video;
        if (s.number == m_header.audioStream) m_info.audio = s.audio;
    }
    setStartDate(m_header.file.creationTime, m_info);

    int64_t first = 0, last = 0;
    // When no payload is found near either end, the times stay zero. m_lastTimeMs then stays 0, so
    // every seek to a time above 0 gives ASF_E_RANGE.
    if (findTimes(first, last)) {
        m_info.first_time_ms = first;
        m_lastTimeMs = last;
        // Example: last = 3725400 ms gives s = 3725, which is 1 hour, 2 minutes and 5 seconds. A
        // negative time counts as 0.
        const int64_t s = std::max<int64_t>(last, 0) / 1000;
        m_info.last_hour = static_cast<int32_t>(std::min<int64_t>(s / 3600, INT32_MAX));
        m_info.last_minute = static_cast<int32_t>(s / 60 % 60);
        m_info.last_second = static_cast<int32_t>(s % 60);
    }
}

// The earliest and latest presentation times of the payloads near each end of the data.
bool Reader::findTimes(int64_t &firstMs, int64_t &lastMs)
{
    Packet packet;
    bool found = false;
    unsigned used = 0;
    // Scans forward until eight packets with payloads have been seen, or 256 packets have been
    // looked at, keeping the smallest time. Packets that yield no payloads do not count toward the
    // eight.
    for (uint64_t i = 0; i < m_packetCount && i < kTimeScanLimit && used < kTimeScanPackets; ++i) {
        parseAt(i, packet);
        used += packet.payloads.empty() ? 0 : 1;
        for (const auto &p : packet.payloads) {
            firstMs = found ? std::min(firstMs, timeOf(p.presentationMs)) : timeOf(p.presentationMs);
            found = true;
        }
    }
    if (!found) return false;
    // The backward scan starts from the first time, so lastMs is never below firstMs.
    lastMs = firstMs;
    used = 0;
    for (uint64_t k = 0; k < m_packetCount && k < kTimeScanLimit && used < kTimeScanPackets; ++k) {
        // k = 0 is the last packet.
        parseAt(m_packetCount - 1 - k, packet);
        used += packet.payloads.empty() ? 0 : 1;
        for (const auto &p : packet.payloads) lastMs = std::max(lastMs, timeOf(p.presentationMs));
    }
    return true;
}

bool Reader::readPackets(uint64_t first, uint64_t count, std::vector<uint8_t> &buffer)
{
    // The buffer grows but never shrinks. first times the packet size is the offset from the start
    // of the data.
    const size_t bytes = static_cast<size_t>(count) * m_packetSize;
    if (buffer.size() < bytes) buffer.resize(bytes);
    return m_source->readAt(m_dataStart + first * m_packetSize, buffer.data(), bytes);
}

bool Reader::parseAt(uint64_t index, Packet &packet)
{
    packet.payloads.clear();
    // Uses its own buffer, so the batch cached for forward reading is left untouched.
    std::vector<uint8_t> bytes;
    if (!readPackets(index, 1, bytes)) return false;
    return parsePacket({bytes.data(), m_packetSize}, packet);
}

const uint8_t *Reader::forwardPacket(uint64_t index)
{
    // Refills the batch starting at index. Near the end the count shrinks to the packets left:
    // with 81 per batch and 10 left, it reads 10.
    if (index < m_batchFirst || index >= m_batchFirst + m_batchCount) {
        const uint64_t perBatch = m_batch.size() / m_packetSize;
        const uint64_t count = std::min(perBatch, m_packetCount - index);
        // The range is cleared before reading, so a failed read leaves no stale batch behind.
        m_batchCount = 0;
        if (!readPackets(index, count, m_batch)) return nullptr;
        m_batchFirst = index;
        m_batchCount = count;
    }
    return m_batch.data() + (index - m_batchFirst) * m_packetSize;
}

int Reader::next(Frame &frame)
{
    for (;;) {
        // Frames already complete are handed out before more packets are read, so one packet can
        // yield several frames over several calls.
        if (!m_ready.empty()) {
            frame = std::move(m_ready.front());
            m_ready.pop_front();
            // Spread audio is unscrambled as it leaves the queue, with m_scratch as working space.
            if (frame.stream == m_spreadStream) unscramble(m_spread, frame.data, m_scratch);
            return ASF_OK;
        }
        if (m_nextPacket >= m_packetCount) {
            // Partial objects still held by the assembler are discarded at the end.
            m_assembler.reset();
            return ASF_END;
        }
        const uint64_t index = m_nextPacket;
        const uint8_t *bytes = forwardPacket(index);
        if (!bytes) {
            ql_trace("asf: read error at packet %llu", static_cast<unsigned long long>(index));
            // A read error ends the frames: later calls give ASF_END.
            m_nextPacket = m_packetCount;
            return ASF_E_IO;
        }
        // The counter advances before parsing, so a damaged packet is passed over, not retried.
        ++m_nextPacket;
        if (!parsePacket({bytes, m_packetSize}, m_packet)) {
            ++m_damagedPackets;
            ql_trace("asf: damaged packet %llu skipped", static_cast<unsigned long long>(index));
        }
        // The snapshot lets one trace be written per packet in which the assembler dropped an
        // incomplete object.
        const uint64_t dropped = m_assembler.dropped();
        for (const Payload &p : m_packet.payloads) {
            // After placeAt, the payloads before the key frame in its first packet are skipped, so
            // reading starts at the key frame.
            if (index == m_skipPacket && p.ordinal < m_skipOrdinal) continue;
            m_assembler.feed(p, index, m_ready);
        }
        if (m_assembler.dropped() != dropped)
            ql_trace("asf: incomplete media object dropped at packet %llu", static_cast<unsigned long long>(index));
    }
}

int Reader::handOut(Frame &&f, ASF_FRAME &frame)
{
    // Takes the first free slot. The number stored in ASF_FRAME is the index plus 1, so 0 means no
    // slot.
    size_t slot = 0;
    while (slot < m_slots.size() && m_slots[slot].used) ++slot;
    if (slot == m_slots.size()) {
        // At the limit the frame's buffer is recycled and the frame is not handed out.
        if (m_slots.size() == kMaxSlots) {
            recycle(f);
            return ASF_E_STATE;
        }
        m_slots.emplace_back();
    }
    Slot &s = m_slots[slot];
    s.used = true;
    if (s.data.capacity() > 0) m_assembler.giveBuffer(std::move(s.data));
    s.data = std::move(f.data);
    // The time handed out has the preroll removed by timeOf.
    frame.time_ms = timeOf(f.presentationMs);
    frame.data = s.data.data();
    frame.size = static_cast<uint32_t>(s.data.size());
    frame.stream_number = f.stream;
    frame.key_frame = f.key ? 1 : 0;
    frame.slot = static_cast<uint32_t>(slot + 1);
    return ASF_OK;
}

int Reader::readFrame(ASF_FRAME &frame)
{
    clearFrame(frame);
    Frame f;
    const int rc = next(f);
    if (rc != ASF_OK) return rc;
    // Each frame of the seek stream moves the step reference to its doubled (even) position. A
    // backward step then finds key frames strictly before it, and a forward step those after it.
    if (f.stream == m_seekStream) m_refPosition = 2 * f.position;
    return handOut(std::move(f), frame);
}

int Reader::freeFrame(ASF_FRAME &frame)
{
    // The slot is taken before the frame is zeroed. Slot 0, an empty or already freed frame, is
    // accepted and does nothing.
    const uint32_t slot = frame.slot;
    clearFrame(frame);
    if (slot == 0) return ASF_OK;
    // A slot out of range or already free gives ASF_E_ARGUMENT.
    if (slot > m_slots.size() || !m_slots[slot - 1].used) return ASF_E_ARGUMENT;
    Slot &s = m_slots[slot - 1];
    s.used = false;
    // The buffer goes back to the assembler for later frames.
    m_assembler.giveBuffer(std::move(s.data));
    s.data = {};
    return ASF_OK;
}

void Reader::clearPending()
{
    // Queued frames return their buffers before the queue and the partial objects are dropped, so
    // repositioning loses no buffers.
    for (auto &f : m_ready) recycle(f);
    m_ready.clear();
    m_assembler.reset();
}

void Reader::rewind()
{
    clearPending();
    m_nextPacket = 0;
    m_skipPacket = UINT64_MAX;
    // -1 is below every position: a backward step gives ASF_END and a forward step the first key
    // frame.
    m_refPosition = -1;
}

void Reader::placeAt(int64_t position)
{
    clearPending();
    // Halving a doubled position gives the packet index above the low 7 bits and the payload
    // ordinal in them. Example: 1286 gives 643, which is packet 5, ordinal 3.
    const int64_t raw = position / 2;
    m_nextPacket = static_cast<uint64_t>(raw) >> 7;
    m_skipPacket = m_nextPacket;
    m_skipOrdinal = static_cast<uint16_t>(raw & 0x7F);
}

int Reader::seek(int64_t timeMs)
{
    if (timeMs < 0) return ASF_E_RANGE;
    // Time 0 always means the very start, without building the key table.
    if (timeMs == 0) {
        rewind();
        return ASF_OK;
    }
    // Times past the last frame found by findTimes are refused.
    if (m_packetCount == 0 || timeMs > m_lastTimeMs) return ASF_E_RANGE;
    ensureKeyTable();
    const KeyEntry *best = nullptr;
    // m_keys is in file order, and the last entry whose time is at or before timeMs wins: with
    // entries at 0, 2000 and 4000 ms, a seek to 3500 picks 2000.
    for (const auto &k : m_keys)
        if (k.timeMs <= timeMs) best = &k;
    if (!best) {
        rewind();
        return ASF_OK;
    }
    placeAt(best->position);
    // The reference is set one past the key frame (odd). A backward step therefore returns this
    // key frame, and a forward step the one after it.
    m_refPosition = best->position + 1;
    return ASF_OK;
}

int Reader::seekToEnd()
{
    clearPending();
    m_nextPacket = m_packetCount;
    m_skipPacket = UINT64_MAX;
    // INT64_MAX makes a backward step pick the last key frame and a forward step find none.
    m_refPosition = INT64_MAX;
    return ASF_OK;
}

int Reader::stepKeyFrame(ASF_FRAME &frame, int direction)
{
    clearFrame(frame);
    if (direction == 0) return ASF_E_ARGUMENT;
    ensureKeyTable();
    // Each attempt moves the reference to its target, so after a damaged key frame the next
    // attempt continues beyond it in the same direction.
    for (unsigned attempt = 0; attempt < kStepAttempts; ++attempt) {
        const KeyEntry *target = nullptr;
        if (direction < 0) {
            for (const auto &k : m_keys)
                if (k.position < m_refPosition) target = &k;
        } else {
            for (const auto &k : m_keys)
                if (k.position > m_refPosition) {
                    target = &k;
                    break;
                }
        }
        if (!target) return ASF_END;
        const int64_t position = target->position;
        placeAt(position);
        m_refPosition = position;
        // The key frame is the first object of its stream from that place on; a
        // damaged one is passed over for the next key frame in the same direction.
        Frame f;
        int rc;
        while ((rc = next(f)) == ASF_OK) {
            if (f.stream != m_seekStream) {
                recycle(f);
                continue;
            }
            // The first frame of the seek stream must start exactly at the table position;
            // otherwise this key frame is treated as damaged.
            if (2 * f.position == position) return handOut(std::move(f), frame);
            recycle(f);
            break;
        }
        // Read errors return at once; ASF_END or a mismatch moves on to the next attempt.
        if (rc == ASF_E_IO) return rc;
    }
    return ASF_E_FORMAT;
}

void Reader::collectKeys(const Packet &packet, uint64_t index)
{
    // An entry is taken only where a payload of the seek stream starts its object (offset 0) and
    // is not compressed. With a video stream it must also be marked key.
    for (const Payload &p : packet.payloads)
        if (p.stream == m_seekStream && p.offset == 0 && !p.compressed && (p.key || !m_keysOnly))
            m_keys.push_back({timeOf(p.presentationMs), 2 * payloadPosition(index, p.ordinal)});
}

void Reader::ensureKeyTable()
{
    // The table is built once per reader; the flag is set first, so a build that finds nothing is
    // not repeated.
    if (m_keysBuilt) return;
    m_keysBuilt = true;
    Packet packet;
    if (!m_index.entries.empty()) {
        std::vector<uint64_t> packets;
        // Entries past the packet count are dropped and duplicates removed, so each packet the
        // index names is parsed once.
        for (const auto &e : m_index.entries)
            if (e.packet < m_packetCount) packets.push_back(e.packet);
        std::sort(packets.begin(), packets.end());
        packets.erase(std::unique(packets.begin(), packets.end()), packets.end());
        for (uint64_t p : packets) {
            parseAt(p, packet);
            collectKeys(packet, p);
        }
    }
    // A read error stops the scan, keeping the entries found so far.
    if (m_keys.empty()) {
        // No index, or one that points at no key frame: scan every packet.
        std::vector<uint8_t> buffer;
        const uint64_t perBatch = std::max<uint64_t>(kBatchBytes / m_packetSize, 1);
        for (uint64_t first = 0; first < m_packetCount; first += perBatch) {
            const uint64_t count = std::min(perBatch, m_packetCount - first);
            if (!readPackets(first, count, buffer)) break;
            for (uint64_t i = 0; i < count; ++i) {
                parsePacket({buffer.data() + i * m_packetSize, m_packetSize}, packet);
                collectKeys(packet, first + i);
            }
        }
    }
    // Sorted and deduplicated by position; seek and stepKeyFrame rely on this file order.
    std::sort(m_keys.begin(), m_keys.end(),
              [](const KeyEntry &a, const KeyEntry &b) { return a.position < b.position; });
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end(),
                             [](const KeyEntry &a, const KeyEntry &b) { return a.position == b.position; }),
                 m_keys.end());
}

} // namespace asf
