/*
 * Packs media objects into fixed-size packets. add appends 17-byte payload headers and data to
 * m_payloads, and when the packet is full or holds 63 payloads it calls emit. emit prefixes a
 * 14-byte header, pads with zeros to the packet size and passes the packet to the sink. m_emitted
 * numbers the packets, so add can report which packets an object spans.
 */
#include "packet_writer.h"

#include <algorithm>

#include "bytes.h"

namespace asf {

PacketWriter::PacketWriter(uint32_t packetSize, Sink sink) : m_packetSize(packetSize), m_sink(std::move(sink))
{
    m_payloads.reserve(packetSize);
    m_packet.reserve(packetSize);
}

bool PacketWriter::add(uint8_t stream, bool key, uint8_t objectNumber, uint32_t presentationMs, const uint8_t *data,
                       uint32_t size, uint64_t &first, uint64_t &last)
{
    const size_t capacity = m_packetSize - kPacketHeaderSize;
    uint32_t offset = 0;
    bool started = false;
    while (offset < size) {
        size_t room = capacity - m_payloads.size();
        // A payload needs its header plus at least one data byte; 63 is the most the six-bit
        // payload count holds.
        if (m_count == 63 || room < kPayloadHeaderSize + 1) {
            if (!emit()) return false;
            room = capacity;
        }
        // The first payload of a packet fixes its send time.
        if (m_count == 0) {
            // Send times never go backwards.
            m_sendTime = std::max(m_lastSendTime, presentationMs);
            m_lastSendTime = m_sendTime;
        }
        // E.g. packet size 1000 gives capacity 986, so an empty packet takes a chunk of up to 969
        // bytes.
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(size - offset, room - kPayloadHeaderSize));
        ByteWriter w(m_payloads);
        w.u8(static_cast<uint8_t>((stream & 0x7F) | (key ? 0x80 : 0)));
        w.u8(objectNumber);
        w.u32(offset);
        w.u8(8);
        w.u32(size);
        w.u32(presentationMs);
        w.u16(static_cast<uint16_t>(chunk));
        w.bytes(data + offset, chunk);
        ++m_count;
        // first is set by the first chunk only; last may name the packet still in progress.
        if (!started) first = m_emitted;
        started = true;
        last = m_emitted;
        offset += chunk;
    }
    return true;
}

bool PacketWriter::flush() { return m_count == 0 || emit(); }

bool PacketWriter::emit()
{
    // Padding is the room the header and payloads leave.
    const size_t padding = m_packetSize - kPacketHeaderSize - m_payloads.size();
    m_packet.clear();
    ByteWriter w(m_packet);
    w.u8(0x82); // error correction data follows, 2 bytes
    w.u8(0);
    w.u8(0);
    w.u8(0x11); // multiple payloads, padding length as a 16-bit field
    w.u8(0x5D); // 8-bit stream, object number and replicated length; 32-bit offset
    w.u16(static_cast<uint16_t>(padding));
    w.u32(m_sendTime);
    w.u16(0); // duration
    w.u8(static_cast<uint8_t>(0x80 | m_count)); // payload lengths are 16-bit
    w.bytes(m_payloads.data(), m_payloads.size());
    w.zeros(padding);
    m_payloads.clear();
    m_count = 0;
    ++m_emitted;
    return m_sink(m_packet.data(), m_packet.size());
}

} // namespace asf
