// The commands the PC sends on a device's command link, as whole packets
// (header and body), and the device side's reading of them.
#ifndef QLN_PROTOCOL_COMMANDS_H
#define QLN_PROTOCOL_COMMANDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WireLib.h"

namespace qln {

using Packet = std::vector<uint8_t>;

// Master and sub commands.
enum : uint8_t {
    kMasterStream = 3, kSubOpenStream = 1, kSubCloseStream = 2, kSubOpenStreamAlarm = 7,
    kMasterSearch = 4, kSubSearch = 3, kSubNextPage = 4,
    kMasterPlayback = 5, kSubStartPlayback = 5, kSubStopPlayback = 6,
    kMasterDownload = 6, kSubStartDownload = 8, kSubStopDownload = 9,
    kMasterControl = 7, kSubControlFirst = 0x70,
    kMasterStatus = 2,
};

constexpr uint16_t kStreamParamLive = 0xFFFF;
constexpr uint16_t kStreamParamAlarm = 0xFFFD;
constexpr size_t kFileNameSize = 100; // name fields of 5/5, 5/6, 6/8, 6/9

// Writes an IPv4 address text as the devices expect it inside a body: the
// four bytes in reverse dotted order. False (and zeros) for text that is not
// a dotted IPv4 address.
bool PutAddress(uint8_t *out, const std::string &dotted);
std::string GetAddress(const uint8_t *in);

// 3/1 and its alarm variant 3/7 (stream parameter 0xFFFD): 28 bytes.
Packet EncodeOpenStream(uint16_t sequence, uint8_t sub, const std::string &address, uint16_t port, uint8_t channel,
                        uint16_t streamParameter);
// 3/2: 16 bytes.
Packet EncodeCloseStream(uint16_t sequence, uint8_t channel);
// 4/3 and 4/4: 32 bytes; years big-endian.
Packet EncodeSearch(uint16_t sequence, uint8_t sub, const SearchCriteria &criteria);
// 5/5 and 6/8: 136 bytes; the name cut to 99 characters.
Packet EncodeStartFile(uint16_t sequence, uint8_t master, uint8_t sub, const std::string &address, uint16_t port,
                       uint8_t channel, uint32_t offset, const std::string &name);
// 5/6 and 6/9: 124 bytes.
Packet EncodeStopFile(uint16_t sequence, uint8_t master, uint8_t sub, uint8_t channel, const std::string &name);
// 7/(0x6F + type): 28 bytes; type 1 to 14.
Packet EncodeControl(uint16_t sequence, int type, const ControlParams &params);

// A command as the device reads it.
struct Command {
    uint16_t sequence = 0;
    uint8_t master = 0, sub = 0;
    std::string address;       // 3/1, 3/7, 5/5, 6/8
    uint16_t port = 0;
    uint8_t channel = 0;
    uint16_t streamParameter = 0;
    uint32_t offset = 0;       // 5/5, 6/8
    std::string name;          // 5/5, 5/6, 6/8, 6/9
    SearchCriteria criteria{}; // 4/3, 4/4; years in host order
    uint32_t controlWords[3] = {0, 0, 0};
};

// Reads one whole packet; false when it is shorter than its command needs.
bool ParseCommand(const uint8_t *data, size_t size, Command &out);

} // namespace qln

#endif
