// Little-endian reading and writing over byte buffers. The reader never reads
// outside its span: a read past the end yields zero and marks the reader failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace asf {

struct ByteSpan {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(ByteSpan span) : m_data(span.data), m_size(span.size) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    const uint8_t *here() const { return m_data + m_pos; }

    uint8_t u8() { return static_cast<uint8_t>(read(1)); }
    uint16_t u16() { return static_cast<uint16_t>(read(2)); }
    uint32_t u32() { return static_cast<uint32_t>(read(4)); }
    uint64_t u64() { return read(8); }
    // A field whose width is given by a two-bit length type: 0, 1, 2 or 4 bytes.
    uint32_t sized(unsigned lengthType)
    {
        static const unsigned widths[4] = {0, 1, 2, 4};
        return static_cast<uint32_t>(read(widths[lengthType & 3]));
    }
    bool skip(uint64_t n)
    {
        if (!m_ok || n > remaining()) return fail();
        m_pos += static_cast<size_t>(n);
        return true;
    }
    // The next n bytes as a span; an empty span and failure when they are not there.
    ByteSpan take(uint64_t n)
    {
        if (!m_ok || n > remaining()) {
            fail();
            return {};
        }
        ByteSpan s{m_data + m_pos, static_cast<size_t>(n)};
        m_pos += static_cast<size_t>(n);
        return s;
    }
    bool fail()
    {
        m_ok = false;
        m_pos = m_size;
        return false;
    }

private:
    uint64_t read(unsigned n)
    {
        if (!m_ok || n > remaining()) {
            fail();
            return 0;
        }
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) v |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t> &out) : m_out(out) {}
    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void bytes(const void *p, size_t n)
    {
        const auto *b = static_cast<const uint8_t *>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    void zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
    size_t size() const { return m_out.size(); }
    // Overwrites a 64-bit value written earlier at offset at.
    void patch64(size_t at, uint64_t v)
    {
        for (unsigned i = 0; i < 8; ++i) m_out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    void put(uint64_t v, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> &m_out;
};

} // namespace asf
