// Joins payload fragments into whole media objects (frames). No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "packet_parser.h"

namespace asf {

// Place of a payload in the data: packet index and payload ordinal, ordered.
inline int64_t payloadPosition(uint64_t packet, uint16_t ordinal)
{
    return static_cast<int64_t>((packet << 7) | (ordinal & 0x7F));
}

struct Frame {
    int stream = 0;
    bool key = false;
    uint32_t presentationMs = 0; // preroll included
    int64_t position = 0;        // payloadPosition of its first fragment
    std::vector<uint8_t> data;
};

class ObjectAssembler {
public:
    static constexpr uint32_t kMaxObjectSize = 32u << 20;

    // Feeds one payload of packet `packet`; complete frames go to the back of out.
    void feed(const Payload &p, uint64_t packet, std::deque<Frame> &out);
    // Forgets every object in progress (after a seek or a damaged packet).
    void reset();
    // Objects given up because of missing or inconsistent fragments.
    uint64_t dropped() const { return m_dropped; }

    // Frame buffers are reused: the reader hands back the data of freed frames.
    std::vector<uint8_t> takeBuffer();
    void giveBuffer(std::vector<uint8_t> &&buffer);

private:
    struct Partial {
        bool active = false;
        bool key = false;
        uint32_t objectNumber = 0;
        uint32_t size = 0;
        uint32_t presentationMs = 0;
        int64_t position = 0;
        std::vector<uint8_t> data;
    };

    void emitWhole(const Payload &p, const uint8_t *data, size_t size, uint32_t presentationMs,
                   int64_t position, std::deque<Frame> &out);
    void drop(Partial &partial);

    std::array<Partial, 128> m_partial;
    std::vector<std::vector<uint8_t>> m_spare;
    uint64_t m_dropped = 0;
};

} // namespace asf
