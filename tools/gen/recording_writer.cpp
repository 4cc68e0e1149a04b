/*
 * Writes one ASF file from a plan: an H.264 video stream, an optional audio stream and an optional
 * binary side-data stream. A single loop writes each picture and then the sound and side data due
 * before the next picture. CheckGaps validates the pauses first. The loop then adds each pause's
 * length to every later time stamp, including the times used to draw the pictures and to compute
 * the vehicle's state. A failing ASF call throws through check, and the writer handle destroys the
 * file writer on the way out.
 */
#include "gen/recording_writer.h"

#include "asf/asf.h"
#include "gen/route.h"
#include "gen/video_encoder.h"
#include "gen/voice_audio.h"
#include "vehicle/vehicle_record.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace recgen {
namespace {

struct WriterCloser {
    // Lets the unique_ptr release the writer when check throws part-way through.
    void operator()(asf_writer *w) const { ASF_DestroyWriter(w); }
};
using WriterHandle = std::unique_ptr<asf_writer, WriterCloser>;

void check(int result, const char *what)
{
    if (result != ASF_OK) throw std::runtime_error(std::string("ASF writing failed: ") + what);
}

uint32_t fourcc(const char *s)
{
    // Packs the four characters little-endian, with the first character in the lowest byte.
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// The largest time stamp a recording holds, in milliseconds.
constexpr int64_t kLatestMs = 0xFFFFFFFFLL;

std::string describe(const RecordingGap &gap)
{
    return "gap " + std::to_string(gap.frame) + ":" + std::to_string(gap.extraMs);
}

// Truncates: 10.5 s at 25 fps gives 262 pictures.
uint32_t pictureCount(const RecordingPlan &plan) { return static_cast<uint32_t>(plan.durationSeconds * plan.fps); }

} // namespace

void CheckGaps(const RecordingPlan &plan)
{
    const uint32_t pictures = pictureCount(plan);
    // Starts from the length without pauses, so each gap is checked against what is left below
    // kLatestMs. Example: 250 pictures at 25 fps is 10000 ms, so a first gap may add at most
    // kLatestMs - 10000.
    int64_t totalMs = plan.fps > 0 ? static_cast<int64_t>(pictures) * 1000 / plan.fps : 0;
    uint32_t previous = 0;
    for (const RecordingGap &gap : plan.gaps) {
        if (gap.frame == 0 || gap.frame >= pictures)
            throw std::runtime_error(describe(gap) + ": the frame must be above 0 and below " + std::to_string(pictures));
        if (gap.frame <= previous) throw std::runtime_error(describe(gap) + ": gaps go by ascending frame");
        if (gap.extraMs <= 0 || gap.extraMs > kLatestMs - totalMs)
            throw std::runtime_error(describe(gap) + ": the length must be above 0 and the recording end before " +
                                     std::to_string(kLatestMs) + " ms");
        totalMs += gap.extraMs;
        previous = gap.frame;
    }
}

RecordingStats WriteRecording(const RecordingPlan &plan)
{
    ASF_LibInit();
    RecordingStats stats;
    VideoEncoder encoder(plan.width, plan.height, plan.fps);
    const uint32_t frames = pictureCount(plan);
    if (frames == 0) throw std::runtime_error("a recording needs at least one picture");
    CheckGaps(plan);
    // The pictures show the recorder's clock and the road as the vehicle drives on.
    auto momentAt = [&plan](int64_t ms) {
        PictureMoment m;
        m.clockMs = plan.startUnixSeconds * 1000 + ms;
        m.distanceMetres = RouteDistanceAt(plan.driveSeconds + static_cast<double>(ms) / 1000.0);
        return m;
    };
    // Picture 0 is encoded before ParameterSets is read below. The loop reuses it for i == 0
    // instead of encoding it again.
    EncodedPicture first = encoder.Encode(plan.channel, 0, momentAt(0));

    std::optional<VoiceAudio> audio;
    if (plan.audio) audio.emplace();

    ASF_WRITER raw = nullptr;
    check(ASF_CreateWriter(&raw, plan.path.c_str()), "cannot create the file");
    WriterHandle writer(raw);

    ASF_VIDEO_PARAMS video{};
    video.width = static_cast<uint32_t>(plan.width);
    video.height = static_cast<uint32_t>(plan.height);
    video.fourcc = fourcc("H264");
    video.bit_count = 24;
    const std::vector<uint8_t> &sets = encoder.ParameterSets();
    // Parameter sets too large for codec_data are left out, and codec_data_size stays 0 from the
    // zeroed struct.
    if (sets.size() <= sizeof video.codec_data) {
        video.codec_data_size = static_cast<uint16_t>(sets.size());
        std::memcpy(video.codec_data, sets.data(), sets.size());
    }
    int videoStream = 0, audioStream = 0, sideStream = 0;
    check(ASF_SetVideoStreamParams(raw, &videoStream, &video), "video stream");
    if (audio) {
        ASF_AUDIO_PARAMS a{};
        a.format_tag = 0x0045;
        a.bits_per_sample = 2;
        a.samples_per_second = kVoiceSampleRate;
        a.channels = 1;
        a.bit_rate = 16000;
        // 16000 bits per second divided by 8.
        a.avg_bytes_per_second = 2000;
        a.block_align = 1;
        check(ASF_SetAudioStreamParams(raw, &audioStream, &a), "audio stream");
    }
    if (plan.sideData) check(ASF_SetBinaryStreamParams(raw, &sideStream, nullptr, 0), "side-data stream");
    check(ASF_SetCreationTime(raw, plan.startUnixSeconds), "creation time");
    check(ASF_BeginWriting(raw), "begin");

    // Integer milliseconds: at 30 fps frameMs is 33, while picture times come from i * 1000 / fps.
    // For that reason the last picture's interval ends at endMs rather than at t + frameMs.
    const int64_t frameMs = 1000 / plan.fps;
    const int64_t endMs = static_cast<int64_t>(frames) * 1000 / plan.fps;
    // Times below run on the recorded clock; the gaps so far move them on the file's.
    int64_t nextAudioMs = 0, nextSideMs = 0, shiftMs = 0;
    auto gap = plan.gaps.begin();
    for (uint32_t i = 0; i < frames; ++i) {
        // The shift grows before the gap's own picture is written, so that picture moves too.
        // Example: at 25 fps, a 500 ms gap at frame 100 puts that picture at 4500 ms instead of
        // 4000.
        if (gap != plan.gaps.end() && gap->frame == i) shiftMs += (gap++)->extraMs;
        const int64_t t = static_cast<int64_t>(i) * 1000 / plan.fps;
        const EncodedPicture picture =
            i == 0 ? std::move(first) : encoder.Encode(plan.channel, i, momentAt(t + shiftMs));
        check(ASF_WriteFrame(raw, videoStream, picture.data.data(), static_cast<uint32_t>(picture.data.size()),
                             t + shiftMs, picture.key ? 1 : 0),
              "video frame");
        ++stats.videoFrames;
        if (picture.key) ++stats.keyFrames;
        const int64_t until = i + 1 == frames ? endMs : t + frameMs;
        // Audio and side data keep their own unshifted clocks and catch up to the end of the
        // picture's interval, so all three streams go out in time order.
        for (; audio && nextAudioMs < until; nextAudioMs += kAudioFrameMs) {
            const std::vector<uint8_t> sound = audio->NextFrame();
            check(ASF_WriteFrame(raw, audioStream, sound.data(), static_cast<uint32_t>(sound.size()),
                                 nextAudioMs + shiftMs, 1),
                  "audio frame");
            ++stats.audioFrames;
        }
        for (; plan.sideData && nextSideMs < until; nextSideMs += plan.sideDataIntervalMs) {
            // The vehicle drives on while the recorder pauses.
            const int64_t at = nextSideMs + shiftMs;
            const VehicleState state = RouteStateAt(plan.driveSeconds + static_cast<double>(at) / 1000.0);
            uint8_t record[vehicle::kMaxRecordSize];
            const size_t size = vehicle::PackVehicleRecord(VehicleRecordFor(state), record, sizeof record);
            check(ASF_WriteFrame(raw, sideStream, record, static_cast<uint32_t>(size), at, 1), "side data");
            ++stats.sideDataFrames;
        }
    }
    check(ASF_EndWriting(raw), "end");
    return stats;
}

} // namespace recgen
