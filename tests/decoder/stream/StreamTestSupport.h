// Builders of pushed streams and a sink that records what the parsers hand on.
#pragma once

#include "QUOLAN_Decoder.h"
#include "stream/StreamParser.h"
#include "stream/StreamTags.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qltest {

// Polls done every 5 ms; false when it still fails after timeoutMs.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

using Bytes = std::vector<uint8_t>;

// The luma plane of a picture handed to the draw callback: the Y bytes of UYVY;
// of RGB565 the high byte with its top five (red) bits, enough for a frame mark.
inline Bytes DrawnLuma(const QL_DRAW_CONTEXT *dc)
{
    Bytes luma(static_cast<size_t>(dc->width) * dc->height);
    for (int y = 0; y < dc->height; ++y) {
        const uint8_t *row = dc->pixels + static_cast<size_t>(y) * dc->stride;
        for (int x = 0; x < dc->width; ++x)
            luma[static_cast<size_t>(y) * dc->width + x] =
                dc->format == QL_DRAW_FMT_UYVY ? row[x * 2 + 1] : static_cast<uint8_t>(row[x * 2 + 1] & 0xF8);
    }
    return luma;
}

inline void AppendU32(Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint32_t Tag(const char *four) { return ql::MakeTag(four[0], four[1], four[2], four[3]); }

// A MediaFrame: 16-byte header, then the payload.
inline Bytes MediaHeader(uint32_t tag, size_t payload, uint64_t time)
{
    Bytes out;
    AppendU32(out, tag);
    AppendU32(out, static_cast<uint32_t>(payload + 8));
    AppendU32(out, static_cast<uint32_t>(time));
    AppendU32(out, static_cast<uint32_t>(time >> 32));
    return out;
}

inline Bytes MediaFrameBytes(uint32_t tag, const Bytes &payload, uint64_t time)
{
    Bytes out = MediaHeader(tag, payload.size(), time);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A frame of the older types: tag, 24-bit length, header filler up to header
// bytes, then the payload.
inline Bytes LegacyFrame(const char *tag, int header, const Bytes &payload)
{
    Bytes out;
    AppendU32(out, Tag(tag));
    if (header >= 8)
        AppendU32(out, static_cast<uint32_t>(payload.size()));
    while (static_cast<int>(out.size()) < header)
        out.push_back(0);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes Filled(size_t n, uint8_t seed)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

struct SinkEvent {
    std::string what; // video, audio, region, alarm, mask, change
    int slot = 0;
    uint32_t tag = 0;
    uint64_t time = 0;
    Bytes data;
};

class RecordingSink : public ql::StreamSink {
public:
    std::vector<SinkEvent> events;
    bool running = true;

    void Video(int slot, const uint8_t *data, int length, uint32_t tag, uint64_t time) override
    {
        events.push_back({"video", slot, tag, time, Bytes(data, data + length)});
    }
    void Audio(int slot, const uint8_t *data, int length) override
    {
        events.push_back({"audio", slot, 0, 0, Bytes(data, data + length)});
    }
    void Region(int slot, const uint8_t *data, int length) override
    {
        events.push_back({"region", slot, 0, 0, Bytes(data, data + length)});
    }
    void Alarm(const uint8_t *data, int length) override
    {
        events.push_back({"alarm", 0, 0, 0, Bytes(data, data + length)});
    }
    void CameraMask(int digit) override { events.push_back({"mask", digit, 0, 0, {}}); }
    void ChannelChange(int digit) override { events.push_back({"change", digit, 0, 0, {}}); }
    bool SlotRunning(int) override { return running; }
};

// A parse buffer driven like the stream engine drives it: append, parse, keep the tail.
class ParseHarness {
public:
    explicit ParseHarness(int type, int kind = 0, int capacity = 1048576) : m_buffer(static_cast<size_t>(capacity))
    {
        state.type = type;
        state.kind = kind;
    }
    // False when the push does not fit the free space (nothing stored).
    bool Push(const Bytes &bytes)
    {
        if (bytes.size() > m_buffer.size() - static_cast<size_t>(m_used))
            return false;
        std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + m_used);
        m_used += static_cast<int>(bytes.size());
        m_used = ql::ParseStream(state, m_buffer.data(), m_used, static_cast<int>(m_buffer.size()), sink);
        return true;
    }
    int Buffered() const { return m_used; }

    ql::StreamParserState state;
    RecordingSink sink;

private:
    Bytes m_buffer;
    int m_used = 0;
};

} // namespace qltest
