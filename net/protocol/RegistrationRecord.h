// The 96-byte record a device sends first on every link it opens: which kind
// of device it is, its ID, its port and what the link carries.
#ifndef QLN_PROTOCOL_REGISTRATIONRECORD_H
#define QLN_PROTOCOL_REGISTRATIONRECORD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qln {

constexpr size_t kRegistrationSize = 96;
constexpr size_t kDeviceIdSize = 32; // the field, terminator included

enum class DeviceKind { Recorder, Ct2, Decoder };

// What a link carries (byte 54 of the record).
enum LinkKind : uint8_t {
    kLinkCommand = 1,
    kLinkHeartbeat = 2,
    kLinkLive = 3,
    kLinkPlayback = 4,
    kLinkFile = 5,
    kLinkFileAlt = 150,
};

struct Registration {
    DeviceKind kind = DeviceKind::Recorder;
    std::string deviceId;   // at most 31 characters
    uint16_t port = 0;      // host order
    uint8_t linkKind = 0;
    uint8_t channel = 0;    // media links: the channel; command link: the channel count
    std::array<uint8_t, kRegistrationSize> raw{};
};

enum class ParseResult { Good, Bad, NeedMore };

// The kind name as devices send it: "T2", "CT2", "DECODER".
const char *DeviceKindName(DeviceKind kind);

// Parses the first 96 bytes of a link. NeedMore below 96 bytes; Bad when the
// name is not exactly one of the three kinds (compared as text within 32 bytes).
ParseResult ParseRegistration(const uint8_t *data, size_t size, Registration &out);

// The record a device sends; the ID is cut to 31 characters.
std::array<uint8_t, kRegistrationSize> EncodeRegistration(DeviceKind kind, const std::string &deviceId, uint16_t port,
                                                          uint8_t linkKind, uint8_t channel);

bool IsMediaLink(uint8_t kind);
bool IsFileLink(uint8_t kind);

} // namespace qln

#endif
