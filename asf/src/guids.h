// The ASF object and type identifiers this library reads and writes.
#pragma once

#include <array>
#include <cstdint>

#include "bytes.h"

namespace asf {

// A GUID as stored in the file: the first three fields little-endian.
struct Guid {
    std::array<uint8_t, 16> b{};
    bool operator==(const Guid &o) const { return b == o.b; }
    bool operator!=(const Guid &o) const { return b != o.b; }
};

Guid readGuid(ByteReader &r);
void writeGuid(ByteWriter &w, const Guid &g);
Guid randomGuid();

namespace guid {
extern const Guid kHeader;
extern const Guid kData;
extern const Guid kSimpleIndex;
extern const Guid kFileProperties;
extern const Guid kStreamProperties;
extern const Guid kHeaderExtension;
extern const Guid kHeaderExtensionReserved1;

extern const Guid kAudioMedia;
extern const Guid kVideoMedia;
extern const Guid kCommandMedia;
extern const Guid kBinaryMedia;
extern const Guid kFileTransferMedia;

extern const Guid kNoErrorCorrection;
extern const Guid kAudioSpread;
} // namespace guid

} // namespace asf
