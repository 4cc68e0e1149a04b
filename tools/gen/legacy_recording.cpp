/*
 * Writes one recording of an older kind: for each picture time at 25 a second, every channel in
 * turn gets an MPEG-4 video frame and then as many audio frames as bring its audio up to the end
 * of that picture's slot. Each channel owns its own Mpeg4Encoder and LegacyAudio, so their
 * pictures and tone run independently. VideoFrame and AudioFrame build each frame as bytes;
 * everything is written to the path plus ".part", which takes its final name only after a
 * successful flush. LegacyFileName and LegacyExtension give the names each kind uses.
 */
#include "gen/legacy_recording.h"

#include "gen/legacy_audio.h"
#include "gen/mpeg4_encoder.h"
#include "gen/route.h"
#include "recording/PlayTime.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace recgen {

namespace {

constexpr int kFps = 25;
using Bytes = std::vector<uint8_t>;

// Two decimal digits packed into one byte, e.g. 24 gives 0x24; the value must be 0-99.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

void PutTag(Bytes &out, char digit, const char *rest)
{
    out.push_back(static_cast<uint8_t>(digit));
    out.insert(out.end(), rest, rest + 3);
}

void PutLength(Bytes &out, size_t length)
{
    // The length in four bytes, low byte first.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
}

void PadTo8(Bytes &out)
{
    while (out.size() % 8 != 0) out.push_back(0);
}

LegacyAudioFormat AudioFormatOf(LegacyKind kind)
{
    switch (kind) {
    case LegacyKind::Stm:
    case LegacyKind::Car: return LegacyAudioFormat::MuLaw;
    case LegacyKind::Mad:
    case LegacyKind::M65: return LegacyAudioFormat::ImaAdpcm;
    case LegacyKind::Atm: return LegacyAudioFormat::MpegLayer2;
    }
    return LegacyAudioFormat::MuLaw;
}

Bytes VideoFrame(LegacyKind kind, char digit, const EncodedPicture &picture, const PlayTime &clock)
{
    Bytes out;
    PutTag(out, digit, picture.key ? "0dc" : "1dc");
    PutLength(out, picture.data.size());
    // Bytes 0-7 are tag and length, so the clock starts at byte 8; a key frame's header runs to
    // byte 56, other frames' to byte 24. In May 2024 a key frame holds 0x85 and 0x24 at bytes 8
    // and 9.
    if (LegacyStreamType(kind) == 4) {
        if (picture.key) {
            out.resize(56, 0);
            out[39] = 0x10; // one 8-byte block after the 48-byte header
            out[8] = static_cast<uint8_t>(0x80 | Bcd(clock.month));
            out[9] = Bcd(clock.year % 100);
            out[10] = Bcd(clock.second);
            out[11] = Bcd(clock.minute);
            out[12] = Bcd(clock.hour);
            out[13] = Bcd(clock.day);
        } else {
            out.resize(24, 0);
            out[15] = 0x10;
            out[8] = Bcd(clock.minute);
            out[9] = Bcd(clock.hour);
            out[10] = Bcd(clock.second);
        }
    } else {
        // Types 1-3 get eight zero bytes after the length on key frames only.
        out.resize(picture.key ? 16 : 8, 0);
    }
    out.insert(out.end(), picture.data.begin(), picture.data.end());
    PadTo8(out);
    return out;
}

Bytes AudioFrame(LegacyKind kind, char digit, const Bytes &payload)
{
    Bytes out;
    PutTag(out, digit, "1wb");
    // µ-law frames always hold 508 bytes and carry no length; the other formats write it.
    if (AudioFormatOf(kind) != LegacyAudioFormat::MuLaw) PutLength(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    PadTo8(out);
    return out;
}

std::string TwoDigitDate(const PlayTime &t)
{
    char text[8];
    // 12 May 2024 gives "240512"; six digits and the terminator fit the buffer.
    std::snprintf(text, sizeof text, "%02d%02d%02d", t.year % 100, t.month, t.day);
    return text;
}

std::string TimeOfDay(const PlayTime &t)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d%02d", t.hour, t.minute, t.second);
    return text;
}

} // namespace

int LegacyStreamType(LegacyKind kind)
{
    switch (kind) {
    case LegacyKind::Stm: return 1;
    case LegacyKind::Atm: return 2;
    case LegacyKind::Mad: return 3;
    case LegacyKind::Car:
    case LegacyKind::M65: return 4;
    }
    return 0;
}

const char *LegacyExtension(LegacyKind kind)
{
    switch (kind) {
    case LegacyKind::Stm: return ".stm";
    case LegacyKind::Atm: return ".atm";
    case LegacyKind::Mad: return ".mad";
    case LegacyKind::Car: return ".car";
    case LegacyKind::M65: return ".m65";
    }
    return "";
}

