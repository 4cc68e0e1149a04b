// Writes recordings of the older recorder generations: the frame sequence of the
// live stream of the same type, written back to back (".stm" type 1, ".atm" type 2,
// ".mad" type 3, ".car" and ".m65" type 4), with MPEG-4 Part 2 pictures carrying
// the generator's frame mark and the sound format of the type. Each frame starts
// with its four-character tag and is padded to a multiple of 8 bytes:
//   types 1-3: key frame "X0dc" + 24-bit length + 8 bytes, other frames "X1dc" +
//              length; type 4: key frames carry a 48 + 8-byte header with the
//              recorder's clock in packed BCD, other frames a 16 + 8-byte header
//              with the time of day;
//   sound:     ".stm" and ".car" "X1wb" + 508 bytes of µ-law (no length);
//              ".mad" and ".m65" "X1wb" + length + an IMA ADPCM frame;
//              ".atm" "11wb" + length + an MPEG-1 Layer II frame.
// X is the channel digit ('0'-'3'; for ".atm" the camera mask '1').
#ifndef ORX_GEN_LEGACY_RECORDING_H
#define ORX_GEN_LEGACY_RECORDING_H

#include <cstdint>
#include <string>

namespace recgen {

enum class LegacyKind { Stm, Atm, Mad, Car, M65 };

struct LegacyPlan {
    std::string path;
    LegacyKind kind = LegacyKind::Stm;
    int channels = 1;              // ".mad", ".car", ".m65": 1-4 channels interleaved; others 1
    int width = 352, height = 288;
    double durationSeconds = 10;   // at 25 pictures a second
    int64_t startUnixSeconds = 0;  // the clock type 4 frames carry and the pictures show
    double driveSeconds = 0;       // time into the drive at the start of the file
    bool audio = true;
};

struct LegacyStats {
    uint32_t videoFrames = 0, keyFrames = 0, audioFrames = 0; // over all channels
};

// The decoder type number of the stream a kind holds (1-4).
int LegacyStreamType(LegacyKind kind);
// ".stm", ".atm", ...
const char *LegacyExtension(LegacyKind kind);
// A file name the recorder would give a recording of that kind from start to end
// (UTC seconds) on channel 1-4: the date, start and end time, standard flag 0 and
// rate index 0 (25 pictures a second) where the kind's name holds them.
std::string LegacyFileName(LegacyKind kind, int64_t startUnixSeconds, int64_t endUnixSeconds, int channel);

// Throws std::runtime_error when the plan is out of range or the file cannot be written.
LegacyStats WriteLegacyRecording(const LegacyPlan &plan);

} // namespace recgen

#endif
