/*
 * Converts an ASF recording as one channel. Open checks the file, then records its size, the file
 * name's codes, the header's picture size and its H.264 parameter sets. Split opens the file again
 * and reads every payload. It writes pictures as chunks, putting the parameter sets before key
 * frames that lack them, and writes voice as PCM. It also gathers picture intervals into the
 * stated rate, which AdjustLayout then weighs against the name codes. Split depends on Open having
 * set m_strSource, m_parameterSets and m_nFileSize.
 */
#include "convert/CAviFileAsf.h"

#include "audio/CG726ADecoder.h"
#include "audio/VoiceBlock.h"
#include "convert/KeyFramePicture.h"
#include "convert/VoiceDecodeWorker.h"
#include "recording/CQLAsfFile.h"
#include "recording/RecordingName.h"

#include "ql/platform.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace ql {

namespace {

constexpr uint32_t kMaxWidth = 4096;
constexpr uint32_t kMaxHeight = 2304;
// Intervals measured for the rate: the first minute or so at 25 pictures a second.
constexpr size_t kRateSamples = 1500;

} // namespace

CAviFileAsf::NameCodes CAviFileAsf::CodesFromName(const std::string &path)
{
    NameCodes codes;
    const std::string_view name = PathFileName(path);
    if (!IsRecordingFileName(name))
        return codes;
    // A character outside its set leaves the field 0, which marks it as absent.
    if (name[7] == 'N' || name[7] == 'P')
        codes.standard = name[7];
    if (name[8] >= '1' && name[8] <= '4')
        codes.resolution = name[8];
    // The rate character is kept only when AviRateFromCharacter gives it a positive rate.
    if (AviRateFromCharacter(name[11]) > 0)
        codes.rate = name[11];
    return codes;
}

uint32_t CAviFileAsf::RateFromIntervals(std::vector<int64_t> intervals)
{
    // Zero and negative intervals, from repeated or backward stamps, are dropped before the median
    // is taken.
    intervals.erase(std::remove_if(intervals.begin(), intervals.end(), [](int64_t us) { return us <= 0; }),
                    intervals.end());
    if (intervals.empty())
        return 0;
    auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    // Adding half the interval rounds to the nearest rate. For {40000, 33000, 40000, 40000} the
    // middle element is 40000, and (1000000 + 20000) / 40000 = 25. An interval of 500 gives 2000,
    // which is clamped to 1000.
    const int64_t rate = (1000000 + *middle / 2) / *middle;
    return rate < 1 ? 1 : rate > 1000 ? 1000 : static_cast<uint32_t>(rate);
}

bool CAviFileAsf::Open(const std::string &path)
{
    CQLAsfFile reader;
    int channels = 1;
    // This reader is local, so Open only learns the file's facts; Split reopens the file.
    if (!reader.Open(path.c_str(), &channels, nullptr))
        return false;
    struct stat st{};
    // When stat fails the size stays 0, and progress is then reported against a total of 0.
    m_nFileSize = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    m_strSource = path;
    m_nChannels = 1;
    m_names = CodesFromName(path);
    const ASF_FILE_INFO &info = reader.GetFileInfo();
    // When there is no video stream, or the size is outside 1-4096 by 1-2304, the stated size
    // stays 0 and the name codes decide it.
    if (info.video_stream >= 0 && info.video.width > 0 && info.video.width <= kMaxWidth && info.video.height > 0 &&
        info.video.height <= kMaxHeight) {
        m_stated[0].width = info.video.width;
        m_stated[0].height = info.video.height;
    }
    // codec_data_size is clamped to the array's size; with no video stream the parameter sets stay
    // empty.
    const size_t sets = std::min<size_t>(info.video.codec_data_size, sizeof info.video.codec_data);
    m_parameterSets.assign(info.video.codec_data, info.video.codec_data + (info.video_stream >= 0 ? sets : 0));
    return true;
}

