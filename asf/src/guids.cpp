/*
 * Converts GUIDs to and from their 16 stored bytes, makes random GUIDs, and defines the fixed
 * identifiers that the header parser and writer compare and emit. The constants are built by make
 * from their textual fields while holding the on-disk byte order.
 */
#include "guids.h"

#include <random>

namespace asf {
namespace {

// Builds the stored form from the textual fields d1-d2-d3-d4.
constexpr Guid make(uint32_t d1, uint16_t d2, uint16_t d3, uint64_t d4)
{
    Guid g{};
    for (int i = 0; i < 4; ++i) g.b[i] = static_cast<uint8_t>(d1 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.b[4 + i] = static_cast<uint8_t>(d2 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.b[6 + i] = static_cast<uint8_t>(d3 >> (8 * i));
    // d1, d2 and d3 are stored low byte first and d4 high byte first. With d2 = 0x1234, b[4] is
    // 0x34 and b[5] is 0x12, while d4 = 0x0102030405060708 gives b[8] = 0x01 through b[15] = 0x08.
    for (int i = 0; i < 8; ++i) g.b[8 + i] = static_cast<uint8_t>(d4 >> (8 * (7 - i)));
    return g;
}

} // namespace

Guid readGuid(ByteReader &r)
{
    Guid g{};
    // When fewer than 16 bytes remain, take returns an empty span, so the result stays all zero
    // and the reader is left failed.
    ByteSpan s = r.take(16);
    for (size_t i = 0; i < s.size; ++i) g.b[i] = s.data[i];
    return g;
}

void writeGuid(ByteWriter &w, const Guid &g) { w.bytes(g.b.data(), g.b.size()); }

Guid randomGuid()
{
    std::random_device rd;
    Guid g{};
    for (auto &x : g.b) x = static_cast<uint8_t>(rd());
    g.b[7] = static_cast<uint8_t>((g.b[7] & 0x0F) | 0x40); // version 4
    // Sets the top two bits of byte 8 to 10, the variant used by random GUIDs.
    g.b[8] = static_cast<uint8_t>((g.b[8] & 0x3F) | 0x80);
    return g;
}

namespace guid {
const Guid kHeader = make(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6CULL);
const Guid kData = make(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6CULL);
const Guid kSimpleIndex = make(0x33000890, 0xE5B1, 0x11CF, 0x89F400A0C90349CBULL);
const Guid kFileProperties = make(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ULL);
const Guid kStreamProperties = make(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365ULL);
const Guid kHeaderExtension = make(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE300C00C205365ULL);
const Guid kHeaderExtensionReserved1 = make(0xABD3D211, 0xA9BA, 0x11CF, 0x8EE600C00C205365ULL);

const Guid kAudioMedia = make(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD00805F5C442BULL);
const Guid kVideoMedia = make(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442BULL);
const Guid kCommandMedia = make(0x59DACFC0, 0x59E6, 0x11D0, 0xA3AC00A0C90348F6ULL);
const Guid kBinaryMedia = make(0x3AFB65E2, 0x47EF, 0x40F2, 0xAC2C70A90D71D343ULL);
const Guid kFileTransferMedia = make(0x91BD222C, 0xF21C, 0x497A, 0x8B6D5AA86BFC0185ULL);

const Guid kNoErrorCorrection = make(0x20FB5700, 0x5B55, 0x11CF, 0xA8FD00805F5C442BULL);
const Guid kAudioSpread = make(0xBFC3CD50, 0x618F, 0x11CF, 0x8BB200AA00B4E220ULL);
} // namespace guid

} // namespace asf
