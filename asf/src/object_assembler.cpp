/*
 * Reassembles media objects from parsed payloads, keeping at most one object in progress for each
 * of 128 stream slots and recycling frame buffers through a small spare pool. feed picks a route:
 * compressed payloads yield one frame per sub-payload, and whole payloads yield a frame at once.
 * Other fragments are appended to the slot's partial until its stated size is reached. Fragments
 * that fail to continue it exactly are counted in m_dropped.
 */
#include "object_assembler.h"

#include <algorithm>

namespace asf {

// Hands out a spare buffer emptied but keeping its capacity; with no spare, a fresh empty vector.
std::vector<uint8_t> ObjectAssembler::takeBuffer()
{
    if (m_spare.empty()) return {};
    std::vector<uint8_t> b = std::move(m_spare.back());
    m_spare.pop_back();
    b.clear();
    return b;
}

// Buffers above kMaxObjectSize of capacity are let go, so the pool holds at most 16 buffers of 32
// MiB each.
void ObjectAssembler::giveBuffer(std::vector<uint8_t> &&buffer)
{
    // A few spare buffers are enough for the frames a caller holds at once.
    if (m_spare.size() < 16 && buffer.capacity() <= kMaxObjectSize) m_spare.push_back(std::move(buffer));
}

void ObjectAssembler::reset()
{
    // Returns the buffers of active partials to the pool; unlike drop, nothing is counted as
    // dropped.
    for (auto &p : m_partial)
        if (p.active) {
            p.active = false;
            giveBuffer(std::move(p.data));
            p.data = {};
        }
}

void ObjectAssembler::drop(Partial &partial)
{
    partial.active = false;
    giveBuffer(std::move(partial.data));
    partial.data = {};
    ++m_dropped;
}

void ObjectAssembler::emitWhole(const Payload &p, const uint8_t *data, size_t size, uint32_t presentationMs,
                                int64_t position, std::deque<Frame> &out)
{
    Frame f;
    f.stream = p.stream;
    f.key = p.key;
    f.presentationMs = presentationMs;
    f.position = position;
    f.data = takeBuffer();
    f.data.assign(data, data + size);
    out.push_back(std::move(f));
}

void ObjectAssembler::feed(const Payload &p, uint64_t packet, std::deque<Frame> &out)
{
    const int64_t position = payloadPosition(packet, p.ordinal);
    // The seven-bit mask keeps the index inside the 128 slots of m_partial.
    Partial &partial = m_partial[p.stream & 0x7F];

    if (p.compressed) {
        // Sub-payloads: each one whole object, times spaced by the delta.
        ByteReader r(p.data);
        uint32_t time = p.presentationMs;
        // Each sub-payload is a size byte and that many bytes; a truncated one ends the loop with
        // one drop. A zero size emits nothing but still advances time: presentation 1000 and delta
        // 40 give 1000, 1040, 1080.
        while (r.remaining() > 0) {
            const uint8_t size = r.u8();
            ByteSpan sub = r.take(size);
            if (!r.ok()) {
                ++m_dropped;
                break;
            }
            if (size > 0) emitWhole(p, sub.data, sub.size, time, position, out);
            time += p.timeDelta;
        }
        return;
    }
    if (p.objectSize == 0) {
        emitWhole(p, p.data.data, p.data.size, p.presentationMs, position, out);
        return;
    }
    // Checking offset < objectSize first keeps objectSize - offset from underflowing.
    if (p.objectSize > kMaxObjectSize || p.offset >= p.objectSize || p.data.size > p.objectSize - p.offset) {
        ++m_dropped;
        return;
    }
    if (p.offset == 0) {
        if (partial.active) drop(partial); // the object before it never completed
        if (p.data.size == p.objectSize) {
            emitWhole(p, p.data.data, p.data.size, p.presentationMs, position, out);
            return;
        }
        partial.active = true;
        partial.key = p.key;
        partial.objectNumber = p.objectNumber;
        partial.size = p.objectSize;
        partial.presentationMs = p.presentationMs;
        partial.position = position;
        partial.data = takeBuffer();
        // At most 256 KiB is reserved up front, so a large stated size allocates only as its bytes
        // arrive.
        partial.data.reserve(std::min<uint32_t>(p.objectSize, 256u << 10));
        partial.data.assign(p.data.data, p.data.data + p.data.size);
        return;
    }
    // A continuation must extend the object in progress exactly.
    if (!partial.active || partial.objectNumber != p.objectNumber || partial.size != p.objectSize ||
        partial.data.size() != p.offset) {
        // A mismatch on the same object number abandons that object; otherwise only the stray
        // fragment is counted.
        if (partial.active && partial.objectNumber == p.objectNumber) drop(partial);
        else ++m_dropped;
        return;
    }
    partial.data.insert(partial.data.end(), p.data.data, p.data.data + p.data.size);
    // The bounds check on entry keeps data from passing size, so reaching it completes the object.
    if (partial.data.size() < partial.size) return;
    Frame f;
    f.stream = p.stream;
    f.key = partial.key;
    f.presentationMs = partial.presentationMs;
    f.position = partial.position;
    f.data = std::move(partial.data);
    partial.data = {};
    partial.active = false;
    out.push_back(std::move(f));
}

} // namespace asf
