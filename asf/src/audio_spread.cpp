#include "audio_spread.h"

#include <cstring>

namespace asf {

void unscramble(const AudioSpread &spread, std::vector<uint8_t> &data, std::vector<uint8_t> &scratch)
{
    if (!spread.active() || data.size() != size_t(spread.packetLength) * spread.span) return;
    const size_t chunk = spread.chunkLength;
    const size_t chunksPerPacket = spread.packetLength / chunk;
    const size_t chunks = data.size() / chunk;
    scratch.resize(data.size());
    // Chunk k of the playing order sits in row k / span, column k % span of the stored grid.
    for (size_t k = 0; k < chunks; ++k) {
        const size_t stored = k / spread.span + (k % spread.span) * chunksPerPacket;
        std::memcpy(scratch.data() + k * chunk, data.data() + stored * chunk, chunk);
    }
    data.swap(scratch);
}

} // namespace asf
