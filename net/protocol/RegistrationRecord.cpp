/*
 * Parses and builds the 96-byte registration record. It holds a kind name from byte 0, a device ID
 * at 20, a big-endian port at 52, the link kind at 54 and a channel byte at 55. ParseRegistration
 * keeps the whole record in raw beside the decoded fields. EncodeRegistration writes the same
 * offsets with DeviceKindName's text, so a record it builds parses back to the same kind.
 */
#include "protocol/RegistrationRecord.h"

#include <algorithm>
#include <cstring>

#include "protocol/ByteOrder.h"

namespace qln {

namespace {

constexpr size_t kNameCompareSize = 32;
constexpr size_t kIdOffset = 20;
constexpr size_t kPortOffset = 52;
constexpr size_t kLinkKindOffset = 54;
constexpr size_t kChannelOffset = 55;

bool NameIs(const uint8_t *data, const char *name)
{
    // strncmp stops at the first zero, so "T2" followed by zeros matches but "T2X" does not.
    return std::strncmp(reinterpret_cast<const char *>(data), name, kNameCompareSize) == 0;
}

} // namespace

const char *DeviceKindName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Recorder: return "T2";
    case DeviceKind::Ct2: return "CT2";
    case DeviceKind::Decoder: return "DECODER";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

ParseResult ParseRegistration(const uint8_t *data, size_t size, Registration &out)
{
    // out is left untouched on NeedMore and Bad, so a partial record can be parsed again later.
    if (size < kRegistrationSize)
        return ParseResult::NeedMore;
    if (NameIs(data, "T2"))
        out.kind = DeviceKind::Recorder;
    else if (NameIs(data, "CT2"))
        out.kind = DeviceKind::Ct2;
    else if (NameIs(data, "DECODER"))
        out.kind = DeviceKind::Decoder;
    else
        return ParseResult::Bad;
    char id[kDeviceIdSize];
    // At most 32 source bytes are read into the 32-byte buffer.
    CopyBoundedText(id, sizeof id, data + kIdOffset, kDeviceIdSize);
    out.deviceId = id;
    out.port = GetU16BE(data + kPortOffset);
    out.linkKind = data[kLinkKindOffset];
    out.channel = data[kChannelOffset];
    std::memcpy(out.raw.data(), data, kRegistrationSize);
    return ParseResult::Good;
}

std::array<uint8_t, kRegistrationSize> EncodeRegistration(DeviceKind kind, const std::string &deviceId, uint16_t port,
                                                          uint8_t linkKind, uint8_t channel)
{
    std::array<uint8_t, kRegistrationSize> r{};
    const char *name = DeviceKindName(kind);
    std::memcpy(r.data(), name, std::strlen(name));
    // At most 31 ID bytes are copied, so the zeroed array keeps a terminator at byte 51.
    std::memcpy(r.data() + kIdOffset, deviceId.data(), std::min(deviceId.size(), kDeviceIdSize - 1));
    PutU16BE(r.data() + kPortOffset, port);
    r[kLinkKindOffset] = linkKind;
    r[kChannelOffset] = channel;
    return r;
}

// Live and playback links carry media chunks.
bool IsMediaLink(uint8_t kind) { return kind == kLinkLive || kind == kLinkPlayback; }

// Both file kinds count alike.
bool IsFileLink(uint8_t kind) { return kind == kLinkFile || kind == kLinkFileAlt; }

} // namespace qln
