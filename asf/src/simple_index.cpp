/*
 * Reads and writes the simple index object: a 56-byte fixed part (GUID, size, file id, interval,
 * max packet count, entry count) followed by six-byte entries, each a 32-bit packet number and a
 * 16-bit packet count.
 */
#include "simple_index.h"

namespace asf {

namespace {
constexpr uint64_t kFixedSize = 24 + 16 + 8 + 4 + 4;
}

bool parseSimpleIndex(ByteSpan bytes, SimpleIndex &out)
{
    out = SimpleIndex{};
    ByteReader r(bytes);
    if (readGuid(r) != guid::kSimpleIndex) return false;
    const uint64_t size = r.u64();
    readGuid(r); // file id
    out.intervalHns = r.u64();
    out.maxPacketCount = r.u32();
    const uint32_t count = r.u32();
    // The count must fit the stated size: size 68 leaves room for (68 - 56) / 6 = 2 entries.
    if (!r.ok() || size > bytes.size || size < kFixedSize || (size - kFixedSize) / 6 < count) return false;
    out.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        SimpleIndex::Entry e;
        e.packet = r.u32();
        e.packetCount = r.u16();
        out.entries.push_back(e);
    }
    return r.ok();
}

void writeSimpleIndex(ByteWriter &out, const Guid &fileId, const SimpleIndex &index)
{
    writeGuid(out, guid::kSimpleIndex);
    out.u64(kFixedSize + 6 * index.entries.size());
    writeGuid(out, fileId);
    out.u64(index.intervalHns);
    out.u32(index.maxPacketCount);
    out.u32(static_cast<uint32_t>(index.entries.size()));
    for (const auto &e : index.entries) {
        out.u32(e.packet);
        out.u16(e.packetCount);
    }
}

} // namespace asf