std::string LegacyFileName(LegacyKind kind, int64_t startUnixSeconds, int64_t endUnixSeconds, int channel)
{
    const PlayTime start = PlayTimeFromSeconds(startUnixSeconds);
    const PlayTime end = PlayTimeFromSeconds(endUnixSeconds);
    const std::string date = TwoDigitDate(start), from = TimeOfDay(start), to = TimeOfDay(end);
    const std::string ch = std::to_string(channel);
    // Counted from the end of the name, as the names are read: the date, the
    // start and end times, the video standard (0: 25 pictures a second) and the
    // rate index (0: every picture).
    switch (kind) {
    // A start of 08:30:00 and an end of 08:31:00 on 12 May 2024, channel 1, give
    // "240512_CH01_083000-083100_0_025.stm".
    case LegacyKind::Stm: return date + "_CH0" + ch + "_" + from + "-" + to + "_0_025.stm";
    case LegacyKind::Mad: return date + "_DVR_0000_" + from + "-" + to + "_0_4CH.mad";
    case LegacyKind::Atm: return date + "_CAMERA0" + ch + "_" + from + "-" + to + "_00000_MOBILE_DVR_A.atm";
    // These names hold the four-digit year, month, day and start time but no end time:
    // "CH1_20240512083000.car" for the same start.
    case LegacyKind::Car: return "CH" + ch + "_" + std::to_string(start.year) + date.substr(2) + from + ".car";
    case LegacyKind::M65: return "CH" + ch + "_" + std::to_string(start.year) + date.substr(2) + from + ".m65";
    }
    return "";
}

LegacyStats WriteLegacyRecording(const LegacyPlan &plan)
{
    const bool interleaved = plan.kind == LegacyKind::Mad || plan.kind == LegacyKind::Car || plan.kind == LegacyKind::M65;
    // Only ".mad", ".car" and ".m65" interleave channels; the other kinds accept exactly one.
    if (plan.channels < 1 || plan.channels > 4 || (!interleaved && plan.channels != 1))
        throw std::runtime_error("older recordings: this kind holds 1 channel, .mad/.car/.m65 1-4");
    // Truncated: 10 s gives 250 pictures, 0.03 s gives 0 and is refused.
    const auto pictures = static_cast<uint32_t>(plan.durationSeconds * kFps);
    if (pictures == 0) throw std::runtime_error("a recording needs at least one picture");

    std::vector<std::unique_ptr<Mpeg4Encoder>> encoders;
    std::vector<std::unique_ptr<LegacyAudio>> sounds;
    for (int c = 0; c < plan.channels; ++c) {
        encoders.push_back(std::make_unique<Mpeg4Encoder>(plan.width, plan.height, kFps));
        // sounds stays empty without audio; the audio loop tests plan.audio before indexing it.
        if (plan.audio) sounds.push_back(std::make_unique<LegacyAudio>(AudioFormatOf(plan.kind)));
    }
    const std::string part = plan.path + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + part);

    LegacyStats stats;
    // Per channel, the time in microseconds up to which audio has been written.
    std::vector<int64_t> nextAudioUs(static_cast<size_t>(plan.channels), 0);
    for (uint32_t i = 0; i < pictures; ++i) {
        const int64_t tUs = int64_t(i) * 1000000 / kFps;
        // Type 4 headers show the start plus whole seconds elapsed, while clockMs and the route
        // distance follow the exact picture time.
        const PlayTime clock = PlayTimeFromSeconds(plan.startUnixSeconds + tUs / 1000000);
        PictureMoment moment;
        moment.clockMs = plan.startUnixSeconds * 1000 + tUs / 1000;
        moment.distanceMetres = RouteDistanceAt(plan.driveSeconds + static_cast<double>(tUs) / 1e6);
        for (int c = 0; c < plan.channels; ++c) {
            // Type 2 tags carry the camera mask (camera 1), the others the channel.
            const char digit = plan.kind == LegacyKind::Atm ? '1' : static_cast<char>('0' + c);
            const EncodedPicture picture = encoders[static_cast<size_t>(c)]->Encode(c + 1, i, moment);
            const Bytes video = VideoFrame(plan.kind, digit, picture, clock);
            out.write(reinterpret_cast<const char *>(video.data()), static_cast<std::streamsize>(video.size()));
            ++stats.videoFrames;
            if (picture.key) ++stats.keyFrames;
            // Audio catches up to the end of this picture's 40 ms slot: 63500 us µ-law frames give
            // one frame after pictures 0 and 1 and none after picture 2; 24000 us MPEG frames give
            // two after picture 0.
            for (int64_t until = tUs + 1000000 / kFps; plan.audio && nextAudioUs[static_cast<size_t>(c)] < until;) {
                LegacyAudio &sound = *sounds[static_cast<size_t>(c)];
                const Bytes audio = AudioFrame(plan.kind, digit, sound.NextFrame());
                out.write(reinterpret_cast<const char *>(audio.data()), static_cast<std::streamsize>(audio.size()));
                nextAudioUs[static_cast<size_t>(c)] += sound.FrameUs();
                ++stats.audioFrames;
            }
        }
    }
    // A failed write above leaves the stream failed, so this one check also catches it.
    if (!out.flush()) throw std::runtime_error("cannot write " + part);
    out.close();
    // Renaming last means the final path never names a partly written file.
    if (std::rename(part.c_str(), plan.path.c_str()) != 0) throw std::runtime_error("cannot write " + plan.path);
    return stats;
}

} // namespace recgen
