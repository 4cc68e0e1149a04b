// Reads an ASF file frame by frame, streaming packets from its source.
// Seeking and key-frame stepping use a table of key frames built on first
// need from the simple index, or by a scan of the packets when there is none.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "asf/asf.h"
#include "byte_source.h"
#include "header_parser.h"
#include "object_assembler.h"
#include "packet_parser.h"
#include "simple_index.h"

namespace asf {

class Reader {
public:
    // ASF_OK with a reader, or ASF_E_FORMAT / ASF_E_IO; error holds the reason.
    static int open(std::unique_ptr<ByteSource> source, std::unique_ptr<Reader> &out, std::string &error);

    const ASF_FILE_INFO &info() const { return m_info; }
    // The data object states more bytes than the file holds.
    bool cutShort() const { return m_cutShort; }
    const AsfHeader &header() const { return m_header; }
    uint64_t packetCount() const { return m_packetCount; }
    uint64_t damagedPackets() const { return m_damagedPackets; }
    uint64_t droppedObjects() const { return m_assembler.dropped(); }

    int readFrame(ASF_FRAME &frame);
    int freeFrame(ASF_FRAME &frame);
    int seek(int64_t timeMs);
    int seekToEnd();
    int stepKeyFrame(ASF_FRAME &frame, int direction);

private:
    struct KeyEntry {
        int64_t timeMs;
        int64_t position; // 2 x payloadPosition
    };
    struct Slot {
        bool used = false;
        std::vector<uint8_t> data;
    };

    explicit Reader(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}
    int load(std::string &error);
    void fillInfo();
    bool findTimes(int64_t &firstMs, int64_t &lastMs);
    void loadIndex(uint64_t dataEnd);

    int next(Frame &frame);
    const uint8_t *forwardPacket(uint64_t index);
    bool readPackets(uint64_t first, uint64_t count, std::vector<uint8_t> &buffer);
    bool parseAt(uint64_t index, Packet &packet);
    void placeAt(int64_t position);
    void rewind();
    void clearPending();
    void ensureKeyTable();
    void collectKeys(const Packet &packet, uint64_t index);
    int handOut(Frame &&f, ASF_FRAME &frame);
    void recycle(Frame &f) { m_assembler.giveBuffer(std::move(f.data)); }
    int64_t timeOf(uint32_t presentationMs) const
    {
        return static_cast<int64_t>(presentationMs) - static_cast<int64_t>(m_header.file.prerollMs);
    }

    std::unique_ptr<ByteSource> m_source;
    AsfHeader m_header;
    ASF_FILE_INFO m_info{};
    SimpleIndex m_index;
    uint64_t m_dataStart = 0;
    uint32_t m_packetSize = 0;
    uint64_t m_packetCount = 0;
    int64_t m_lastTimeMs = 0;
    int m_seekStream = -1;
    bool m_keysOnly = true;
    bool m_cutShort = false;
    int m_spreadStream = -1; // audio stream stored with audio spread
    AudioSpread m_spread;
    std::vector<uint8_t> m_scratch;

    // Forward reading: packets are read in batches.
    std::vector<uint8_t> m_batch;
    uint64_t m_batchFirst = 0;
    uint64_t m_batchCount = 0;
    uint64_t m_nextPacket = 0;
    uint64_t m_skipPacket = UINT64_MAX; // payloads before m_skipOrdinal of this packet are passed over
    uint16_t m_skipOrdinal = 0;
    Packet m_packet;
    ObjectAssembler m_assembler;
    std::deque<Frame> m_ready;
    uint64_t m_damagedPackets = 0;

    // Key-frame stepping: the place that steps are taken from.
    int64_t m_refPosition = -1;
    bool m_keysBuilt = false;
    std::vector<KeyEntry> m_keys;

    std::vector<Slot> m_slots;
};

} // namespace asf
