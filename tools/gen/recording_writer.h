// Writes one channel file of a recording period as a recorder does: H.264 video,
// G.726 audio in the voice-codec framing and VehicleRecord side data, interleaved
// in time order in an ASF file.
#ifndef ORX_GEN_RECORDING_WRITER_H
#define ORX_GEN_RECORDING_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace recgen {

// A pause in the recording, as a recorder makes when it stops and resumes: the
// picture `frame` and everything after it (pictures, sound, side data) come
// `extraMs` later than they would. The pictures keep their frame numbers.
struct RecordingGap {
    uint32_t frame = 0; // above 0, below the number of pictures
    int64_t extraMs = 0; // above 0
};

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
    std::vector<RecordingGap> gaps; // by ascending frame; none: the pictures follow at 1/fps
};

struct RecordingStats {
    uint32_t videoFrames = 0, keyFrames = 0, audioFrames = 0, sideDataFrames = 0;
};

// Throws std::runtime_error naming the first of the plan's gaps that does not fit
// its pictures: at frame 0 or past the last picture, frames not ascending, a
// length not above 0, or times past what a recording can hold.
void CheckGaps(const RecordingPlan &plan);

// Throws std::runtime_error when the plan's gaps do not fit (CheckGaps) or the
// file cannot be written.
RecordingStats WriteRecording(const RecordingPlan &plan);

} // namespace recgen

#endif
