// Writes one channel file of a recording period as a recorder does: H.264 video,
// G.726 audio in the voice-codec framing and VehicleRecord side data, interleaved
// in time order in an ASF file.
#ifndef ORX_GEN_RECORDING_WRITER_H
#define ORX_GEN_RECORDING_WRITER_H

#include <cstdint>
#include <string>

namespace recgen {

struct RecordingPlan {
    std::string path;
    int channel = 1;
    int width = 352, height = 288;
    int fps = 25;
    int64_t startUnixSeconds = 0;  // the recording's start, stored as the file's creation time
    double durationSeconds = 10;
    double driveSeconds = 0;       // time into the drive at the start of the file
    bool audio = true;
    bool sideData = true;
    int sideDataIntervalMs = 200;
};

struct RecordingStats {
    uint32_t videoFrames = 0, keyFrames = 0, audioFrames = 0, sideDataFrames = 0;
};

// Throws std::runtime_error when the file cannot be written.
RecordingStats WriteRecording(const RecordingPlan &plan);

} // namespace recgen

#endif
