// Audio stored with the "audio spread" error correction: each media object of
// span x virtual packet length bytes holds its chunks column by column. No I/O.
#pragma once

#include <cstdint>
#include <vector>

namespace asf {

struct AudioSpread {
    uint8_t span = 0;
    uint16_t packetLength = 0; // virtual packet length
    uint16_t chunkLength = 0;  // virtual chunk length

    // True when objects of this stream are to be put back in order.
    bool active() const
    {
        return span > 1 && chunkLength > 0 && packetLength % chunkLength == 0 && packetLength / chunkLength > 1;
    }
};

// Puts the chunks of one object back in playing order; objects of another size are left as they are.
void unscramble(const AudioSpread &spread, std::vector<uint8_t> &data, std::vector<uint8_t> &scratch);

} // namespace asf