SplitResult CAviFileAsf::Split(AviChunkSink &sink)
{
    CQLAsfFile reader;
    int channels = 1;
    if (!reader.Open(m_strSource.c_str(), &channels, nullptr))
        return SplitResult::ReadFailed;
    std::vector<uint8_t> buffer(kReadBufferSize);
    std::vector<uint8_t> keyFrame; // a key frame with the header's parameter sets put before it
    std::vector<int64_t> intervals;
    int64_t lastVideoUs = 0;
    bool haveVideo = false;
    uint64_t done = 0;
    // Stays Stopped when the loop ends because the sink asks to stop.
    SplitResult result = SplitResult::Stopped;

    // The sound is decoded beside the reading where a thread can be started, on
    // this thread otherwise.
    VoiceDecodeWorker worker(kMaxAudioBytes);
    // When sound is not wanted or no worker thread starts, voice blocks are decoded inline by
    // writeAudio.
    const bool threaded = sink.WantsAudio() && worker.Start();
    CG726ADecoder voice;
    std::vector<int16_t> samples(HI_VOICE_MAX_DECODED_SAMPLES);
    std::vector<uint8_t> pcm;
    // An empty pcm counts as written, so a block that decodes to nothing does not end the split.
    auto writePcm = [&] { return pcm.empty() || sink.Chunk(0, AviChunkKind::Audio, pcm.data(), pcm.size()); };
    // Writes the blocks the worker has decoded (wait: all of them).
    auto writeDecoded = [&](bool wait) {
        while (threaded && worker.Take(pcm, wait))
            if (!writePcm()) return false;
        return true;
    };
    auto writeAudio = [&](const uint8_t *block, int length) {
        if (threaded) {
            // While the worker is full, decoded blocks are taken one at a time, waiting for each,
            // and written before the new block is pushed.
            while (worker.Full())
                if (!worker.Take(pcm, true) || !writePcm()) return false;
            worker.Push(block, static_cast<size_t>(length));
            return writeDecoded(false);
        }
        pcm.clear();
        DecodeVoiceBlock(voice, samples.data(), block, length, [&](const uint8_t *p, int bytes) {
            // The callback refuses any piece that would take pcm past kMaxAudioBytes (204800).
            if (pcm.size() + static_cast<size_t>(bytes) > static_cast<size_t>(kMaxAudioBytes))
                return false;
            pcm.insert(pcm.end(), p, p + bytes);
            return true;
        });
        return writePcm();
    };

    while (!sink.Stopped()) {
        int length = 0;
        FrameType tag = kFrameUnknown;
        int64_t stampUs = 0;
        const int r = reader.ReadPayload(buffer.data(), buffer.size(), &length, &tag, &stampUs);
        if (r == 0) {
            // A file cut short ends early without a read error; its end is a failure
            // to read the rest all the same.
            result = reader.ReadFailed() || reader.IsCutShort() ? SplitResult::ReadFailed : SplitResult::Done;
            // Only a clean end waits for the worker and writes all remaining decoded sound; a read
            // failure leaves it unwritten.
            if (result == SplitResult::Done && !writeDecoded(true))
                result = SplitResult::WriteFailed;
            break;
        }
        if (r != 1)
            continue; // larger than the buffer: skipped and counted by the reader
        done += static_cast<uint64_t>(length);
        // done counts payload bytes only, so it may end below the file size.
        sink.Progress(done, m_nFileSize);
        bool written = true;
        if (tag == kFrameVideoKey || tag == kFrameVideo) {
            // The first picture only sets the start stamp. At most 1500 intervals are kept, which
            // is about 60 seconds at 25 pictures a second.
            if (haveVideo && intervals.size() < kRateSamples)
                intervals.push_back(stampUs - lastVideoUs);
            lastVideoUs = stampUs;
            haveVideo = true;
            const uint8_t *picture = buffer.data();
            size_t size = static_cast<size_t>(length);
            // keyFrame is reused across key frames; a frame that already holds a sequence
            // parameter set is written unchanged.
            if (tag == kFrameVideoKey && !m_parameterSets.empty() && !HasH264SequenceParameterSet(picture, size)) {
                keyFrame.assign(m_parameterSets.begin(), m_parameterSets.end());
                keyFrame.insert(keyFrame.end(), picture, picture + size);
                picture = keyFrame.data();
                size = keyFrame.size();
            }
            // Sound already decoded is written before each picture, so audio chunks keep pace with
            // the pictures.
            written = writeDecoded(false) &&
                      sink.Chunk(0, tag == kFrameVideoKey ? AviChunkKind::VideoKey : AviChunkKind::Video, picture,
                                 size);
        } else if (tag == kFrameAudio && sink.WantsAudio()) {
            written = writeAudio(buffer.data(), length);
        }
        if (!written) {
            result = SplitResult::WriteFailed;
            break;
        }
    }
    // The rate is set even after a failed or stopped split, from the intervals gathered so far.
    m_stated[0].rate = RateFromIntervals(std::move(intervals));
    return result;
}

void CAviFileAsf::AdjustLayout(int channel, AviLayout &layout) const
{
    const AviStatedVideo &stated = m_stated[channel];
    const AsfPictureFormat f =
        AsfFormatFromCodes(m_names.standard, m_names.resolution, m_names.rate, stated.width, stated.height, stated.rate);
    layout.video.SetSize(f.width, f.height);
    layout.video.SetInterval(1000000u / f.rate);
    // The sound header is always 8000 Hz mono PCM, the form the voice blocks are decoded to.
    layout.audioFormat.SetPcm(8000, 1);
}

} // namespace ql
