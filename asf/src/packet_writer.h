// Cuts media objects into payloads of fixed-size data packets.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace asf {

class PacketWriter {
public:
    // sink receives each complete packet; a false result stops the writing.
    using Sink = std::function<bool(const uint8_t *packet, size_t size)>;

    PacketWriter(uint32_t packetSize, Sink sink);

    // Adds one media object; first and last receive the numbers of the packets
    // that hold its first and last bytes.
    bool add(uint8_t stream, bool key, uint8_t objectNumber, uint32_t presentationMs, const uint8_t *data,
             uint32_t size, uint64_t &first, uint64_t &last);
    // Writes the packet in progress, padded.
    bool flush();
    uint64_t packetCount() const { return m_emitted; }
    uint32_t packetSize() const { return m_packetSize; }

    static constexpr size_t kPacketHeaderSize = 14;
    static constexpr size_t kPayloadHeaderSize = 17;

private:
    bool emit();

    uint32_t m_packetSize;
    Sink m_sink;
    std::vector<uint8_t> m_payloads; // payload headers and data of the packet in progress
    unsigned m_count = 0;
    uint32_t m_sendTime = 0;
    uint32_t m_lastSendTime = 0;
    uint64_t m_emitted = 0;
    std::vector<uint8_t> m_packet;
};

} // namespace asf
